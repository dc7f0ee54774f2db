// Paths handed over by a second start while the window is busy with a dialog or a command.
#include "Application.h"
#include "ForwardedPaths.h"
#include "MainWindow.h"
#include "TestCatalogue.h"
#include "WindowTestHome.h"

#include <CatalogueModel.h>
#include <Engine.h>
#include <RecordDlg.h>
#include <WhiskyTree.h>

#include <QAction>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Runs `step` on the modal dialog of type T from inside its event loop as soon as it is up. When
// none comes within the bound, whatever modal window is up is closed so the command returns, and
// `answered` stays false for the test to fail on.
template <class T>
void whenModal(std::function<void(T *)> step, bool &answered,
               QDeadlineTimer deadline = QDeadlineTimer(30000))
{
    QTimer::singleShot(10, [step = std::move(step), &answered, deadline]() mutable {
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget()); w && w->isVisible()) {
            answered = true;
            step(w);
        } else if (deadline.hasExpired()) {
            if (QWidget *other = QApplication::activeModalWidget())
                other->close();
        } else {
            whenModal<T>(std::move(step), answered, deadline);
        }
    });
}

// Two catalogues whose records share their ids, so a write that lands in the wrong one shows.
void addRecords(TestCatalogue &c, const QStringList &names)
{
    for (int i = 0; i < names.size(); ++i)
        c.exec(QStringLiteral(R"(INSERT INTO whisky ("wid", "name") VALUES(%1, '%2'))")
                   .arg(100 + i)
                   .arg(names[i]));
}

// The names of wid 100 and 101 and the record count, as committed now.
QString contents(TestCatalogue &c)
{
    c.session().MainTransaction.commit();
    const QString text =
        c.scalar(QStringLiteral("SELECT COUNT(*) FROM whisky")) + u'|' +
        c.scalar(QStringLiteral(R"(SELECT "name" FROM whisky WHERE "wid" = 100)")) + u'|' +
        c.scalar(QStringLiteral(R"(SELECT "name" FROM whisky WHERE "wid" = 101)"));
    c.session().MainTransaction.commit();
    return text;
}

} // namespace

class TestForwarding : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    QStringList m_errors;

    enum Command { Delete, Edit, Add };

    // Starts the command on record 100 from the event loop, as a menu would, and answers its dialog
    // with Yes or OK; `whileUp` runs first, with the dialog on screen. An error the command raises
    // goes to the error boxes.
    void runCommand(TWhiskyMain &w, Command command, const std::function<void()> &whileUp)
    {
        const QModelIndex record = w.model()->indexOfRecord(100);
        QVERIFY(record.isValid());
        w.tree()->selectionModel()->setCurrentIndex(record, QItemSelectionModel::ClearAndSelect |
                                                                QItemSelectionModel::Rows);
        bool answered = false;
        if (command == Delete) {
            whenModal<QMessageBox>(
                [whileUp](QMessageBox *box) {
                    whileUp();
                    box->button(QMessageBox::Yes)->click();
                },
                answered);
        } else {
            whenModal<edit::TRecordDlg>(
                [whileUp](edit::TRecordDlg *dlg) {
                    whileUp();
                    dlg->NameEdit->setText(QStringLiteral("Typed"));
                    dlg->OKBtn->click();
                },
                answered);
        }
        QAction *action = command == Delete ? w.DeleteAct : command == Edit ? w.EditAct : w.AddAct;
        bool returned = false;
        QTimer::singleShot(0, &w, [action, &returned] {
            struct Returned {
                bool &flag;
                ~Returned() { flag = true; }
            } whenDone{returned};
            action->trigger();
        });
        QTRY_VERIFY_WITH_TIMEOUT(returned, 60000);
        QVERIFY(answered);
    }

private slots:
    void initTestCase() { UseTestHome(m_home, m_errors); }
    void init() { m_errors.clear(); }
    void cleanupTestCase() { db::engine::shutdown(); }

    void commandDialogs_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("first");
        QTest::newRow("delete confirmed") << int(Delete) << "1||Beta";
        QTest::newRow("record edited") << int(Edit) << "2|Typed|Beta";
        QTest::newRow("record added") << int(Add) << "3|Alpha|Beta";
    }

    // The path waits while the dialog is up; the answer goes to the catalogue it was given about,
    // and the other one opens afterwards.
    void commandDialogs()
    {
        QFETCH(int, command);
        TestCatalogue x, y;
        addRecords(x, {QStringLiteral("Alpha"), QStringLiteral("Beta")});
        addRecords(y, {QStringLiteral("Yarrow"), QStringLiteral("Yew")});
        db::CatalogueSession session;
        TWhiskyMain w(session, {QStringLiteral("-open=") + x.path()});
        ForwardedPaths forwarded([&w](const QString &path) { w.OpenCatalogue(path); });

        qsizetype waiting = -1;
        QString openWhileUp;
        runCommand(w, Command(command), [&] {
            forwarded.add(y.path());
            forwarded.tryOpen();
            waiting = forwarded.pending();
            openWhileUp = w.FileName;
        });
        QCOMPARE(waiting, 1);
        QCOMPARE(openWhileUp, x.path());
        QTRY_COMPARE_WITH_TIMEOUT(w.FileName, y.path(), 30000);
        QCOMPARE(forwarded.pending(), 0);

        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
        QTEST(contents(x), "first");
        QCOMPARE(contents(y), QStringLiteral("2|Yarrow|Yew"));
        QVERIFY(w.close());
    }

    void switchedUnderDialog_data() { commandDialogs_data(); }

    // Should another catalogue open under a dialog all the same, the command writes nothing to it
    // and says so.
    void switchedUnderDialog()
    {
        QFETCH(int, command);
        TestCatalogue x, y;
        addRecords(x, {QStringLiteral("Alpha"), QStringLiteral("Beta")});
        addRecords(y, {QStringLiteral("Yarrow"), QStringLiteral("Yew")});
        db::CatalogueSession session;
        TWhiskyMain w(session, {QStringLiteral("-open=") + x.path()});

        runCommand(w, Command(command), [&] { w.OpenCatalogue(y.path()); });
        QCOMPARE(contents(y), QStringLiteral("2|Yarrow|Yew"));
        QCOMPARE(contents(x), QStringLiteral("2|Alpha|Beta"));
        QCOMPARE(m_errors.size(), 1);
        QVERIFY2(m_errors[0].contains(QStringLiteral("nothing was written")),
                 qPrintable(m_errors[0]));
        QVERIFY(w.close());
    }

    // A command that pumps events (an import's progress) runs below the handler that would open
    // the path: one event deeper than the main loop.
    void busyWhileEventsArePumped()
    {
        bool outer = false, inner = true;
        bool ran = false;
        QTimer::singleShot(0, [&] {
            outer = ForwardedPaths::WindowIsFree();
            QTimer::singleShot(0, [&] {
                inner = ForwardedPaths::WindowIsFree();
                ran = true;
            });
            const QDeadlineTimer bound(30000);
            while (!ran && !bound.hasExpired())
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        QTRY_VERIFY_WITH_TIMEOUT(ran, 30000);
        QVERIFY(outer);
        QVERIFY(!inner);
    }
};

int main(int argc, char *argv[])
{
    DrammeryApplication app(argc, argv);
    TestForwarding test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_forwarding.moc"
