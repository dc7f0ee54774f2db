// The window as a newcomer meets it: the first-start text of an empty catalogue, the note after an
// import, where the file dialogs open and where dialogs appear.

#include "Application.h"
#include "FirstStartText.h"
#include "ImportPreviewAnswer.h"
#include "MainWindow.h"

#include <CatalogueSession.h>
#include <CsvConfigForm.h>
#include <Engine.h>
#include <PictureFiles.h>
#include <RecordDlg.h>
#include <WhiskyTree.h>
#include <XmlConfigForm.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

// Drives the main window in a temporary home that has Pictures and Documents folders, answering
// its modal dialogs from timers and collecting any errors it reports instead of showing them.
class DesktopWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    // Each entry is caption|text; the list is cleared before each test and checked to be empty
    // after the commands that should succeed.
    QStringList m_errors;

    // Runs `answer` on the modal dialog of type T once it shows; the command under test waits in
    // its exec() meanwhile. Gives up after about five seconds, and the test then fails on what the
    // answer should have done.
    template <class T> static void whenModal(std::function<void(T *)> answer, int tries = 500)
    {
        // Each try waits 10 ms and then re-arms itself, so 500 tries come to about five seconds;
        // the timer fires inside the modal dialog's event loop while the caller is still in
        // trigger.
        QTimer::singleShot(10, [answer = std::move(answer), tries]() mutable {
            // Only a visible modal widget of type T is answered; anything else keeps the retries
            // going.
            auto *w = qobject_cast<T *>(QApplication::activeModalWidget());
            if (w && w->isVisible())
                answer(w);
            else if (tries > 0)
                whenModal<T>(std::move(answer), tries - 1);
        });
    }

    // The folder the next file dialog opens in; it is then answered with `choose`.
    static QString fileDialogFolder(const std::function<void()> &open, const QString &choose)
    {
        // Stays "(no dialog)" when no file dialog appears, so the comparison fails with a readable
        // value.
        QString folder = QStringLiteral("(no dialog)");
        whenModal<QFileDialog>([&folder, choose](QFileDialog *d) {
            folder = d->directory().absolutePath();
            auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            // Without a line edit named fileNameEdit the dialog is rejected, so no file is chosen.
            if (!name) {
                d->reject();
                return;
            }
            name->setText(choose);
            // The cast reaches accept through QDialog; the call is virtual, so the file dialog's
            // own accept still runs and takes the typed name.
            static_cast<QDialog *>(d)->accept();
        });
        // open stays in the dialog's exec until the answer accepts or rejects it, so folder is set
        // by the time it returns.
        open();
        return folder;
    }

    QString path(const QString &name) const { return m_home.filePath(name); }

    static void writeFile(const QString &path, const QByteArray &content)
    {
        // Missing parent folders are created first; a failed open or a short write ends the whole
        // run through qFatal.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(path));
    }

    static FirstStartText *firstStart(TWhiskyMain &w)
    {
        // Looked up by object name each time, so the result is null if the window holds no such
        // child.
        return w.findChild<FirstStartText *>(QStringLiteral("FirstStartText"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", path(QStringLiteral("cfg")).toLocal8Bit());
        // TMPDIR also points into the temporary home, so temporary files stay inside it too.
        qputenv("TMPDIR", m_home.path().toLocal8Bit());
        // Pictures and Documents exist so the file dialogs can start in them.
        QVERIFY(QDir().mkpath(path(QStringLiteral("Pictures"))));
        QVERIFY(QDir().mkpath(path(QStringLiteral("Documents"))));
        // Errors are collected instead of shown, so no message box can block a test waiting in its
        // event loop.
        DrammeryApplication::setErrorPresenter([this](const QString &caption, const QString &text) {
            m_errors << caption + u'|' + text;
        });
    }
    void init() { m_errors.clear(); }
    void cleanupTestCase() { db::engine::shutdown(); }

    // First: the folders remembered last for the run are those of the dialogs, not of the imports
    // below.
    void fileDialogsStartInTheUsersFolders()
    {
        db::CatalogueSession session;
        TWhiskyMain w(session, {QStringLiteral("-open=") + path(QStringLiteral("dialogs.wdb"))});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const auto pictureOpen = [&w] { edit::ChoosePictureFile(&w, QFileDialog::AcceptOpen); };
        const auto pictureSave = [&w] { edit::ChoosePictureFile(&w, QFileDialog::AcceptSave); };

        // Pictures: the Pictures folder, then where the last picture came from (opened or saved).
        const QString bottle = path(QStringLiteral("shop/bottle.png"));
        writeFile(bottle, "png");
        QCOMPARE(fileDialogFolder(pictureOpen, bottle), path(QStringLiteral("Pictures")));
        // After shop/bottle.png was opened, the save dialog starts in shop; saving into Pictures
        // then makes Pictures the folder of the next open.
        QCOMPARE(fileDialogFolder(pictureSave, path(QStringLiteral("Pictures/copy.bmp"))),
                 path(QStringLiteral("shop")));
        // Pictures again, this time because the last picture was saved there.
        QCOMPARE(fileDialogFolder(pictureOpen, bottle), path(QStringLiteral("Pictures")));

        // CSV and XML files: the Documents folder, then the last one used; pictures do not count.
        const QString list = path(QStringLiteral("lists/cellar.csv"));
        writeFile(list, "");
        TcsvConfigForm csvForm(&w);
        // The CSV dialog starts in Documents although a picture was just chosen in shop.
        QCOMPARE(fileDialogFolder([&] { csvForm.Button1->click(); }, list),
                 path(QStringLiteral("Documents")));
        QCOMPARE(csvForm.FileEdit->text(), list);
        exchange::TxmlConfigForm xmlForm(&w);
        const QString xml = path(QStringLiteral("lists/cellar.xml"));
        writeFile(xml, "");
        // The XML dialog follows the CSV choice into lists, so the two kinds share one remembered
        // folder.
        QCOMPARE(fileDialogFolder([&] { xmlForm.Button1->click(); }, xml),
                 path(QStringLiteral("lists")));
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
    }

    void firstStartTextUntilTheFirstRecord()
    {
        db::CatalogueSession session;
        TWhiskyMain w(session, {QStringLiteral("-open=") + path(QStringLiteral("first.wdb"))});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        FirstStartText *text = firstStart(w);
        QVERIFY(text);
        QVERIFY(text->isVisible());
        QVERIFY(text->text().contains(QStringLiteral("Add your first bottle with + or Ctrl+A")));
        QVERIFY(text->text().contains(
            QStringLiteral("Import a list with File \u2192 Import from CSV file / XML file")));
        // The text sits on the tree's viewport and must fit inside it.
        QCOMPARE(text->parentWidget(), w.tree()->viewport());
        QVERIFY(w.tree()->viewport()->rect().contains(text->geometry()));

        // The answer is armed before trigger: the record dialog runs modally inside trigger, and
        // the timer fills in a name and presses OK.
        whenModal<edit::TRecordDlg>([](edit::TRecordDlg *d) {
            d->NameEdit->setText(QStringLiteral("Glen First"));
            d->OKBtn->click();
        });
        w.AddAct->trigger();
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
        QCOMPARE(w.TotalCount, 1);
        // With one record counted, the text is hidden.
        QVERIFY(!text->isVisible());

        // A search that finds nothing is not an empty catalogue.
        w.FindEdit->setEditText(QStringLiteral("nothing like it"));
        // A filter that matches nothing empties the model while the catalogue still holds its
        // record.
        w.RefreshCatalogue();
        w.UpdateStatusLine();
        QCOMPARE(w.model()->rowCount(), 0);
        QVERIFY(!text->isVisible());

        // Another empty catalogue shows it again.
        w.OpenCatalogue(path(QStringLiteral("second.wdb")));
        // Opening another empty catalogue brings the text back without a separate refresh call.
        QVERIFY(text->isVisible());
    }

    void importTellsHowMany_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("waitForCounts");
        QTest::newRow("csv, two") << QStringLiteral("csv")
                                  << QByteArray("Glen A;10\r\nIslay B;12\r\n")
                                  << QStringLiteral("Imported 2 records") << true;
        QTest::newRow("csv, one") << QStringLiteral("csv") << QByteArray("Glen A;10\r\n")
                                  << QStringLiteral("Imported 1 record") << false;
        QTest::newRow("xml, two")
            << QStringLiteral("xml")
            << QByteArray(
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<whiskydb><whisky><name>Glen "
                   "A</name></whisky><whisky><name>Islay B</name></whisky></whiskydb>\n")
            << QStringLiteral("Imported 2 records") << false;
    }
    void importTellsHowMany()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QFETCH(bool, waitForCounts);
        // The data tag, with spaces and commas removed, names both the list and the catalogue:
        // "csv, two" gives lists/csvtwo.csv and csvtwo.wdb.
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).remove(u' ').remove(u',');
        const QString file = path(QStringLiteral("lists/%1.%2").arg(tag, kind));
        writeFile(file, content);

        db::CatalogueSession session;
        TWhiskyMain w(session, {QStringLiteral("-open=") + path(tag + QStringLiteral(".wdb"))});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(firstStart(w)->isVisible());
        if (kind == u"csv") {
            w.csv = {{0, 1}, u';', u'"', false};
            whenModal<TcsvConfigForm>([file](TcsvConfigForm *d) {
                d->FileEdit->setText(file);
                d->OKBtn->click();
            });
            // Armed after the form's answer and before trigger, so both answers are waiting when
            // the import starts.
            ImportWhenPreviewed();
            w.CSVImportAct->trigger();
        } else {
            whenModal<exchange::TxmlConfigForm>([file](exchange::TxmlConfigForm *d) {
                d->OverwriteBtn->click();
                d->FileEdit->setText(file);
                d->OKBtn->click();
            });
            ImportWhenPreviewed();
            w.XMLImportAct->trigger();
        }
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
        // The note uses the singular "record" for one; after the import the first-start text is
        // gone.
        QCOMPARE(w.statusBar()->currentMessage(), message);
        QVERIFY(!firstStart(w)->isVisible());
        // Only the first row waits, since the wait lasts up to ImportMessageMs plus five seconds.
        if (waitForCounts) {
            // The note gives way to the counts by itself.
            QTRY_COMPARE_WITH_TIMEOUT(w.statusBar()->currentMessage(), QString(),
                                      TWhiskyMain::ImportMessageMs + 5000);
            // After the note clears, the status text shows the catalogue's count, 2 for this row.
            QCOMPARE(w.statusText(), QStringLiteral("Whisky in database 2"));
        }
    }

    void dialogsCentredOverTheWindow_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("caption");
        QTest::newRow("csv") << QStringLiteral("CSVImportAct") << QStringLiteral("CSV Import");
        QTest::newRow("xml") << QStringLiteral("XMLImportAct") << QStringLiteral("XML Import");
        QTest::newRow("options") << QStringLiteral("OptsAct") << QStringLiteral("Options");
        QTest::newRow("about") << QStringLiteral("AboutAct") << QStringLiteral("About");
    }
    void dialogsCentredOverTheWindow()
    {
        QFETCH(QString, action);
        QFETCH(QString, caption);
        db::CatalogueSession session;
        TWhiskyMain w(session, {QStringLiteral("-open=") + path(QStringLiteral("centre.wdb"))});
        // Off the middle of the screen, so centring on the screen would show.
        w.setGeometry(20, 30, 600, 440);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QMap<QString, QAction *> actions{{QStringLiteral("CSVImportAct"), w.CSVImportAct},
                                               {QStringLiteral("XMLImportAct"), w.XMLImportAct},
                                               {QStringLiteral("OptsAct"), w.OptsAct},
                                               {QStringLiteral("AboutAct"), w.AboutAct}};
        QRect shown;
        QString shownCaption;
        // Any QDialog will do: its frame geometry and title are taken, then it is rejected so that
        // trigger returns.
        whenModal<QDialog>([&](QDialog *d) {
            shown = d->frameGeometry();
            shownCaption = d->windowTitle();
            d->reject();
        });
        actions.value(action)->trigger();
        QCOMPARE(shownCaption, caption);
        const QPoint offset = shown.center() - w.frameGeometry().center();
        // A centre within 4 pixels, counted as horizontal plus vertical distance, passes and
        // allows for rounding: 1 across and 2 down gives 3.
        QVERIFY2(offset.manhattanLength() <= 4,
                 qPrintable(QStringLiteral("dialog at %1,%2 %3x%4, window centre %5,%6")
                                .arg(shown.x())
                                .arg(shown.y())
                                .arg(shown.width())
                                .arg(shown.height())
                                .arg(w.frameGeometry().center().x())
                                .arg(w.frameGeometry().center().y())));
    }
};

// QTEST_MAIN builds a full QApplication, which the window and its dialogs need.
QTEST_MAIN(DesktopWindowTest)
#include "tst_desktopwindow.moc"
