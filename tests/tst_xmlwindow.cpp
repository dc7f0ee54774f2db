// The XML commands as the main window runs them: its menu actions, its dialogs, real files.

#include "Application.h"
#include "ImportPreviewAnswer.h"
#include "MainWindow.h"

#include <CatalogueModel.h>
#include <CatalogueSession.h>
#include <Engine.h>
#include <ImportPreview.h>
#include <XmlConfigForm.h>

#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

class XmlWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    QStringList m_errors;

    // Answers the next modal dialog of that kind once it is shown, and again while it stays open:
    // a file dialog may still be reading its folder and ignore the first answer.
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
                timer->stop(); // that dialog has closed: done
                timer->deleteLater();
            } else if (auto *dialog = qobject_cast<Dialog *>(modal)) {
                state->answered = true;
                state->dialog = dialog;
                answer(dialog);
            }
        });
        timer->start(20);
    }

    // As a menu click does: through the event loop, where the application shows what fails.
    static void click(QAction *action)
    {
        QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
        QCoreApplication::processEvents();
    }

    static QStringList names(TWhiskyMain &w)
    {
        w.session().MainQuery.setSql(
            QStringLiteral(R"(SELECT "name" || '/' || "rating" FROM whisky ORDER BY "name")"));
        QStringList list;
        for (w.session().MainQuery.open(); !w.session().MainQuery.eof();
             w.session().MainQuery.next())
            list << w.session().MainQuery.asString(0);
        w.session().MainQuery.close();
        return list;
    }

private slots:
    void initTestCase()
    {
        qputenv("HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("cfg")).toLocal8Bit());
        DrammeryApplication::setErrorPresenter([this](const QString &caption, const QString &text) {
            m_errors << caption + u'|' + text;
        });
    }
    void cleanupTestCase() { db::engine::shutdown(); }

    void exportThenImportIntoAnotherCatalogue()
    {
        const QString file = m_home.filePath(QStringLiteral("out.xml"));
        db::CatalogueSession session;
        TWhiskyMain w(session,
                      {QStringLiteral("-open=") + m_home.filePath(QStringLiteral("a.wdb"))});
        session.MainQuery.setSql(QStringLiteral(
            R"(INSERT INTO whisky ("wid", "name", "rating") VALUES (500, 'Glen A', 80))"));
        session.MainQuery.execute();
        session.MainQuery.setSql(QStringLiteral(
            R"(INSERT INTO whisky ("wid", "name", "rating") VALUES (501, 'Islay B', 0))"));
        session.MainQuery.execute();
        w.RefreshCatalogue();

        answer<QFileDialog>([file](QFileDialog *d) {
            // selectFile() leaves the name box alone while it has the focus; type into it instead.
            auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(file);
            static_cast<QDialog *>(d)->accept();
        });
        w.XMLExportAct->trigger();
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
        QVERIFY(QFile(file).size() > 0);

        // Into a new catalogue, every field on overwrite; the window shows the new records.
        w.OpenCatalogue(m_home.filePath(QStringLiteral("b.wdb")));
        QCOMPARE(names(w), QStringList());
        answer<exchange::TxmlConfigForm>([file](exchange::TxmlConfigForm *d) {
            QTest::mouseClick(d->OverwriteBtn, Qt::LeftButton);
            d->FileEdit->setText(file);
            QTest::mouseClick(d->OKBtn, Qt::LeftButton);
        });
        ImportWhenPreviewed();
        w.XMLImportAct->trigger();
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
        QCOMPARE(names(w), (QStringList{QStringLiteral("Glen A/80"), QStringLiteral("Islay B/0")}));
        QCOMPARE(w.model()->rowCount(), 2);
        QCOMPARE(int(w.xmlFields[0]), 1);

        // A broken file: the preview names the fault and offers no import; the catalogue keeps
        // what it had.
        QFile broken(m_home.filePath(QStringLiteral("broken.xml")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("<whiskydb><whisky><name>New</name><rating>x</rating></whisky></whiskydb>");
        broken.close();
        answer<exchange::TxmlConfigForm>([&broken](exchange::TxmlConfigForm *d) {
            d->FileEdit->setText(broken.fileName());
            QTest::mouseClick(d->OKBtn, Qt::LeftButton);
        });
        QString told;
        answer<exchange::TImportPreviewDlg>([&told](exchange::TImportPreviewDlg *d) {
            if (!d->preview().summary().finished)
                return; // asked again at the next tick
            told = d->SummaryLbl->text();
            QVERIFY(!d->ImportBtn->isEnabled());
            d->CancelBtn->click();
        });
        click(w.XMLImportAct);
        QTRY_VERIFY_WITH_TIMEOUT(!told.isEmpty(), 20000);
        QVERIFY2(told.contains(QLatin1String("Line 1, Rating: the rating \"x\"")),
                 qPrintable(told));
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
        QCOMPARE(names(w).size(), 2);
        w.close();
    }
};

int main(int argc, char *argv[])
{
    DrammeryApplication app(argc, argv);
    XmlWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_xmlwindow.moc"
