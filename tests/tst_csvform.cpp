/*
 * Exercises TcsvConfigForm directly, through its edits, lists and button handlers. It then runs
 * ExporttoCSVfile1Click and CSVImportActExecute, which show the form as a modal dialog. Because
 * those commands block inside the dialog, whenDialogShows queues the work to run once the dialog
 * is up, so it must be called before each command. Settings go into the form with setSettings,
 * together with the number of catalogue fields to offer, and come back out through settings().
 */
#include "TestCatalogue.h"

#include "CsvCommands.h"
#include "CsvConfigForm.h"
#include "FieldTable.h"
#include "ImportPreviewAnswer.h"
#include "ViewChoices.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace exchange;

class TestCsvForm : public QObject {
    Q_OBJECT
private slots:
    void okRule_data();
    void okRule();
    void delimiterAndQualifier_data();
    void delimiterAndQualifier();
    void listMoves();
    void fillAndRead_data();
    void fillAndRead();
    void commandsRunTheDialog();
};

namespace {

// Item texts of the list, in row order.
QStringList texts(const QListWidget *list)
{
    QStringList t;
    for (int i = 0; i < list->count(); ++i)
        t << list->item(i)->text();
    return t;
}

// Puts the current item on row current without selecting it, then selects exactly the given rows;
// a current of -1 leaves no current item.
void select(QListWidget *list, const QList<int> &rows, int current)
{
    list->clearSelection();
    list->setCurrentRow(current, QItemSelectionModel::NoUpdate);
    for (int r : rows)
        list->item(r)->setSelected(true);
}

// Works on the dialog the command is about to show, then answers it.
void whenDialogShows(const std::function<void(TcsvConfigForm &)> &work)
{
    // A zero timer fires from the event loop the modal dialog runs, so by then the dialog is the
    // active modal widget.
    QTimer::singleShot(0, [work] {
        auto *form = qobject_cast<TcsvConfigForm *>(QApplication::activeModalWidget());
        QVERIFY(form);
        work(*form);
    });
}

} // namespace

void TestCsvForm::okRule_data()
{
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("enabled");
    // OK needs both a delimiter and a file name.
    QTest::newRow("both empty") << ""
                                << "" << false;
    QTest::newRow("file only") << ""
                               << "a.csv" << false;
    QTest::newRow("delimiter only") << ";"
                                    << "" << false;
    QTest::newRow("both") << ";"
                          << "a.csv" << true;
}

void TestCsvForm::okRule()
{
    QFETCH(QString, delimiter);
    QFETCH(QString, file);
    QFETCH(bool, enabled);
    TcsvConfigForm form;
    QVERIFY(!form.OKBtn->isEnabled());
    QTest::keyClicks(form.FileEdit, file);
    QTest::keyClicks(form.DelimEdit, delimiter);
    QCOMPARE(form.OKBtn->isEnabled(), enabled);
    // Clearing from code, without key events, disables OK too, so the rule follows the text rather
    // than the typing.
    form.DelimEdit->clear(); // as a caller filling the edit before showing
    QVERIFY(!form.OKBtn->isEnabled());
}

void TestCsvForm::delimiterAndQualifier_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("expected");
    QTest::newRow("empty") << "" << QChar();
    QTest::newRow("one character") << ";" << QChar(u';');
    // No escapes are read: the text \t gives its first character, a backslash.
    QTest::newRow("backslash t is a backslash") << "\\t" << QChar(u'\\');
    QTest::newRow("only the first counts") << "ab" << QChar(u'a');
}

void TestCsvForm::delimiterAndQualifier()
{
    QFETCH(QString, text);
    QFETCH(QChar, expected);
    TcsvConfigForm form;
    form.DelimEdit->setText(text);
    form.QualEdit->setText(text);
    // Delimiter and Qualifier each take the first character, or a null QChar when the edit is
    // empty.
    QCOMPARE(form.Delimiter(), expected);
    QCOMPARE(form.Qualifier(), expected);
}

void TestCsvForm::listMoves()
{
    TcsvConfigForm form;
    // Name .. Rating offered, Volume chosen.
    form.setSettings(CsvSettings{{3}, u';', u'"', false}, 6);
    // Rows 4, 0 and 3 are Price, Name and Volume. Volume is already chosen and is not added again,
    // and the other two follow it in row order.
    select(form.CatList, {4, 0, 3}, 4);
    form.AddBtnClick();
    QCOMPARE(texts(form.SelList), (QStringList{"Volume", "Name", "Price"}));

    form.CatList->setCurrentRow(-1);
    select(form.CatList, {1}, -1);
    form.AddBtnClick(); // no current item: nothing
    QCOMPARE(form.SelList->count(), 3);

    // Up on the first row and Down on the last change nothing. A move keeps the moved item
    // current, so two Downs take Volume from row 0 to row 2.
    form.SelList->setCurrentRow(0);
    form.UpBtnClick(); // first stays first
    form.DownBtnClick();
    QCOMPARE(texts(form.SelList), (QStringList{"Name", "Volume", "Price"}));
    QCOMPARE(form.SelList->currentRow(), 1);
    form.DownBtnClick();
    form.DownBtnClick(); // last stays last
    QCOMPARE(texts(form.SelList), (QStringList{"Name", "Price", "Volume"}));
    QCOMPARE(form.SelList->currentRow(), 2);

    // Delete removes every selected row, here Name and Volume.
    select(form.SelList, {0, 2}, 0);
    form.DelBtnClick();
    QCOMPARE(texts(form.SelList), QStringList{"Price"});
}

void TestCsvForm::fillAndRead_data()
{
    QTest::addColumn<QList<int>>("fields");
    QTest::addColumn<int>("offered");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QList<int>>("stored");
    // fields goes into the form with offered catalogue fields; shown is the chosen list as
    // displayed, and stored is what settings() gives back.
    QTest::newRow("export order kept")
        << QList<int>{23, 0, 16} << 24 << QStringList{"Price per Liter", "Name", "Distillery"}
        << QList<int>{23, 0, 16};
    // With 22 fields offered, field 22 lies outside the offer, yet it is still shown and stored
    // under its own number.
    QTest::newRow("import: a field it cannot fill keeps its column")
        << QList<int>{0, 22, 1} << 22 << QStringList{"Name", "BFYB Rating", "Age"}
        << QList<int>{0, 22, 1};
    QTest::newRow("import: Bottler and Color keep their numbers")
        << QList<int>{21, 0, 20} << 22 << QStringList{"Color", "Name", "Bottler"}
        << QList<int>{21, 0, 20};
    // Of -1, 5, 29 and 99 only 5 lies in the table and survives; the others are dropped without a
    // trace.
    QTest::newRow("indices outside the table dropped")
        << QList<int>{-1, 5, 29, 99} << 22 << QStringList{"Rating"} << QList<int>{5};
    QTest::newRow("bottle values after the fields")
        << QList<int>{28, 0, 24} << 22 << QStringList{"Finished", "Name", "Bottles owned"}
        << QList<int>{28, 0, 24};
}

void TestCsvForm::fillAndRead()
{
    QFETCH(QList<int>, fields);
    QFETCH(int, offered);
    QFETCH(QStringList, shown);
    QFETCH(QList<int>, stored);
    TcsvConfigForm form;
    // A null qualifier shows as an empty edit and reads back as null.
    form.setSettings(CsvSettings{fields, u'|', QChar(), true}, offered);
    // The bottle values are offered after the catalogue fields.
    QCOMPARE(form.CatList->count(), offered + db::BottleValueCount);
    QCOMPARE(texts(form.SelList), shown);
    QCOMPARE(form.DelimEdit->text(), QStringLiteral("|"));
    QCOMPARE(form.QualEdit->text(), QString());
    form.FileEdit->setText(QStringLiteral("f.csv"));
    QCOMPARE(form.fileName(), QStringLiteral("f.csv"));
    const CsvSettings read = form.settings();
    QCOMPARE(read.csvFields, stored);
    QCOMPARE(read.csvDelimiter, QChar(u'|'));
    QVERIFY(read.csvQualifier.isNull());
    QVERIFY(read.csvIgnoreHead);
}

// The two commands from the dialog to the file and back; a cancelled dialog changes nothing.
void TestCsvForm::commandsRunTheDialog()
{
    TestCatalogue c;
    c.exec(
        QStringLiteral(R"(INSERT INTO whisky ("wid", "name", "age") VALUES(1000, 'Glen X', 12))"));
    const QString path = c.folder() + QStringLiteral("/cmd.csv");
    CsvSettings settings{{0, 1}, u';', u'"', false};

    whenDialogShows([&](TcsvConfigForm &form) {
        QCOMPARE(form.windowTitle(), QStringLiteral("CSV Export"));
        QCOMPARE(form.IgnoreCheck->text(), QStringLiteral("Add header"));
        // The export offers 24 catalogue fields and the import 22, each followed by the bottle
        // values. Checking the box here means writing a header.
        QCOMPARE(form.CatList->count(), 24 + db::BottleValueCount);
        form.IgnoreCheck->setChecked(true);
        form.FileEdit->setText(path);
        form.OKBtn->click();
    });
    // The command writes what the dialog chose back into settings, so the header flag set above is
    // on afterwards.
    ExporttoCSVfile1Click(nullptr, c.session(), ViewChoices{}, settings);
    QVERIFY(settings.csvIgnoreHead);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("\xEF\xBB\xBFName;Age;\r\n\"Glen X\";12;\r\n"));

    whenDialogShows([&](TcsvConfigForm &form) {
        QCOMPARE(form.windowTitle(), QStringLiteral("CSV Import"));
        QCOMPARE(form.IgnoreCheck->text(), QStringLiteral("Ignore header"));
        QCOMPARE(form.CatList->count(), 22 + db::BottleValueCount);
        // The import dialog opens with the flag carried over, so the header line of the file just
        // written is skipped.
        QVERIFY(form.IgnoreCheck->isChecked());
        form.FileEdit->setText(path);
        form.OKBtn->click();
    });
    ImportWhenPreviewed();
    QVERIFY(CSVImportActExecute(nullptr, c.session(), settings));
    // The import adds a second Glen X of age 12 beside the original with wid 1000, hence a count
    // of 2.
    QCOMPARE(c.scalar(QStringLiteral(
                 R"(SELECT COUNT(*) FROM whisky WHERE "name" = 'Glen X' AND "age" = 12)")),
             QStringLiteral("2"));

    whenDialogShows([](TcsvConfigForm &form) {
        form.SelList->clear();
        form.CancelBtn->click();
    });
    // Cancel returns false and, even though the chosen list was cleared, leaves settings and
    // catalogue as they were.
    QVERIFY(!CSVImportActExecute(nullptr, c.session(), settings));
    QCOMPARE(settings.csvFields, (QList<int>{0, 1}));
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM whisky")), QStringLiteral("2"));
}

QTEST_MAIN(TestCsvForm)
#include "tst_csvform.moc"
