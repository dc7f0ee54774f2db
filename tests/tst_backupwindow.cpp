// The window's backups: automatic ones when a catalogue is closed, "Back up now", restoring one
// into a new catalogue and checking the open one.
#include "Application.h"
#include "MainWindow.h"

#include <BackupStore.h>
#include <CatalogueSession.h>
#include <Engine.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <RestoreDialog.h>

class TestBackupWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    QStringList m_errors;

    QString backupsFolder() const
    {
        return m_home.filePath(QStringLiteral("data/Drammery/backups"));
    }
    QStringList backups() const
    {
        return QDir(backupsFolder()).entryList({QStringLiteral("*.fbk")}, QDir::Files, QDir::Name);
    }
    static void insert(db::CatalogueSession &s, int wid)
    {
        s.MainQuery.setSql(
            QStringLiteral(R"(INSERT INTO whisky ("wid", "name") VALUES(%1, 'Glen Ærø %1'))")
                .arg(wid));
        s.MainQuery.execute();
    }
    static int count(db::CatalogueSession &s)
    {
        s.MainQuery.setSql(QStringLiteral("SELECT COUNT(*) FROM whisky"));
        s.MainQuery.open();
        const int n = int(s.MainQuery.asInteger(0));
        s.MainQuery.close();
        return n;
    }

    // Answers the next modal dialog of that kind once it is shown (again while it stays open: a
    // file dialog may still be reading its folder and ignore the first answer).
    template <typename Dialog, typename Answer> static void answer(Answer answer)
    {
        auto *timer = new QTimer;
        struct State {
            bool answered = false;
            QPointer<QWidget> dialog;
        };
        auto state = std::make_shared<State>();
        QObject::connect(timer, &QTimer::timeout, [timer, answer, state] {
            QWidget *modal = QApplication::activeModalWidget();
            if (state->answered && (state->dialog.isNull() || modal != state->dialog)) {
                timer->stop();
                timer->deleteLater();
            } else if (auto *dialog = qobject_cast<Dialog *>(modal)) {
                state->answered = true;
                state->dialog = dialog;
                answer(dialog);
            }
        });
        timer->start(20);
    }
    static void typeFileName(QFileDialog *d, const QString &file)
    {
        auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(file);
        static_cast<QDialog *>(d)->accept();
    }

private slots:
    void initTestCase()
    {
        qputenv("HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("cfg")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("TMPDIR", m_home.path().toLocal8Bit());
        DrammeryApplication::setErrorPresenter([this](const QString &caption, const QString &text) {
            m_errors << caption + u'|' + text;
        });
    }
    void init() { m_errors.clear(); }
    void cleanupTestCase() { db::engine::shutdown(); }

    // Closing a catalogue (by Open or by closing the window) backs it up when it changed since
    // its last backup, and only then.
    void automaticBackupWhenChanged()
    {
        const QString one = m_home.filePath(QStringLiteral("cellar/one.wdb"));
        const QString two = m_home.filePath(QStringLiteral("cellar/two.wdb"));
        {
            db::CatalogueSession session;
            TWhiskyMain w(session, {QStringLiteral("-open=") + one});
            insert(session, 1);
            w.OpenCatalogue(two);
            QVERIFY(w.close());
        }
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
        QStringList names = backups();
        QCOMPARE(names.size(), 2);
        QVERIFY(names[0].startsWith(QStringLiteral("one ")));
        QVERIFY(names[1].startsWith(QStringLiteral("two ")));
        const auto listed = BackupStore(backupsFolder()).backups();
        QCOMPARE(listed.size(), size_t(2));

        // Opened and looked at, not changed: no new backup.
        {
            db::CatalogueSession session;
            TWhiskyMain w(session, {QStringLiteral("-open=") + one});
            QCOMPARE(count(session), 1);
            QVERIFY(w.close());
        }
        QCOMPARE(backups(), names);

        // Changed again: one more.
        {
            db::CatalogueSession session;
            TWhiskyMain w(session, {QStringLiteral("-open=") + one});
            insert(session, 2);
            QVERIFY(w.close());
        }
        QCOMPARE(backups().size(), 3);
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
    }

    // "Back up now", then "Restore from backup" of that backup into a new file, which opens.
    void backUpNowAndRestore()
    {
        const QString path = m_home.filePath(QStringLiteral("cellar/now.wdb"));
        const QString fbk = m_home.filePath(QStringLiteral("mine/now.fbk"));
        const QString restored = m_home.filePath(QStringLiteral("cellar/restored.wdb"));
        QDir().mkpath(m_home.filePath(QStringLiteral("mine")));
        db::CatalogueSession session;
        TWhiskyMain w(session, {QStringLiteral("-open=") + path});
        for (int wid = 1; wid <= 3; ++wid)
            insert(session, wid); // left pending, as quick edits are

        answer<QFileDialog>([fbk](QFileDialog *d) { typeFileName(d, fbk); });
        w.BackupAct->trigger();
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
        QVERIFY(QFile(fbk).size() > 0);

        answer<TRestoreDlg>([fbk](TRestoreDlg *d) {
            // The user's own backup is listed with its record count.
            QTreeWidgetItem *item = nullptr;
            for (int i = 0; i < d->BackupList->topLevelItemCount(); ++i)
                if (d->BackupList->topLevelItem(i)->data(0, Qt::UserRole).toString() == fbk)
                    item = d->BackupList->topLevelItem(i);
            QVERIFY(item);
            QCOMPARE(item->text(3), QStringLiteral("3"));
            d->BackupList->setCurrentItem(item);
            d->accept();
        });
        answer<QFileDialog>([restored](QFileDialog *d) { typeFileName(d, restored); });
        w.RestoreAct->trigger();
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
        QCOMPARE(w.FileName, restored);
        QCOMPARE(count(session), 3);

        // Restoring again onto the now existing file is refused, and the open one is kept.
        answer<TRestoreDlg>([](TRestoreDlg *d) { d->accept(); });
        answer<QFileDialog>([restored](QFileDialog *d) { typeFileName(d, restored); });
        w.RestoreAct->trigger();
        QCOMPARE(m_errors.size(), 1);
        QVERIFY2(m_errors[0].contains(QStringLiteral("already exists")), qPrintable(m_errors[0]));
        QCOMPARE(w.FileName, restored);
        QCOMPARE(count(session), 3);
        QVERIFY(w.close());
    }

    // Restore is offered only while a backup of the list is chosen; an empty list leaves "Other
    // file…" as the way on.
    void restoreNeedsAChoice()
    {
        {
            TRestoreDlg empty({}, m_home.path());
            QVERIFY(!empty.RestoreBtn->isEnabled());
            empty.accept();
            QCOMPARE(empty.result(), int(QDialog::Rejected));
            QVERIFY(empty.selectedFile().isEmpty());
        }
        BackupEntry entry;
        entry.name = QStringLiteral("cellar");
        entry.file = m_home.filePath(QStringLiteral("cellar.fbk"));
        entry.written = QDateTime::currentDateTime();
        TRestoreDlg one({entry}, m_home.path());
        QVERIFY(one.RestoreBtn->isEnabled());
        QVERIFY(one.RestoreBtn->isDefault());
        one.BackupList->setCurrentItem(nullptr);
        QVERIFY(!one.RestoreBtn->isEnabled());
        one.BackupList->setCurrentItem(one.BackupList->topLevelItem(0));
        QVERIFY(one.RestoreBtn->isEnabled());
        one.accept();
        QCOMPARE(one.selectedFile(), entry.file);
    }

    void checkSaysSound()
    {
        db::CatalogueSession session;
        TWhiskyMain w(session, {QStringLiteral("-open=") +
                                m_home.filePath(QStringLiteral("cellar/check.wdb"))});
        QString shown;
        answer<QMessageBox>([&shown](QMessageBox *box) {
            shown = box->text();
            box->accept();
        });
        w.CheckAct->trigger();
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
        QCOMPARE(shown, QStringLiteral("The catalogue is sound."));
        QVERIFY(w.close());
    }
};

QTEST_MAIN(TestBackupWindow)
#include "tst_backupwindow.moc"
