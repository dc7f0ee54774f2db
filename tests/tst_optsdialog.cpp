/*
 * Drives TOptsDlg over a fresh TestCatalogue in each test. The Lists tab edits a lookup table,
 * locations by default, and writes each change to the catalogue at once. The Web tab edits name
 * and template rows held by the dialog until OK. OptsActExecute shows the dialog modally, and on
 * OK copies the rows back into the caller's lists and calls its rebuild function. Modal dialogs
 * are answered by WhenShown, queued before the call that opens them.
 */
#include "TestCatalogue.h"

#include "DbError.h"
#include "ListsTab.h"
#include "OptionsCommand.h"
#include "OptsDlg.h"
#include "WebMenu.h"
#include "WebSearchTab.h"

#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace options;

namespace {

// Texts in the order the list shows them.
QStringList ListTexts(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->item(i)->text());
    return texts;
}

// Each row as "name=url"; a separator shows as "-=".
QStringList Rows(const WebSearchTab *tab)
{
    QStringList rows;
    for (int i = 0; i < tab->rowCount(); ++i)
        rows.append(tab->rowName(i) + u'=' + tab->rowUrl(i));
    return rows;
}

// Answers the next modal dialog (the rename input box, or the options dialog itself) once the
// event loop shows it.
template <typename Dialog, typename Fn> void WhenShown(Fn fn)
{
    // A zero timer fires on the first pass of an event loop, here the modal dialog's own loop. So
    // WhenShown must be called before the click or call that opens the dialog. A failed QVERIFY
    // only leaves the lambda.
    QTimer::singleShot(0, [fn] {
        auto *d = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        QVERIFY(d);
        fn(d);
    });
}

// Each value must appear exactly once. setCurrentItem with Select adds to the selection without
// clearing it, so all given rows end up selected.
void SelectRows(QListWidget *list, const QStringList &values)
{
    list->clearSelection();
    for (const QString &v : values) {
        const auto found = list->findItems(v, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        found.first()->setSelected(true);
        list->setCurrentItem(found.first(), QItemSelectionModel::Select);
    }
}

} // namespace

class TestOptsDialog : public QObject {
    Q_OBJECT
private slots:
    void opensOnLocations();
    void add_data();
    void add();
    void enterInNewValueAddsAndKeepsDialogOpen();
    void removeSeveral();
    void rename_data();
    void rename();
    void failedStatementLeavesList();
    void cancelKeepsListChangesAndWebSearches();
    void webAdd_data();
    void webAdd();
    void webSelectApplyDelete();
    void webMove_data();
    void webMove();
    void okCopiesRowsAndRebuildsMenu();
};

void TestOptsDialog::opensOnLocations()
{
    TestCatalogue c;
    TOptsDlg dlg(c.session());
    ListsTab *t = dlg.Lists;
    QCOMPARE(dlg.currentTab(), 0);
    QVERIFY(dlg.ListsTabBtn->isChecked());
    // The combo offers seven lookup lists and opens on Locations.
    QCOMPARE(t->ListSelCombo->count(), 7);
    QCOMPARE(t->ListSelCombo->currentText(), QStringLiteral("Locations"));
    const int locations = c.scalar("SELECT COUNT(*) FROM locations").toInt();
    QVERIFY(locations > 3);
    QCOMPARE(t->List->count(), locations);
    QCOMPARE(t->CountLbl->text(), QStringLiteral("[%1]").arg(locations));
    QStringList sorted = ListTexts(t->List);
    std::sort(sorted.begin(), sorted.end());
    // The list is shown sorted when it is loaded.
    QCOMPARE(ListTexts(t->List), sorted);

    // The combo's index is the LookupKind value.
    t->ListSelCombo->setCurrentIndex(int(db::LookupKind::Category));
    QCOMPARE(t->List->count(), c.scalar("SELECT COUNT(*) FROM categories").toInt());
    QCOMPARE(t->CountLbl->text(), QStringLiteral("[%1]").arg(t->List->count()));
    const int e = t->ListSelCombo->x() + t->ListSelCombo->width();
    // The count label sits halfway across the space right of the combo, less 12. If the combo ends
    // at 200 in a 500-wide dialog, x = 200 + (500 - 200 - 12) / 2 = 344.
    QCOMPARE(t->CountLbl->x(), e + (dlg.width() - e - 12) / 2);

    dlg.WebTabBtn->click();
    QCOMPARE(dlg.currentTab(), 1);
}

void TestOptsDialog::add_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown"); // the new last entry, "" when nothing is added
    QTest::newRow("new value") << "Tasmania"
                               << "Tasmania";
    // A new entry is appended at the end, not at its sorted place.
    QTest::newRow("value sorted before others still goes last") << "Aaa"
                                                                << "Aaa";
    // A value already present, in any letter case, adds nothing.
    QTest::newRow("same value") << "Islay"
                                << "";
    QTest::newRow("other letter case") << "islay"
                                       << "";
    QTest::newRow("empty") << ""
                           << "";
    // The value is cut to 125 characters, both in the list and in the catalogue.
    QTest::newRow("longer than the catalogue keeps") << QString(130, u'v') << QString(125, u'v');
}

void TestOptsDialog::add()
{
    QFETCH(QString, value);
    QFETCH(QString, shown);
    const bool added = !shown.isEmpty();
    TestCatalogue c;
    TOptsDlg dlg(c.session());
    ListsTab *t = dlg.Lists;
    const QStringList before = ListTexts(t->List);
    const QString countSql = "SELECT COUNT(*) FROM locations";
    const int rowsBefore = c.scalar(countSql).toInt();

    t->NewValueEdit->setText(value);
    t->AddBtn->click();
    // The edit keeps its text after adding.
    QCOMPARE(t->NewValueEdit->text(), value);
    QCOMPARE(t->List->count(), before.size() + (added ? 1 : 0));
    QCOMPARE(t->CountLbl->text(), QStringLiteral("[%1]").arg(t->List->count()));
    QCOMPARE(c.scalar(countSql).toInt(), rowsBefore + (added ? 1 : 0));
    if (added) {
        QCOMPARE(t->List->item(t->List->count() - 1)->text(), shown);
        // The entry's UserRole data holds the new row's lid.
        const QString id = c.scalar(
            QStringLiteral(R"(SELECT "lid" FROM locations WHERE "value" = '%1')").arg(shown));
        QCOMPARE(t->List->item(t->List->count() - 1)->data(Qt::UserRole).toString(), id);
    }
    // Adding it again never gives a second entry.
    t->AddBtn->click();
    QCOMPARE(t->List->count(), before.size() + (added ? 1 : 0));
}

void TestOptsDialog::enterInNewValueAddsAndKeepsDialogOpen()
{
    TestCatalogue c;
    TOptsDlg dlg(c.session());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    ListsTab *t = dlg.Lists;
    const int before = t->List->count();
    t->NewValueEdit->setFocus();
    t->NewValueEdit->setText("Tasmania");
    // Return in the edit adds the value without accepting the dialog, so it stays open and its
    // result stays Rejected.
    QTest::keyClick(t->NewValueEdit, Qt::Key_Return);
    QCOMPARE(t->List->count(), before + 1);
    QVERIFY(dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
}

void TestOptsDialog::removeSeveral()
{
    TestCatalogue c;
    auto id = [&](const QString &v) {
        return c.scalar(
            QStringLiteral(R"(SELECT "lid" FROM locations WHERE "value" = '%1')").arg(v));
    };
    // Records point at Islay, Japan and Speyside; Canada, removed below, has none.
    c.exec(QStringLiteral(R"(INSERT INTO whisky ("wid", "name", "location") VALUES(1, 'One', %1))")
               .arg(id("Islay")));
    c.exec(QStringLiteral(R"(INSERT INTO whisky ("wid", "name", "location") VALUES(2, 'Two', %1))")
               .arg(id("Japan")));
    c.exec(
        QStringLiteral(R"(INSERT INTO whisky ("wid", "name", "location") VALUES(3, 'Three', %1))")
            .arg(id("Speyside")));
    TOptsDlg dlg(c.session());
    ListsTab *t = dlg.Lists;
    const int before = t->List->count();
    SelectRows(t->List, {"Islay", "Japan", "Canada"});
    t->DelBtn->click();

    QCOMPARE(t->List->count(), before - 3);
    QCOMPARE(t->CountLbl->text(), QStringLiteral("[%1]").arg(before - 3));
    for (const QString v : {"Islay", "Japan", "Canada"}) {
        QVERIFY(!ListTexts(t->List).contains(v));
        // An empty id means the row is gone from the catalogue.
        QVERIFY(id(v).isEmpty());
    }
    QCOMPARE(c.scalar("SELECT COUNT(*) FROM locations").toInt(), before - 3);
    // Records lose the value; the untouched one keeps its own.
    QCOMPARE(c.scalar(R"(SELECT COUNT(*) FROM whisky WHERE "location" IS NULL)").toInt(), 2);
    QCOMPARE(c.scalar(R"(SELECT "location" FROM whisky WHERE "wid" = 3)"), id("Speyside"));

    // Nothing selected: nothing happens.
    t->List->clearSelection();
    // Delete with no selection changes nothing.
    t->DelBtn->click();
    QCOMPARE(t->List->count(), before - 3);
}

void TestOptsDialog::rename_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("stays");           // the entry is still in the dialog's list
    QTest::addColumn<QString>("recordsValue"); // value the Highlands/from records show afterwards
    QTest::addColumn<QStringList>("reloaded"); // values of interest after loading the list again
    QTest::newRow("plain") << "Highlands"
                           << "Hebrides" << true << true << "Hebrides"
                           << QStringList{"Hebrides", "Islay"};
    // Renaming into an existing value merges: the entry leaves the dialog and the records now show
    // Islay.
    QTest::newRow("into existing value")
        << "Highlands"
        << "Islay" << true << false << "Islay" << QStringList{"Islay"};
    // The dialog drops the entry as for a match. The reload shows the catalogue keeping ISLAY as a
    // value of its own beside Islay, and the records show ISLAY.
    QTest::newRow("into existing value, other case")
        << "Highlands"
        << "ISLAY" << true << false << "ISLAY" << QStringList{"ISLAY", "Islay"};
    QTest::newRow("same text") << "Highlands"
                               << "Highlands" << true << true << "Highlands"
                               << QStringList{"Highlands", "Islay"};
    QTest::newRow("cancelled") << "Highlands"
                               << "Hebrides" << false << true << "Highlands"
                               << QStringList{"Highlands", "Islay"};
    QTest::newRow("empty answer") << "Highlands"
                                  << "" << true << true << "Highlands"
                                  << QStringList{"Highlands", "Islay"};
    // Changing only the letter case of an entry's own text renames it in place.
    QTest::newRow("own letter case")
        << "Islay"
        << "ISLAY" << true << true << "ISLAY" << QStringList{"Highlands", "ISLAY"};
}

void TestOptsDialog::rename()
{
    QFETCH(QString, from);
    QFETCH(QString, answer);
    QFETCH(bool, accept);
    QFETCH(bool, stays);
    QFETCH(QString, recordsValue);
    QFETCH(QStringList, reloaded);
    TestCatalogue c;
    // Two records get the location named from, through its lid.
    c.exec(
        QStringLiteral(
            R"(INSERT INTO whisky ("wid", "name", "location") SELECT 1, 'One', "lid" FROM locations WHERE "value" = '%1')")
            .arg(from));
    c.exec(
        QStringLiteral(
            R"(INSERT INTO whisky ("wid", "name", "location") SELECT 2, 'Two', "lid" FROM locations WHERE "value" = '%1')")
            .arg(from));
    TOptsDlg dlg(c.session());
    ListsTab *t = dlg.Lists;
    const int before = t->List->count();
    const int row = ListTexts(t->List).indexOf(from);
    // The id is kept to show that a renamed entry keeps its place and id.
    const QVariant id = t->List->item(row)->data(Qt::UserRole);
    t->List->setCurrentRow(row);

    // Queued before the click that opens the input box. The box must start with the current text,
    // and it is then given the answer.
    WhenShown<QInputDialog>([answer, accept, from](QInputDialog *box) {
        QCOMPARE(box->windowTitle(), QStringLiteral("Rename value"));
        QCOMPARE(box->labelText(), QStringLiteral("New value:"));
        QCOMPARE(box->textValue(), from);
        box->setTextValue(answer);
        accept ? box->accept() : box->reject();
    });
    t->RenBtn->click();

    QCOMPARE(t->List->count(), before - (stays ? 0 : 1));
    QCOMPARE(t->CountLbl->text(), QStringLiteral("[%1]").arg(t->List->count()));
    if (stays) {
        // Same place, same id; the list is not sorted again.
        QCOMPARE(t->List->item(row)->data(Qt::UserRole), id);
        QCOMPARE(t->List->item(row)->text(), recordsValue);
    }
    // Both records share one location, so LIST(DISTINCT) gives one value.
    const QString recordSql =
        R"(SELECT LIST(DISTINCT l."value") FROM whisky w JOIN locations l ON l."lid" = w."location")";
    QCOMPARE(c.scalar(recordSql), recordsValue);

    // Loads the list again from the catalogue.
    t->ListSelComboChange();
    const QStringList now = ListTexts(t->List);
    for (const QString &v : {from, answer, QStringLiteral("Islay"), QStringLiteral("ISLAY")})
        if (!v.isEmpty())
            QCOMPARE(now.contains(v), reloaded.contains(v));
}

void TestOptsDialog::failedStatementLeavesList()
{
    TestCatalogue c;
    // Every insert, update or delete on locations now raises an exception, so each list change
    // fails.
    c.exec("CREATE EXCEPTION list_locked 'the list is locked'");
    c.exec("CREATE TRIGGER lock_locations FOR locations BEFORE INSERT OR UPDATE OR DELETE AS "
           "BEGIN EXCEPTION list_locked; END");
    TOptsDlg dlg(c.session());
    ListsTab *t = dlg.Lists;
    const QStringList before = ListTexts(t->List);
    auto unchanged = [&] {
        QCOMPARE(ListTexts(t->List), before);
        QCOMPARE(t->CountLbl->text(), QStringLiteral("[%1]").arg(before.size()));
        QVERIFY(!c.session().MainTransaction.isActive()); // rolled back by the failing statement
    };

    t->NewValueEdit->setText("Tasmania");
    // The handlers are called directly, so QVERIFY_THROWS_EXCEPTION catches the DbError they
    // throw.
    QVERIFY_THROWS_EXCEPTION(db::DbError, t->AddBtnClick());
    unchanged();

    SelectRows(t->List, {"Islay", "Japan"});
    QVERIFY_THROWS_EXCEPTION(db::DbError, t->DelBtnClick());
    unchanged();

    t->List->setCurrentRow(0);
    WhenShown<QInputDialog>([](QInputDialog *box) {
        box->setTextValue("Renamed");
        box->accept();
    });
    QVERIFY_THROWS_EXCEPTION(db::DbError, t->RenBtnClick());
    unchanged();
}

void TestOptsDialog::cancelKeepsListChangesAndWebSearches()
{
    TestCatalogue c;
    // Names and templates are parallel lists: entry i of each forms one row.
    QStringList names{"Finder"}, urls{"https://find.example/?q=%N"};
    bool rebuilt = false;
    // The whole dialog session runs inside the modal loop: one list change, one web row, then
    // Cancel.
    WhenShown<TOptsDlg>([](TOptsDlg *dlg) {
        dlg->Lists->NewValueEdit->setText("Tasmania");
        dlg->Lists->AddBtn->click();
        dlg->Web->NameEdit->setText("Other");
        dlg->Web->URLEdit->setText("https://other.example/%N");
        dlg->Web->WebAddBtn->click();
        dlg->CancelBtn->click();
    });
    // Cancel makes OptsActExecute return false; the rebuild function is not called and the
    // caller's lists stay as they were.
    QVERIFY(!OptsActExecute(nullptr, c.session(), names, urls, [&] { rebuilt = true; }));
    QVERIFY(!rebuilt);
    QCOMPARE(names, QStringList{"Finder"});
    QCOMPARE(urls, QStringList{"https://find.example/?q=%N"});
    // The added value is committed as the dialog closes, so the record dialog's lists offer it.
    QVERIFY(!c.session().MainTransaction.isActive());
    QCOMPARE(c.scalar(R"(SELECT COUNT(*) FROM locations WHERE "value" = 'Tasmania')"),
             QStringLiteral("1"));
}

void TestOptsDialog::webAdd_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("row"); // "" when nothing is added
    QTest::newRow("name and template") << "Finder"
                                       << "https://f.example/%N"
                                       << "Finder=https://f.example/%N";
    // A "-" name makes a separator, which keeps no template.
    QTest::newRow("separator") << "-"
                               << ""
                               << "-=";
    QTest::newRow("separator drops its template") << "-"
                                                  << "https://f.example/%N"
                                                  << "-=";
    // A name without a template, or a template without a name, adds nothing.
    QTest::newRow("no template") << "Finder"
                                 << ""
                                 << "";
    QTest::newRow("no name") << ""
                             << "https://f.example/%N"
                             << "";
}

void TestOptsDialog::webAdd()
{
    QFETCH(QString, name);
    QFETCH(QString, url);
    QFETCH(QString, row);
    TestCatalogue c;
    TOptsDlg dlg(c.session());
    WebSearchTab *w = dlg.Web;
    dlg.AddWebItem("First", "https://first.example/%N");
    w->NameEdit->setText(name);
    w->URLEdit->setText(url);
    w->WebAddBtn->click();
    QStringList expected{"First=https://first.example/%N"};
    if (!row.isEmpty())
        expected.append(row);
    QCOMPARE(Rows(w), expected);
    // The edits keep their text and no row is selected after adding.
    QCOMPARE(w->NameEdit->text(), name);
    QCOMPARE(w->URLEdit->text(), url);
    QVERIFY(w->URLList->selectedItems().isEmpty());

    // Enter in the template edit adds the same way, and the dialog stays open.
    dlg.show();
    // The dialog is shown on the Web tab, so the Return key below reaches a visible URLEdit.
    dlg.showTab(1);
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    w->URLEdit->setFocus();
    QTest::keyClick(w->URLEdit, Qt::Key_Return);
    // Return adds the same row again; the web list takes duplicates.
    if (!row.isEmpty())
        expected.append(row);
    QCOMPARE(Rows(w), expected);
    QVERIFY(dlg.isVisible());
}

void TestOptsDialog::webSelectApplyDelete()
{
    TestCatalogue c;
    TOptsDlg dlg(c.session());
    WebSearchTab *w = dlg.Web;
    dlg.AddWebItem("A", "a/%N");
    dlg.AddWebItem("B", "b/%N");
    dlg.AddWebItem("C", "c/%N");

    // Apply and Delete without a selected row do nothing.
    w->NameEdit->setText("X");
    w->URLEdit->setText("x/%N");
    w->ApplyBtn->click();
    w->WebDelBtn->click();
    QCOMPARE(Rows(w), (QStringList{"A=a/%N", "B=b/%N", "C=c/%N"}));

    // Selecting a row fills both edits from it.
    w->URLList->setCurrentItem(w->URLList->topLevelItem(1));
    QCOMPARE(w->NameEdit->text(), QStringLiteral("B"));
    QCOMPARE(w->URLEdit->text(), QStringLiteral("b/%N"));

    w->NameEdit->setText("B2");
    w->URLEdit->setText("b2/%D");
    w->ApplyBtn->click();
    QCOMPARE(Rows(w), (QStringList{"A=a/%N", "B2=b2/%D", "C=c/%N"}));
    w->URLEdit->clear();
    w->ApplyBtn->click(); // a search without template is refused
    QCOMPARE(Rows(w), (QStringList{"A=a/%N", "B2=b2/%D", "C=c/%N"}));
    // Applying "-" turns the row into a separator and drops its template.
    w->NameEdit->setText("-");
    w->ApplyBtn->click();
    QCOMPARE(Rows(w), (QStringList{"A=a/%N", "-=", "C=c/%N"}));

    // Deletes the row still selected, B's former place.
    w->WebDelBtn->click();
    QCOMPARE(Rows(w), (QStringList{"A=a/%N", "C=c/%N"}));
}

void TestOptsDialog::webMove_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("order");
    QTest::addColumn<int>("selectedAfter");
    // The selection follows the moved row.
    QTest::newRow("up from the middle") << 1 << true << "BAC" << 0;
    QTest::newRow("down from the middle") << 1 << false << "ACB" << 2;
    QTest::newRow("up on the first") << 0 << true << "ABC" << 0;
    QTest::newRow("down on the last") << 2 << false << "ABC" << 2;
    // With no row selected, nothing moves and nothing becomes selected.
    QTest::newRow("nothing selected") << -1 << true << "ABC" << -1;
}

void TestOptsDialog::webMove()
{
    QFETCH(int, row);
    QFETCH(bool, up);
    QFETCH(QString, order);
    QFETCH(int, selectedAfter);
    TestCatalogue c;
    TOptsDlg dlg(c.session());
    WebSearchTab *w = dlg.Web;
    for (const QString n : {"A", "B", "C"})
        dlg.AddWebItem(n, n.toLower() + "/%N");
    // A row of -1 leaves no current item.
    if (row >= 0)
        w->URLList->setCurrentItem(w->URLList->topLevelItem(row));
    (up ? w->UpBtn : w->DownBtn)->click();
    QString names;
    for (int i = 0; i < w->rowCount(); ++i) {
        names += w->rowName(i);
        // Each template must have moved with its own name.
        QCOMPARE(w->rowUrl(i), w->rowName(i).toLower() + "/%N");
    }
    QCOMPARE(names, order);
    const auto selected = w->URLList->selectedItems();
    QCOMPARE(selected.isEmpty() ? -1 : w->URLList->indexOfTopLevelItem(selected.first()),
             selectedAfter);
}

void TestOptsDialog::okCopiesRowsAndRebuildsMenu()
{
    TestCatalogue c;
    // One row is a separator with an empty template.
    QStringList names{"Finder", "-", "Shop"};
    QStringList urls{"f/%N", "", "s/%N|t/%D"};
    QMenu menu;
    // Starts at 2 so the check below shows BuildWebSearchMenu's result was stored.
    int curWebMode = 2;
    QStringList namesWhenBuilt;
    auto buildWebMenu = [&] {
        // Copies the names as they are when the menu is built, to show the rebuild came after the
        // lists were updated.
        namesWhenBuilt = names;
        curWebMode = BuildWebSearchMenu(menu, names, true, [](int) {});
    };
    WhenShown<TOptsDlg>([](TOptsDlg *dlg) {
        QCOMPARE(Rows(dlg->Web), (QStringList{"Finder=f/%N", "-=", "Shop=s/%N|t/%D"}));
        // Shop, row 2, moves above the separator; then a fourth row is added and OK is pressed.
        dlg->Web->URLList->setCurrentItem(dlg->Web->URLList->topLevelItem(2));
        dlg->Web->UpBtn->click();
        dlg->Web->NameEdit->setText("Auction");
        dlg->Web->URLEdit->setText("a/%n%u");
        dlg->Web->WebAddBtn->click();
        dlg->OKBtn->click();
    });
    // OK makes OptsActExecute return true, after it has rewritten names and urls and called
    // buildWebMenu.
    QVERIFY(OptsActExecute(nullptr, c.session(), names, urls, buildWebMenu));
    QCOMPARE(names, (QStringList{"Finder", "Shop", "-", "Auction"}));
    QCOMPARE(urls, (QStringList{"f/%N", "s/%N|t/%D", "", "a/%n%u"}));
    QCOMPARE(namesWhenBuilt, names);
    QCOMPARE(curWebMode, 0);
    // One action per row, the separator included, with the first action checked.
    QCOMPARE(menu.actions().size(), 4);
    QVERIFY(menu.actions()[0]->isChecked());
    QVERIFY(menu.actions()[2]->isSeparator());
}

QTEST_MAIN(TestOptsDialog)
#include "tst_optsdialog.moc"
