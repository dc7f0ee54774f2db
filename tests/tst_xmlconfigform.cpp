#include "XmlConfigForm.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace exchange;

class TestXmlConfigForm : public QObject {
    Q_OBJECT
private slots:
    void listsTheImportFields();
    void modesShowAsThreeStates();
    void clickCycle_data();
    void clickCycle();
    void allButtonsAndOkRule();
};

void TestXmlConfigForm::listsTheImportFields()
{
    TxmlConfigForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("XML Import"));
    QCOMPARE(form.FieldList->count(), XmlImportFieldCount);
    const QStringList expected{QStringLiteral("Name"), QStringLiteral("Age"), QStringLiteral("Color"),
                               QStringLiteral("Bookmark"), QStringLiteral("Wish"), QStringLiteral("Image")};
    const QList<int> positions{0, 1, 21, 22, 23, 24};
    for (int i = 0; i < positions.size(); ++i)
        QCOMPARE(form.FieldList->item(positions[i])->text(), expected[i]);
}

void TestXmlConfigForm::modesShowAsThreeStates()
{
    TxmlConfigForm form;
    XmlFieldValues values{};
    values[1] = 1;
    values[2] = 2;
    values[3] = 7; // any other stored value means "don't import"
    form.setModes(values);
    QCOMPARE(form.FieldList->item(0)->checkState(), Qt::PartiallyChecked);
    QCOMPARE(form.FieldList->item(1)->checkState(), Qt::Checked);
    QCOMPARE(form.FieldList->item(2)->checkState(), Qt::Unchecked);
    QCOMPARE(form.FieldList->item(3)->checkState(), Qt::Unchecked);
    values[3] = 2;
    QCOMPARE(form.modes(), values);
}

void TestXmlConfigForm::clickCycle_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::newRow("grayed becomes checked") << int(Qt::PartiallyChecked) << int(Qt::Checked);
    QTest::newRow("checked becomes unchecked") << int(Qt::Checked) << int(Qt::Unchecked);
    QTest::newRow("unchecked becomes checked") << int(Qt::Unchecked) << int(Qt::Checked);
}

void TestXmlConfigForm::clickCycle()
{
    QFETCH(int, before);
    QFETCH(int, after);
    TxmlConfigForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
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

    QTest::mouseClick(form.OverwriteBtn, Qt::LeftButton);
    XmlFieldValues all{};
    all.fill(1);
    QCOMPARE(form.modes(), all);
    QTest::mouseClick(form.SetIfExmptyBtn, Qt::LeftButton);
    all.fill(0);
    QCOMPARE(form.modes(), all);
}

QTEST_MAIN(TestXmlConfigForm)
#include "tst_xmlconfigform.moc"
