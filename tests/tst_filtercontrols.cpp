// The find box with its search timer, the field buttons and menus, and the Filters groups, driving
// refills of a real catalogue.

#include "tst_controls_fixture.h"

#include "CatalogueField.h"
#include "FilterControls.h"

#include <QActionGroup>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

namespace {

// Builds a checkable, exclusive group of menu items, as the Filters groups are built, with each
// item's tag in its data. The item tagged 0 starts checked. A separator closes the group so that
// the next group follows it in the same menu.
QActionGroup *filterGroup(QMenu *menu, std::initializer_list<std::pair<const char *, int>> items)
{
    auto *group = new QActionGroup(menu);
    for (const auto &[caption, tag] : items) {
        QAction *item = menu->addAction(QString::fromLatin1(caption));
        item->setCheckable(true);
        item->setData(tag);
        item->setChecked(tag == 0);
        group->addAction(item);
    }
    menu->addSeparator();
    return group;
}

// Finds a menu item by its data tag, skipping separators, whose empty data would read as 0;
// returns null when no item matches.
QAction *itemTagged(QMenu *menu, int tag)
{
    for (QAction *item : menu->actions()) {
        if (!item->isSeparator() && item->data().toInt() == tag)
            return item;
    }
    return nullptr;
}

// The same search within one action group, needed because the tags 0, 1 and 2 repeat across the
// groups of the Filters menu.
QAction *itemTagged(QActionGroup *group, int tag)
{
    for (QAction *item : group->actions()) {
        if (item->data().toInt() == tag)
            return item;
    }
    return nullptr;
}

} // namespace

class FilterControlsTest : public QObject {
    Q_OBJECT

private slots:
    void typingRefillsOnceAfterTheLastKey();
    void enterRefillsAtOnce();
    void changeWithoutKeyKeepsTheRunningTimer();
    void searchFieldChoice();
    void sortNameThreeTimes();
    void groupChoice();
    void filterGroupsRefillOncePerChange_data();
    void filterGroupsRefillOncePerChange();
    void menusAndButtons();

private:
    // The filter panel and the Filters menu as the main window builds them, over a catalogue of
    // five records.
    struct Panel {
        CatalogueView view;
        QWidget window;
        QComboBox *find = new QComboBox(&window);
        QToolButton *fieldBtn = new QToolButton(&window);
        QToolButton *sortBtn = new QToolButton(&window);
        QToolButton *groupBtn = new QToolButton(&window);
        QMenu *fieldMenu = new QMenu(&window);
        QMenu *sortMenu = new QMenu(&window);
        QMenu *groupMenu = new QMenu(&window);
        QMenu *filters = new QMenu(&window);
        // The tags are the mode values written to choices: for ownership, Owned is 2 and Not owned
        // is 1, while for bookmarks, Bookmarked is 1 and Not bookmarked is 2.
        QActionGroup *owned = filterGroup(filters, {{"All", 0}, {"Owned", 2}, {"Not owned", 1}});
        QActionGroup *tasted = filterGroup(filters, {{"All", 0}, {"Tasted", 2}, {"Not tasted", 1}});
        QActionGroup *booked =
            filterGroup(filters, {{"All", 0}, {"Bookmarked", 1}, {"Not bookmarked", 2}});
        ViewChoices choices;
        // Counts calls of the refill callback passed to FilterControls, so that refills the tests
        // make directly on the view are not counted.
        int refills = 0;
        // Created in the constructor, after the widgets are laid out; its refill callback captures
        // this, so it lives and dies with the panel.
        std::unique_ptr<FilterControls> controls;

        Panel()
        {
            // Glenfiddich 12 and Bruichladdich are aged 12; Glen Moray and Caol Ila 12 have
            // tasting dates; Glen Moray and Bruichladdich are wishes, which the filter rows count
            // as not owned; only Ardbeg is bookmarked.
            view.add({.name = QStringLiteral("Glenfiddich 12"),
                      .distillery = QStringLiteral("Glenfiddich"),
                      .age = 12});
            view.add({.name = QStringLiteral("Glen Moray"),
                      .distillery = QStringLiteral("Glen Moray"),
                      .rating = 70,
                      .wish = true,
                      .datetasted = QStringLiteral("2024-05-05")});
            view.add({.name = QStringLiteral("Ardbeg Uigeadail"),
                      .distillery = QStringLiteral("Ardbeg"),
                      .bookmark = true});
            view.add({.name = QStringLiteral("Bruichladdich"),
                      .distillery = QStringLiteral("Bruichladdich"),
                      .age = 12,
                      .wish = true});
            view.add({.name = QStringLiteral("Caol Ila 12"),
                      .distillery = QStringLiteral("Caol Ila"),
                      .rating = 82,
                      .datetasted = QStringLiteral("2024-06-01")});
            find->setEditable(true);
            // Fixed geometry and window position give menusAndButtons known places at which to
            // check where the menus open.
            find->setGeometry(41, 2, 100, 21);
            fieldBtn->setGeometry(147, 2, 100, 21);
            sortBtn->setGeometry(294, 2, 100, 21);
            groupBtn->setGeometry(450, 2, 100, 21);
            window.resize(560, 25);
            window.move(30, 40);
            controls = std::make_unique<FilterControls>(
                FilterPanel{find, fieldBtn, sortBtn, groupBtn, fieldMenu, sortMenu, groupMenu,
                            owned, tasted, booked},
                choices, [this] {
                    ++refills;
                    view.refill(choices);
                });
            // Menus and button captions are set up first; the first fill is made directly on the
            // view, so refills starts at 0.
            controls->BuildFieldMenus();
            controls->UpdateFieldButtons();
            view.refill(choices);
            window.show();
        }
        QLineEdit *edit() const { return find->lineEdit(); }
        // Names of the top-level rows in model order, used to check both filtering and sorting.
        QStringList names() const
        {
            QStringList list;
            for (int row = 0; row < view.model.rowCount(); ++row)
                list << view.model.nodeData(view.model.index(row, 0)).name;
            return list;
        }
        // The search delay as the controls set it; tests read it before they lengthen the timer.
        int interval() const { return controls->SearchTimer.interval(); }
    };
};

void FilterControlsTest::typingRefillsOnceAfterTheLastKey()
{
    Panel p;
    const int delay = p.interval();
    // A delay no busy machine outlasts between two keys, to the millisecond; each key must start
    // it from zero.
    p.controls->SearchTimer.setTimerType(Qt::PreciseTimer);
    p.controls->SearchTimer.setInterval(60'000);
    for (QChar c : QStringLiteral("glen")) {
        // Starts above the interval, so the check after the first key passes while no timer was
        // running before it.
        int before = 60'000 + 1;
        if (p.controls->SearchTimer.isActive()) {
            // Waits until at least 50 ms have passed, so a restart from zero shows as a rise: for
            // example, 59 940 ms left before a key must become more than that after it.
            QTRY_VERIFY_WITH_TIMEOUT(p.controls->SearchTimer.remainingTime() < 59'950, 5000);
            before = p.controls->SearchTimer.remainingTime();
        }
        QTest::keyClick(p.edit(), c.toLatin1());
        QVERIFY(p.controls->SearchTimer.isActive());
        QVERIFY(p.controls->SearchTimer.remainingTime() > before || before > 60'000);
    }
    // No refill happens while keys keep arriving within the long delay.
    QCOMPARE(p.refills, 0);
    // The rest of the wait at the real delay (setting the interval starts it anew).
    QElapsedTimer sinceLastKey;
    p.controls->SearchTimer.setInterval(delay);
    sinceLastKey.start();
    QTRY_COMPARE_WITH_TIMEOUT(p.refills, 1, 5 * delay);
    // Allows the timer to fire up to a tenth early, e.g. at least 270 ms after the last key for a
    // 300 ms delay.
    QVERIFY(sinceLastKey.elapsed() >= delay * 9 / 10);
    QVERIFY(!p.controls->SearchTimer.isActive()); // nothing more to come
    QCOMPARE(p.refills, 1);
    QCOMPARE(p.controls->SearchText(), QStringLiteral("glen"));
    // Only the names containing "glen" remain, in ascending name order.
    QCOMPARE(p.names(),
             (QStringList{QStringLiteral("Glen Moray"), QStringLiteral("Glenfiddich 12")}));
}

void FilterControlsTest::enterRefillsAtOnce()
{
    Panel p;
    // This search is applied directly and is not counted, so only Return on the empty box can
    // bring back all five rows.
    p.view.refill(ViewChoices{.findText = QStringLiteral("ardbeg")});
    QCOMPARE(p.view.model.rowCount(), 1);
    QTest::keyClick(p.edit(), Qt::Key_Return);
    QCOMPARE(p.refills, 1);
    QVERIFY(!p.controls->SearchTimer.isActive());
    QCOMPARE(p.view.model.rowCount(), 5); // an empty box searches nothing out

    // Return and Enter both refill at once and stop the timer that the typed keys started; the
    // wait of one and a half delays shows that this timer does not refill a second time.
    QTest::keyClicks(p.edit(), QStringLiteral("caol"));
    QTest::keyClick(p.edit(), Qt::Key_Enter);
    QCOMPARE(p.refills, 2);
    QCOMPARE(p.names(), QStringList{QStringLiteral("Caol Ila 12")});
    QTest::qWait(p.interval() * 3 / 2);
    QCOMPARE(p.refills, 2);
}

void FilterControlsTest::changeWithoutKeyKeepsTheRunningTimer()
{
    Panel p;
    const int delay = p.interval();
    // A delay no busy machine outlasts, so the timer is surely still running at the paste.
    p.controls->SearchTimer.setTimerType(Qt::PreciseTimer);
    p.controls->SearchTimer.setInterval(60'000);
    QTest::keyClick(p.edit(), 'b');
    QTRY_VERIFY_WITH_TIMEOUT(p.controls->SearchTimer.remainingTime() < 59'900, 5000);
    const int remaining = p.controls->SearchTimer.remainingTime();
    p.edit()->insert(QStringLiteral("ruich")); // a paste: no key press
    // Still counting from the key press, not from the paste.
    QVERIFY(p.controls->SearchTimer.isActive());
    // The remaining time can only have shrunk since the key press, which shows that the paste did
    // not restart the timer.
    QVERIFY(p.controls->SearchTimer.remainingTime() <= remaining);
    QCOMPARE(p.refills, 0);
    p.controls->SearchTimer.setInterval(delay);
    QTRY_COMPARE_WITH_TIMEOUT(p.refills, 1, 5 * delay);
    // The refill uses the whole text, "bruich", built from the key and the paste.
    QCOMPARE(p.names(), QStringList{QStringLiteral("Bruichladdich")});

    // Delete is no character key either.
    p.edit()->setCursorPosition(0);
    QTest::keyClick(p.edit(), Qt::Key_Delete);
    QVERIFY(p.controls->SearchTimer.isActive());
    // Delete at the start removes the "b", leaving "ruich", and the change is searched after the
    // usual delay.
    QCOMPARE(p.controls->SearchText(), QStringLiteral("ruich"));
    QTRY_COMPARE_WITH_TIMEOUT(p.refills, 2, 5 * p.interval());
}

void FilterControlsTest::searchFieldChoice()
{
    Panel p;
    // Setting the edit text without any key still refills after the delay; searching Name for "12"
    // leaves the two names containing it.
    p.find->setEditText(QStringLiteral("12"));
    QTRY_COMPARE_WITH_TIMEOUT(p.refills, 1, 5 * p.interval());
    QCOMPARE(p.names(),
             (QStringList{QStringLiteral("Caol Ila 12"), QStringLiteral("Glenfiddich 12")}));

    // Choosing the search field that is already chosen neither starts the timer nor refills.
    itemTagged(p.fieldMenu, 0)->trigger(); // Name again
    QVERIFY(!p.controls->SearchTimer.isActive());
    QTest::qWait(p.interval() * 3 / 2);
    QCOMPARE(p.refills, 1);

    QAction *age = itemTagged(p.fieldMenu, 1);
    QElapsedTimer clock;
    clock.start();
    // A new search field starts the search timer instead of refilling at once; with Age, "12"
    // matches the two records aged 12.
    age->trigger();
    QCOMPARE(p.choices.SearchField, 1);
    QCOMPARE(p.fieldBtn->text(), QStringLiteral("Age"));
    QVERIFY(age->isChecked());
    QCOMPARE(p.refills, 1); // the search timer refills
    QTRY_COMPARE_WITH_TIMEOUT(p.refills, 2, 5 * p.interval());
    QVERIFY(clock.elapsed() >= p.interval() * 9 / 10);
    QCOMPARE(p.names(),
             (QStringList{QStringLiteral("Bruichladdich"), QStringLiteral("Glenfiddich 12")}));
}

void FilterControlsTest::sortNameThreeTimes()
{
    Panel p;
    const QStringList ascending{QStringLiteral("Ardbeg Uigeadail"), QStringLiteral("Bruichladdich"),
                                QStringLiteral("Caol Ila 12"), QStringLiteral("Glen Moray"),
                                QStringLiteral("Glenfiddich 12")};
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    QCOMPARE(p.names(), ascending);

    QAction *name = itemTagged(p.sortMenu, 0);
    // Choosing the current sort field, Name, flips the direction each time: descending, then
    // ascending, then descending, with one refill each.
    name->trigger();
    QCOMPARE(p.refills, 1);
    QVERIFY(p.choices.sortDescending);
    QCOMPARE(p.names(), descending);
    name->trigger();
    QCOMPARE(p.refills, 2);
    QCOMPARE(p.names(), ascending);
    name->trigger();
    QCOMPARE(p.names(), descending);

    // Another field keeps the direction.
    QAction *rating = itemTagged(p.sortMenu, 5);
    // Choosing another sort field keeps descending, so Caol Ila 12 (82) and Glen Moray (70) come
    // first; the other three have no rating, so only the first two are compared.
    rating->trigger();
    QCOMPARE(p.refills, 4);
    QVERIFY(p.choices.sortDescending);
    QVERIFY(rating->isChecked());
    QCOMPARE(p.sortBtn->text(), QStringLiteral("Rating"));
    QCOMPARE(p.names().mid(0, 2),
             (QStringList{QStringLiteral("Caol Ila 12"), QStringLiteral("Glen Moray")}));
}

void FilterControlsTest::groupChoice()
{
    Panel p;
    // Grouping by Distillery gives five top-level rows for five distilleries, and the first row is
    // a group node.
    itemTagged(p.groupMenu, 16)->trigger();
    QCOMPARE(p.refills, 1);
    QCOMPARE(p.groupBtn->text(), QStringLiteral("Distillery"));
    QCOMPARE(p.view.model.rowCount(), 5);
    QVERIFY(p.view.model.nodeData(p.view.model.index(0, 0)).isGroup());

    // Choosing the same group field again does not refill.
    itemTagged(p.groupMenu, 16)->trigger();
    QCOMPARE(p.refills, 1);

    // The item tagged -1 is None, which turns grouping off so that records are top-level rows
    // again.
    itemTagged(p.groupMenu, -1)->trigger();
    QCOMPARE(p.refills, 2);
    QCOMPARE(p.choices.GroupField, -1);
    QCOMPARE(p.groupBtn->text(), QStringLiteral("None"));
    QVERIFY(p.view.model.nodeData(p.view.model.index(0, 0)).isRecord());
}

void FilterControlsTest::filterGroupsRefillOncePerChange_data()
{
    QTest::addColumn<int>("group"); // 0 ownership, 1 tasting, 2 bookmarks
    QTest::addColumn<int>("tag");
    QTest::addColumn<QStringList>("names");
    // Not owned are the two wish records; tasted are the two with tasting dates.
    QTest::newRow("not owned") << 0 << 1 << QStringList{"Bruichladdich", "Glen Moray"};
    QTest::newRow("owned") << 0 << 2
                           << QStringList{"Ardbeg Uigeadail", "Caol Ila 12", "Glenfiddich 12"};
    QTest::newRow("tasted") << 1 << 2 << QStringList{"Caol Ila 12", "Glen Moray"};
    QTest::newRow("not tasted") << 1 << 1
                                << QStringList{"Ardbeg Uigeadail", "Bruichladdich",
                                               "Glenfiddich 12"};
    QTest::newRow("bookmarked") << 2 << 1 << QStringList{"Ardbeg Uigeadail"};
    QTest::newRow("not bookmarked")
        << 2 << 2 << QStringList{"Bruichladdich", "Caol Ila 12", "Glen Moray", "Glenfiddich 12"};
}

void FilterControlsTest::filterGroupsRefillOncePerChange()
{
    QFETCH(int, group);
    QFETCH(int, tag);
    QFETCH(QStringList, names);
    Panel p;
    // Both arrays are indexed by the group column, so each row checks one action group against the
    // choice field it writes.
    QActionGroup *groups[] = {p.owned, p.tasted, p.booked};
    int *modes[] = {&p.choices.wishMode, &p.choices.tasteMode, &p.choices.bookMode};

    QAction *item = itemTagged(groups[group], tag);
    item->trigger();
    QCOMPARE(p.refills, 1);
    QCOMPARE(*modes[group], tag);
    QVERIFY(item->isChecked());
    QCOMPARE(p.names(), names);
    // Triggering the checked item of an exclusive group leaves it checked and must not refill.
    item->trigger();
    QCOMPARE(p.refills, 1);

    QAction *all = itemTagged(groups[group], 0);
    all->trigger();
    QCOMPARE(p.refills, 2);
    QCOMPARE(*modes[group], 0);
    QCOMPARE(p.view.model.rowCount(), 5);
    all->trigger();
    QCOMPARE(p.refills, 2);
}

void FilterControlsTest::menusAndButtons()
{
    Panel p;
    // The window must be exposed before the buttons can pop their menus up at mapped screen
    // positions.
    QVERIFY(QTest::qWaitForWindowExposed(&p.window));
    // Choices set directly and then a rebuild: the build checks the items from the choices and the
    // buttons show their display names, without any refill.
    p.choices.SearchField = 16;
    p.choices.SortField = 22;
    p.choices.GroupField = 17;
    p.controls->BuildFieldMenus();
    p.controls->UpdateFieldButtons();
    QCOMPARE(p.fieldBtn->text(), QStringLiteral("Distillery"));
    QCOMPARE(p.sortBtn->text(), QStringLiteral("BFYB Rating"));
    QCOMPARE(p.groupBtn->text(), QStringLiteral("Category"));

    auto tagsOf = [](QMenu *menu) {
        QList<int> tags;
        for (QAction *item : menu->actions())
            tags << item->data().toInt();
        return tags;
    };
    auto checkedOf = [](QMenu *menu) {
        QList<int> tags;
        for (QAction *item : menu->actions()) {
            if (item->isChecked())
                tags << item->data().toInt();
        }
        return tags;
    };
    // Each menu holds exactly its list's field numbers in the same order; a separator would show
    // up here as an extra tag 0.
    QCOMPARE(tagsOf(p.fieldMenu), QList<int>(SearchFields.begin(), SearchFields.end()));
    QCOMPARE(tagsOf(p.sortMenu), QList<int>(SortFields.begin(), SortFields.end()));
    QCOMPARE(tagsOf(p.groupMenu), QList<int>(GroupFields.begin(), GroupFields.end()));
    QCOMPARE(checkedOf(p.fieldMenu), QList<int>{16});
    QCOMPARE(checkedOf(p.sortMenu), QList<int>{22});
    QCOMPARE(checkedOf(p.groupMenu), QList<int>{17});
    // The sort menu ends with the computed Price per Liter, and the group menu starts with None.
    QCOMPARE(p.sortMenu->actions().last()->text(), QStringLiteral("Price per Liter"));
    QCOMPARE(p.groupMenu->actions().first()->text(), QStringLiteral("None"));

    // The rebuilt menu refills once per choice, not once per build.
    itemTagged(p.groupMenu, 18)->trigger();
    // The choice itself refills once; building the menus above did not count.
    QCOMPARE(p.refills, 1);

    // Each button opens its menu at its top-right corner.
    const std::pair<QToolButton *, QMenu *> buttons[] = {
        {p.fieldBtn, p.fieldMenu}, {p.sortBtn, p.sortMenu}, {p.groupBtn, p.groupMenu}};
    // Each click must open the button's menu at the button's top-right corner, mapped to the
    // screen.
    for (auto [button, menu] : buttons) {
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(menu->isVisible());
        if (menu != p.fieldMenu) // the long menu may be moved to fit the screen
            QCOMPARE(menu->pos(), button->mapToGlobal(QPoint(button->width(), 0)));
        menu->hide();
    }
}

QTEST_MAIN(FilterControlsTest)
#include "tst_filtercontrols.moc"
