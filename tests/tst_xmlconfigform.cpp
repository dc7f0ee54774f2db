/*
 * Exercises the XML import settings form and the import command that shows it. Each field row is a
 * three-state check box tied to a stored mode: 1 shows as checked, 0 as partly checked, and 2 or
 * any other value as unchecked. The command tests answer the modal form from a zero-delay timer,
 * then check the modes handed back and the resulting rows. A last test covers the progress
 * reporter's cancel path.
 */
#include "TestCatalogue.h"

#include "ImportPreviewAnswer.h"
#include "ProgressDialog.h"
#include "XmlCommands.h"
#include "XmlConfigForm.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace exchange;

class TestXmlConfigForm : public QObject {
    Q_OBJECT
private slots:
    void listsTheImportFields();
    void modesShowAsThreeStates();
    void clickCycle_data();
    void clickCycle();
    void allButtonsAndOkRule();
    void importCommandKeepsModesAndMerges();
    void importCommandCancelledChangesNothing();
    void progressDialogReportsCancel();
};

void TestXmlConfigForm::listsTheImportFields()
{
    TxmlConfigForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("XML Import"));
    QCOMPARE(form.FieldList->count(), XmlImportFieldCount);
    const QStringList expected{QStringLiteral("Name"),  QStringLiteral("Age"),
                               QStringLiteral("Color"), QStringLiteral("Bookmark"),
                               QStringLiteral("Wish"),  QStringLiteral("Image")};
    // Only the first two and the last four rows are checked by name; the rows between are covered
    // only by the count.
    const QList<int> positions{0, 1, 21, 22, 23, 24};
    for (int i = 0; i < positions.size(); ++i)
        QCOMPARE(form.FieldList->item(positions[i])->text(), expected[i]);
}

void TestXmlConfigForm::modesShowAsThreeStates()
{
    TxmlConfigForm form;
    // Value-initialised, so every field not set below holds 0, which item 0 shows as partly
    // checked.
    XmlFieldValues values{};
    values[1] = 1;
    values[2] = 2;
    values[3] = 7; // any other stored value means "don't import"
    form.setModes(values);
    QCOMPARE(form.FieldList->item(0)->checkState(), Qt::PartiallyChecked);
    QCOMPARE(form.FieldList->item(1)->checkState(), Qt::Checked);
    QCOMPARE(form.FieldList->item(2)->checkState(), Qt::Unchecked);
    QCOMPARE(form.FieldList->item(3)->checkState(), Qt::Unchecked);
    // modes() reads an unchecked row back as 2, so the 7 stored for field 3 returns as 2 and the
    // expected array must say so before comparing.
    values[3] = 2;
    QCOMPARE(form.modes(), values);
}

void TestXmlConfigForm::clickCycle_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::newRow("grayed becomes checked") << int(Qt::PartiallyChecked) << int(Qt::Checked);
    QTest::newRow("checked becomes unchecked") << int(Qt::Checked) << int(Qt::Unchecked);
    // No click ends in the partial state; it only comes from stored modes or the set-if-empty
    // button.
    QTest::newRow("unchecked becomes checked") << int(Qt::Unchecked) << int(Qt::Checked);
}

void TestXmlConfigForm::clickCycle()
{
    QFETCH(int, before);
    QFETCH(int, after);
    TxmlConfigForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Space on the focused current item toggles it as a click would; row 5 is arbitrary.
    QListWidgetItem *item = form.FieldList->item(5);
    item->setCheckState(Qt::CheckState(before));
    form.FieldList->setCurrentItem(item);
    form.FieldList->setFocus();
    QTest::keyClick(form.FieldList, Qt::Key_Space);
    QCOMPARE(int(item->checkState()), after);
}

void TestXmlConfigForm::allButtonsAndOkRule()
{
    TxmlConfigForm form;
    QVERIFY(!form.OKBtn->isEnabled());
    form.FileEdit->setText(QStringLiteral("/tmp/a.xml"));
    QVERIFY(form.OKBtn->isEnabled());
    form.FileEdit->clear();
    QVERIFY(!form.OKBtn->isEnabled());

    // Each button sets every field at once: overwrite gives mode 1 for all, set-if-empty mode 0
    // for all.
    QTest::mouseClick(form.OverwriteBtn, Qt::LeftButton);
    XmlFieldValues all{};
    all.fill(1);
    QCOMPARE(form.modes(), all);
    QTest::mouseClick(form.SetIfExmptyBtn, Qt::LeftButton);
    all.fill(0);
    QCOMPARE(form.modes(), all);
}

namespace {

// Fills the modal import dialog once it is shown, then presses OK or Cancel.
void AnswerImportDialog(const QString &file, bool ok)
{
    // The timer must be armed before the blocking import call; it fires inside the modal form's
    // event loop, when the form is the active modal widget.
    QTimer::singleShot(0, [file, ok] {
        auto *form = qobject_cast<TxmlConfigForm *>(QApplication::activeModalWidget());
        QVERIFY(form);
        form->FieldList->item(5)->setCheckState(Qt::Checked);    // Rating: overwrite
        form->FieldList->item(10)->setCheckState(Qt::Unchecked); // Nose: don't import
        form->FileEdit->setText(file);
        QTest::mouseClick(ok ? form->OKBtn : form->CancelBtn, Qt::LeftButton);
    });
}

QString WriteImportFile(const TestCatalogue &c)
{
    const QString path = c.folder() + QStringLiteral("/in.xml");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write("<whiskydb><whisky><name>A</name><rating>7</rating><nose>peat</nose><age>3</age></"
            "whisky></whiskydb>");
    return path;
}

} // namespace

void TestXmlConfigForm::importCommandKeepsModesAndMerges()
{
    TestCatalogue c;
    c.exec(QStringLiteral(
        R"(INSERT INTO whisky ("wid", "name", "rating", "age") VALUES (900, 'A', 2, 3))"));
    XmlFieldValues xmlFields{};
    // The file's record shares name and age with row 900 but carries rating 7 and a nose.
    AnswerImportDialog(WriteImportFile(c), true);
    ImportWhenPreviewed();
    QVERIFY(ImportfromXMLfile1Click(nullptr, c.session(), xmlFields));
    // The dialog's choices come back through xmlFields: row 5 checked gives 1, row 10 unchecked
    // gives 2, untouched rows stay 0.
    QCOMPARE(int(xmlFields[5]), 1);
    QCOMPARE(int(xmlFields[10]), 2);
    QCOMPARE(int(xmlFields[0]), 0);
    // One row with rating 7 and no nose: the record merged into row 900 instead of adding a row,
    // the rating was overwritten and the nose skipped. COUNT(*) OVER () appends the table's row
    // count.
    QCOMPARE(
        c.scalar(QStringLiteral(
            R"(SELECT "rating" || ':' || COALESCE("nose", '-') || ':' || COUNT(*) OVER () FROM whisky)")),
        QStringLiteral("7:-:1"));
}

void TestXmlConfigForm::importCommandCancelledChangesNothing()
{
    TestCatalogue c;
    XmlFieldValues xmlFields{};
    AnswerImportDialog(WriteImportFile(c), false);
    // Cancel makes the command return false with the modes and the table untouched.
    QVERIFY(!ImportfromXMLfile1Click(nullptr, c.session(), xmlFields));
    QCOMPARE(xmlFields, XmlFieldValues{});
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM whisky")), QStringLiteral("0"));
}

void TestXmlConfigForm::progressDialogReportsCancel()
{
    QWidget window;
    ProgressDialogReporter progress(&window);
    progress.begin(QStringLiteral("Importing"), 100, true);
    // advance returns true until the dialog is cancelled and false after; end() leaves no dialog
    // under the window.
    QVERIFY(progress.advance(10));
    auto *dialog = window.findChild<QProgressDialog *>();
    QVERIFY(dialog);
    dialog->cancel();
    QVERIFY(!progress.advance(20));
    progress.end();
    QVERIFY(!window.findChild<QProgressDialog *>());
}

QTEST_MAIN(TestXmlConfigForm)
#include "tst_xmlconfigform.moc"
