// Imports as the application runs them: choices from a settings file, the dialogs, the window.

#include "Application.h"
#include "ImportPreviewAnswer.h"
#include "MainWindow.h"
#include "Settings.h"
#include "TestCatalogue.h"

#include <CatalogueModel.h>
#include <CsvCommands.h>
#include <CsvConfigForm.h>
#include <Engine.h>
#include <ImportPreview.h>
#include <WhiskyTree.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Works on the dialog the command is about to show, then answers it.
template <typename Dialog> void whenShown(const std::function<void(Dialog &)> &work)
{
    // QTimer::singleShot with 0 queues the lambda until the event loop next runs, which happens
    // inside the dialog's own modal loop. whenShown must therefore be called before the command
    // that opens the dialog, or the lambda runs too late.
    QTimer::singleShot(0, [work] {
        // activeModalWidget is whatever modal window is on top at that moment; qobject_cast yields
        // null if it is not a Dialog, and the QVERIFY then reports that.
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        work(*dialog);
    });
}

} // namespace

// m_home is a temporary folder created with the test object. initTestCase points HOME and the
// configuration folder at it, so every settings file and catalogue the application touches stays
// inside it.
class TestImportFlow : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

private slots:
    // Runs once before the first test, so each settings path the application derives from these
    // variables already points into m_home.
    void initTestCase()
    {
        qputenv("HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("cfg")).toLocal8Bit());
    }
    void cleanupTestCase() { db::engine::shutdown(); }
    void oldCsvSettingsKeepTheirColumns();
    void previewWindowReadsAgainGoesBackAndImports();
    void windowShowsWhatArrived();
};

// A settings file from before Bottler and Color could be imported: its field numbers still name
// the same columns; a computed field keeps its column and is still not written.
void TestImportFlow::oldCsvSettingsKeepTheirColumns()
{
    TestCatalogue c;
    DataFolders folders;
    folders.ProgramFolder = c.folder() + QStringLiteral("/prog/");
    folders.SettingsFolder = c.folder() + QStringLiteral("/settings/");
    folders.DocumentsFolder = c.folder() + QStringLiteral("/docs/");
    QVERIFY(QDir().mkpath(folders.ProgramFolder) && QDir().mkpath(folders.SettingsFolder));
    const QString ini = SettingsFilePath(folders);
    // The fields follow the CSV columns in order: field 0 takes "Glen X", 20 "Cadenhead", 1 takes
    // 12, 22 takes 9.5 and 21 "Amber". The query below checks name, bottler, age and color, so
    // fields 20 and 21 must still land on bottler and color.
    writeAll(ini, "[CSV]\nFields=0,20,1,22,21\nDelimiter=;\nQualifier=\"\n");
    StoredSettings stored;
    LoadSettings(ini, folders, stored);

    const QString file = c.folder() + QStringLiteral("/in.csv");
    writeAll(file, "\"Glen X\";\"Cadenhead\";12;9.5;\"Amber\";\r\n");
    exchange::CsvSettings csv{stored.csvFields, stored.csvDelimiter, stored.csvQualifier, false};
    // Registered before the command runs, so the form is filled in and confirmed as soon as the
    // command opens it.
    whenShown<TcsvConfigForm>([&](TcsvConfigForm &form) {
        form.FileEdit->setText(file);
        form.OKBtn->click();
    });
    ImportWhenPreviewed();
    const auto tally = exchange::CSVImportActExecute(nullptr, c.session(), csv);
    // An empty result fails here, before any count is read from it.
    QVERIFY(tally);
    QCOMPARE(tally->created, 1);
    // Importing must leave the loaded field list exactly as it was, without renumbering.
    QCOMPARE(csv.csvFields, (QList<int>{0, 20, 1, 22, 21}));
    // The inner JOINs drop the row if the bottler or color lookup is missing, so a single joined
    // string checks all four stored values at once.
    QCOMPARE(
        c.scalar(QStringLiteral(
            R"(SELECT w."name" || '|' || b."value" || '|' || w."age" || '|' || k."value" FROM whisky w )"
            R"(JOIN BOTTLERS b ON b."bid" = w."bottler" JOIN COLORS k ON k."clid" = w."color")")),
        QStringLiteral("Glen X|Cadenhead|12|Amber"));
}

// The window reads the file in slices and offers Import once it has all; a file changed since is
// read again before anything is written; the duplicate choice reads it again under that choice.
void TestImportFlow::previewWindowReadsAgainGoesBackAndImports()
{
    TestCatalogue c;
    // Glen A with age 10 is already in the catalogue, so the file's first line is a duplicate.
    c.exec(QStringLiteral(R"(INSERT INTO whisky ("wid", "name", "age") VALUES (1, 'Glen A', 10))"));
    const QString file = c.folder() + QStringLiteral("/in.csv");
    writeAll(file, "Glen A;10;\r\nGlen B;12;\r\n");
    const exchange::CsvSettings csv{{0, 1}, u';', u'"', false};
    int made = 0;
    // The dialog calls this factory for every fresh reading: once when shown, once per duplicate
    // choice and once per re-read. made counts those calls.
    exchange::TImportPreviewDlg d(
        [&](exchange::DuplicateChoice choice) {
            ++made;
            return std::make_unique<exchange::ImportPreview>(c.session(), csv, file, choice);
        },
        {exchange::DuplicateChoice::ImportAnyway, exchange::DuplicateChoice::Skip});
    d.show();
    // The dialog reads in slices while the event loop runs. Import is enabled only after the whole
    // file has been read, so the test waits for that, up to 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(d.ImportBtn->isEnabled(), 20000);
    QCOMPARE(d.Table->model()->rowCount(), 2);
    // Under ImportAnyway both lines count as new, Glen A included.
    QVERIFY2(d.SummaryLbl->text().contains(QLatin1String("New records: 2")),
             qPrintable(d.SummaryLbl->text()));
    QVERIFY(d.DuplicateCombo->isEnabled());

    d.DuplicateCombo->setCurrentIndex(1); // skip them
    // Changing the choice builds the second preview at once, before this line runs.
    QCOMPARE(made, 2);
    QTRY_VERIFY_WITH_TIMEOUT(d.ImportBtn->isEnabled(), 20000);
    // The "\n" keeps this from also matching a count such as 12.
    QVERIFY2(d.SummaryLbl->text().contains(QLatin1String("New records: 1\n")),
             qPrintable(d.SummaryLbl->text()));

    // Another line, and a time stamp that moves, whatever the clock's resolution.
    writeAll(file, "Glen A;10;\r\nGlen B;12;\r\nGlen C;15;\r\n");
    // Setting the time a minute ahead makes the change visible even where file times are only kept
    // to the second.
    QFile(file).setFileTime(QDateTime::currentDateTime().addSecs(60),
                            QFileDevice::FileModificationTime);
    d.ImportBtn->click();
    // Import on a changed file does not accept. It builds a third preview under the choice still
    // selected, Skip.
    QCOMPARE(d.result(), 0); // not accepted: read again first
    QCOMPARE(made, 3);
    QTRY_VERIFY_WITH_TIMEOUT(d.ImportBtn->isEnabled(), 20000);
    // Under Skip, Glen A is left out and the new Glen C joins Glen B, giving 2.
    QVERIFY2(d.SummaryLbl->text().contains(QLatin1String("read again")) &&
                 d.SummaryLbl->text().contains(QLatin1String("New records: 2\n")),
             qPrintable(d.SummaryLbl->text()));
    d.ImportBtn->click();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.duplicates(), exchange::DuplicateChoice::Skip);
    // Accepting writes nothing by itself; the one row is the Glen A inserted above.
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM whisky")), QStringLiteral("1"));

    d.show();
    d.BackBtn->click();
    // Back closes with a result code of its own, distinct from Accepted and from 0.
    QCOMPARE(d.result(), exchange::TImportPreviewDlg::BackResult);
}

// After an import the window tells what it did and selects the records that arrived.
void TestImportFlow::windowShowsWhatArrived()
{
    db::CatalogueSession session;
    // The window opens a catalogue file inside the temporary home, given as a command-line
    // argument.
    TWhiskyMain w(session, {QStringLiteral("-open=") + m_home.filePath(QStringLiteral("w.wdb"))});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The two records are written straight through the session's query, and RefreshCatalogue then
    // makes the window's model show them.
    for (const QString &values :
         {QStringLiteral("900, 'Aberlour'"), QStringLiteral("901, 'Zuidam'")}) {
        session.MainQuery.setSql(
            QStringLiteral(R"(INSERT INTO whisky ("wid", "name") VALUES (%1))").arg(values));
        session.MainQuery.execute();
    }
    w.RefreshCatalogue();

    const QString file = m_home.filePath(QStringLiteral("arrive.csv"));
    // Fields 0 and 16 take name and distillery. Dalmore has no distillery, so only Bunnahabhain
    // and Caol Ila are new distilleries.
    writeAll(file, "Bunnahabhain;Bunnahabhain;\r\nCaol Ila;Caol Ila;\r\nDalmore;;\r\n");
    // The window's CSV settings are set directly, so no settings file is read.
    w.csv = {{0, 16}, u';', u'"', false};
    whenShown<TcsvConfigForm>([&](TcsvConfigForm &form) {
        form.FileEdit->setText(file);
        form.OKBtn->click();
    });
    ImportWhenPreviewed();
    w.CSVImportAct->trigger();

    auto *box = w.findChild<QMessageBox *>(QStringLiteral("ImportedBox"));
    QVERIFY(box);
    QVERIFY(box->isVisible());
    // Three records were created; the empty distillery on the Dalmore line adds no lookup value.
    QCOMPARE(box->text(), QStringLiteral("Imported 3 records: 3 new; 2 new distilleries"));
    QStringList selected;
    // The selection can arrive after the command returns, so the test waits for it.
    QTRY_VERIFY_WITH_TIMEOUT(w.tree()->selectionModel()->selectedRows().size() == 3, 20000);
    for (const QModelIndex &index : w.tree()->selectionModel()->selectedRows())
        selected << w.model()->nodeData(index).name;
    selected.sort();
    QCOMPARE(selected, (QStringList{"Bunnahabhain", "Caol Ila", "Dalmore"}));
    // 2 records inserted before plus 3 imported gives 5 rows.
    QCOMPARE(w.model()->rowCount(), 5);
    box->close();
    w.close();
}

int main(int argc, char *argv[])
{
    // The application's own application class is constructed instead of QTEST_MAIN's default, so
    // the window runs under it.
    DrammeryApplication app(argc, argv);
    TestImportFlow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_importflow.moc"
