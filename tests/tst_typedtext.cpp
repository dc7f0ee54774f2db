// Texts with a percent sign and digits ("Glen %10 cl") are stored and shown exactly as typed on
// every path that writes or shows them: they must never be taken for placeholders.

#include "TestCatalogue.h"
#include "tst_recordhost.h"

#include "CatalogueModel.h"
#include "CsvImport.h"
#include "LayoutMetrics.h"
#include "LookupListEditor.h"
#include "QuickEdits.h"
#include "RecordCommands.h"
#include "RecordDlg.h"
#include "RowCard.h"
#include "ViewChoices.h"
#include "XmlError.h"
#include "XmlImport.h"

#include "DataAccess.h"

#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using edit::TRecordDlg;

namespace {

// The record's stored name; wid is an integer, so putting it into the SQL text with arg cannot
// meet a typed percent sign.
QString nameOf(TestCatalogue &c, qint32 wid)
{
    return c.scalar(QStringLiteral(R"(SELECT "name" FROM whisky WHERE "wid" = %1)").arg(wid));
}

// The distillery text of a record, through its lookup row.
QString distilleryOf(TestCatalogue &c, qint32 wid)
{
    // Reads the text from the lookup table, so the check covers the lookup row that was written,
    // not the id held in the record.
    return c.scalar(
        QStringLiteral(
            R"(SELECT d."value" FROM whisky w JOIN distilleries d ON d."did" = w."distillery" WHERE w."wid" = %1)")
            .arg(wid));
}

// Finds a record by its exact name. The name goes in as a bound parameter, not spliced into the
// SQL, so the typed text reaches the database as it is.
qint32 widNamed(TestCatalogue &c, const QString &name)
{
    auto &q = c.session().MainQuery;
    q.setSql(QStringLiteral(R"(SELECT "wid" FROM whisky WHERE "name" = ?)"));
    q.setParam(0, name);
    q.open();
    // When no row matches, the result is -1; callers test for wid > 0.
    const qint32 wid = q.eof() ? -1 : qint32(q.asInteger(0));
    q.close();
    // Ends the transaction the read ran in, as the other database steps in these tests do after
    // using MainQuery.
    c.session().MainTransaction.commit();
    return wid;
}

// A write that fails reopens the record dialog after a note: the note is kept for the test to
// report and the dialog is cancelled, so the command returns.
void closeWriteFailure(QString &note)
{
    // If no message box comes up, the handler never runs and note keeps its value. Callers start
    // note empty and read empty as success.
    whenModal<QMessageBox>([&note](QMessageBox *box) {
        note = box->text();
        box->reject();
        // The record dialog handler is armed only after the note is seen. It then answers the
        // dialog reopened by the failure, not the one the test filled in.
        whenModal<TRecordDlg>([](TRecordDlg *dlg) { dlg->reject(); });
    });
}

} // namespace

// Every slot takes its rows from names(), so each path runs once for every awkward text.
class TestTypedText : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { m_catalogue.reset(); }
    void addAndEdit_data() { names(); }
    void addAndEdit();
    void quickEdits_data() { names(); }
    void quickEdits();
    void lookupLists_data() { names(); }
    void lookupLists();
    void csvImport_data() { names(); }
    void csvImport();
    void xmlImport_data() { names(); }
    void xmlImport();
    void shownGroupText_data() { names(); }
    void shownGroupText();

private:
    static void names();
    std::unique_ptr<TestCatalogue> m_catalogue;
};

void TestTypedText::initTestCase()
{
    // Fixes the default locale to C, so numbers and dates typed below are read the same way on any
    // machine.
    QLocale::setDefault(QLocale::c());
    m_catalogue = std::make_unique<TestCatalogue>();
}

// The rows put a percent sign before two digits, one digit, digits followed by letters, nothing
// but placeholder-like tokens, and quotes next to percent signs.
void TestTypedText::names()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("percent ten") << "Glen %10 cl";
    QTest::newRow("percent two") << "Peat %2 smoke";
    QTest::newRow("percent one, letters") << "Cask 58%1st fill";
    QTest::newRow("run of placeholders") << "%1%2%3%9%99";
    QTest::newRow("apostrophe and percent") << "O'Neil's 100% %5";
}

// Adds a record through the dialog, with the text in a line edit, an editable lookup combo and a
// memo. Then it edits the record and checks each stored value through SQL.
void TestTypedText::addAndEdit()
{
    QFETCH(QString, text);
    TestCatalogue &c = *m_catalogue;
    RecordTestHost host(c.session());
    whenModal<TRecordDlg>([&text](TRecordDlg *dlg) {
        dlg->NameEdit->setText(text);
        dlg->DistCombo->setEditText(text);
        dlg->NoseMemo->setPlainText(text);
        // Fixed numbers fill these two fields, so only the text fields carry percent signs.
        dlg->DistEdit->setText(QStringLiteral("1999"));
        dlg->BotEdit->setText(QStringLiteral("2011"));
        dlg->OKBtn->click();
    });
    QString failure;
    closeWriteFailure(failure);
    // The handlers are armed before the command runs, because the command opens its dialogs itself
    // and returns only once they are closed.
    edit::AddActExecute(host);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const qint32 wid = widNamed(c, text);
    QVERIFY2(wid > 0, "no record stored under the typed name");
    QCOMPARE(distilleryOf(c, wid), text);
    QCOMPARE(c.scalar(QStringLiteral(R"(SELECT "nose" FROM whisky WHERE "wid" = %1)").arg(wid)),
             text);

    // The edit sends the name among other assignments and the wid after them.
    host.select({wid}, wid);
    // Adds a literal " %1", so "Glen %10 cl" becomes "Glen %10 cl %1". An arg call applied to the
    // statement would fill in that token.
    const QString edited = text + QStringLiteral(" %1");
    whenModal<TRecordDlg>([&edited](TRecordDlg *dlg) {
        dlg->NameEdit->setText(edited);
        dlg->AgeEdit->setText(QStringLiteral("15"));
        // The colour goes through its own lookup table; the join below reads it back from there.
        dlg->ColorCombo->setEditText(edited);
        dlg->OKBtn->click();
    });
    closeWriteFailure(failure);
    edit::EditActExecute(host);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(nameOf(c, wid), edited);
    QCOMPARE(
        c.scalar(
            QStringLiteral(
                R"(SELECT c."value" FROM whisky w JOIN colors c ON c."clid" = w."color" WHERE w."wid" = %1)")
                .arg(wid)),
        edited);
    // Age is compared as the text the scalar query returns.
    QCOMPARE(c.scalar(QStringLiteral(R"(SELECT "age" FROM whisky WHERE "wid" = %1)").arg(wid)),
             QStringLiteral("15"));
}

// The record is inserted straight through bound parameters. The two quick edits must then leave
// its name alone, both in the database and in the host's copy.
void TestTypedText::quickEdits()
{
    QFETCH(QString, text);
    TestCatalogue &c = *m_catalogue;
    auto &q = c.session().MainQuery;
    const qint32 wid = db::NextId(c.session(), QStringLiteral("wid"));
    q.setSql(QStringLiteral(R"(INSERT INTO whisky ("wid", "name") VALUES(?, ?))"));
    q.setParam(0, wid);
    q.setParam(1, text);
    q.execute();
    c.session().MainTransaction.commit();
    RecordTestHost host(c.session());
    host.select({wid}, wid);
    edit::WishActExecute(host);
    // Answers the date prompt that TasteDateActExecute opens, so the command can return.
    whenModal<QInputDialog>([](QInputDialog *box) {
        box->setTextValue(QStringLiteral("2020-05-17"));
        box->accept();
    });
    edit::TasteDateActExecute(host);
    QCOMPARE(nameOf(c, wid), text);
    // After the wish quick edit, the wish column reads "-1".
    QCOMPARE(c.scalar(QStringLiteral(R"(SELECT "wish" FROM whisky WHERE "wid" = %1)").arg(wid)),
             QStringLiteral("-1"));
    QCOMPARE(host.record(wid)->name, text);
}

void TestTypedText::lookupLists()
{
    QFETCH(QString, text);
    TestCatalogue &c = *m_catalogue;
    options::LookupListEditor editor(c.session());
    editor.choose(db::LookupKind::Bottler);
    QVERIFY(editor.add(QStringLiteral("new ") + text));
    // The entry just added is taken to be the last row of the list.
    const int row = int(editor.entries().size()) - 1;
    QCOMPARE(editor.rename(row, text), options::LookupListEditor::RenameResult::Renamed);
    c.session().MainTransaction.commit();
    db::LookupList stored;
    // Reloads the list from the database, so the check sees the stored text and not the editor's
    // copy.
    db::LoadLookupList(c.session(), stored, db::LookupKind::Bottler);
    c.session().MainTransaction.commit();
    QVERIFY(std::any_of(stored.begin(), stored.end(),
                        [&text](const db::LookupEntry &e) { return e.value == text; }));
}

void TestTypedText::csvImport()
{
    QFETCH(QString, text);
    TestCatalogue &c = *m_catalogue;
    const QString name = QStringLiteral("csv ") + text;
    // Both fields are filled by one arg call, which replaces its markers in a single pass. A "%1"
    // inside name is therefore not filled again with text.
    QByteArray bytes = QStringLiteral("\"%1\";\"%2\";12;\r\n").arg(name, text).toUtf8();
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    // The semicolon separator and double-quote quote match the line built above.
    const exchange::CsvSettings settings{{0, 16, 1}, u';', u'"', false};
    // The line must count as exactly one record.
    QCOMPARE(exchange::ReadCsv(c.session(), settings, in).records, qint64(1));
    const qint32 wid = widNamed(c, name);
    QVERIFY(wid > 0);
    QCOMPARE(distilleryOf(c, wid), text);
}

void TestTypedText::xmlImport()
{
    QFETCH(QString, text);
    TestCatalogue &c = *m_catalogue;
    const QString name = QStringLiteral("xml ") + text;
    // Writes the records into a fresh file and imports it with every mode set to Overwrite. It
    // returns the import's result, whose created count is checked below.
    auto importXml = [&c](const QString &records) {
        const QString path = c.folder() + QStringLiteral("/in.xml");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        // A single-pass arg, so placeholder-like text inside records stays as it is.
        f.write(QStringLiteral("<whiskydb>\r\n%1</whiskydb>\r\n").arg(records).toUtf8());
        f.close();
        exchange::XmlImportModes modes;
        modes.fill(exchange::XmlImportMode::Overwrite);
        return exchange::ImportXmlFile(c.session(), modes, path);
    };
    const QString record = QStringLiteral(
        "<whisky><name>%1</name><distillery>%2</distillery><age>%3</age></whisky>\r\n");
    // Escaped for XML; the same escaped name is used in both imports.
    QString escaped = name.toHtmlEscaped();
    QCOMPARE(importXml(record.arg(escaped, text.toHtmlEscaped(), QStringLiteral("12"))).created, 1);
    const qint32 wid = widNamed(c, name);
    QVERIFY(wid > 0);
    QCOMPARE(distilleryOf(c, wid), text);

    // The message of a refused record names it and its value as they stand in the file.
    try {
        // The same record again, with no distillery and the text in the age field. The import must
        // throw XmlError.
        importXml(record.arg(escaped, QString(), text.toHtmlEscaped()));
        QFAIL("a text taken for an age");
    } catch (const exchange::XmlError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("\"%1\" (line 2)").arg(name)),
                 qPrintable(e.message()));
        QVERIFY2(
            e.message().contains(QStringLiteral("the age \"%1\" is not a whole number").arg(text)),
            qPrintable(e.message()));
    }
}

void TestTypedText::shownGroupText()
{
    QFETCH(QString, text);
    // A catalogue of its own, so the single record here decides which group comes first.
    TestCatalogue c; // the only distillery with records, so it is the first group
    // Gets the lookup id for the text as a distillery, which the inserted record then refers to.
    const qint32 did = db::GetLookupId(c.session(), text, db::LookupKind::Distillery).id;
    c.exec(QStringLiteral(R"(INSERT INTO whisky ("wid", "name", "distillery") VALUES(1, 'A', %1))")
               .arg(did));
    CatalogueModel model(c.session());
    ViewChoices grouped;
    grouped.GroupField = 16;
    model.setViewChoices(grouped);
    model.RefreshCatalogue();
    const QModelIndex group = model.index(0, 0);
    // The group text is the value followed by its record count. With one record, "Glen %10 cl" is
    // shown as "Glen %10 cl [1]".
    QCOMPARE(group.data(Qt::DisplayRole).toString(), text + QStringLiteral(" [1]"));
    const auto *node = group.data(CatalogueModel::NodeDataRole).value<const CatalogueNodeData *>();
    QVERIFY(node);
    // The card drawn for the row must give the same text as the model's display role.
    QCOMPARE(RowCard(LayoutMetrics(), *node).groupText(), text + QStringLiteral(" [1]"));
}

QTEST_MAIN(TestTypedText)
#include "tst_typedtext.moc"
