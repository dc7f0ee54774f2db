// Bookmarks, the rating keys, Delete and the double click on a real tree over a real catalogue.

#include "tst_controls_fixture.h"

#include "Bookmarks.h"
#include "TreeCommands.h"

#include <QItemSelectionModel>
#include <QTest>

namespace {

// Depth-first over the rows the model holds now, returning the first whose node name matches, or
// an invalid index; rows under a group count only once the model has them.
QModelIndex indexNamed(const CatalogueModel &model, const QString &name,
                       const QModelIndex &parent = {})
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (model.nodeData(index).name == name)
            return index;
        if (const QModelIndex inside = indexNamed(model, name, index); inside.isValid())
            return inside;
    }
    return {};
}

// Field 16 groups the tree by distillery: walksCrossGroups gets one top row for each of its three
// distilleries.
ViewChoices groupedByDistillery()
{
    ViewChoices choices;
    choices.GroupField = 16;
    return choices;
}

// wishMode 2 leaves records on the wish list out of the tree, as clearAllClears counts on to hide
// C.
ViewChoices ownedOnly()
{
    ViewChoices choices;
    choices.wishMode = 2;
    return choices;
}

} // namespace

class TreeCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void bookmarkInvertsEverySelectedRecord();
    void bookmarkLeavesGroupsAndEmptySelectionsAlone();
    void walks_data();
    void walks();
    void walksWithoutBookmarksChangeNothing();
    void walksCrossGroups();
    void clearAllClears();
    void ratingKeys();
    void ratingKeysOnAGroupExpandIt();
    void deleteKeyAndDoubleClick();
    void ratingBeyondTheColumnKeepsTheRow();

private:
    // A shown CatalogueView with TreeCommands bound to its session and tree; delete and edit
    // requests only bump the counters, so tests see how often each was asked for.
    struct Scene {
        CatalogueView view;
        int deletes = 0;
        int edits = 0;
        // Declared after view and the counters it refers to; the lambdas capture this, so each
        // Scene counts its own requests.
        edit::TreeCommands commands{view.catalogue.session(), view.tree, [this] { ++deletes; },
                                    [this] { ++edits; }};

        // Shown so key clicks, focus and visualRect act on a laid-out tree.
        Scene() { view.show(); }
        db::CatalogueSession &session() { return view.catalogue.session(); }
        QModelIndex at(const QString &name) const { return indexNamed(view.model, name); }
        // Reads the column from the database rather than the model, as text, so a set bookmark
        // reads -1 and a cleared one 0.
        QString stored(const QString &column, qint32 wid)
        {
            return view.scalar(QStringLiteral("SELECT \"%1\" FROM whisky WHERE \"wid\" = %2")
                                   .arg(column)
                                   .arg(wid));
        }
        // An empty name leaves no current row and no selection; otherwise the parent group is
        // expanded and the row becomes current and the only selected row.
        void focus(const QString &name)
        {
            QItemSelectionModel *selection = view.tree.selectionModel();
            if (name.isEmpty()) {
                selection->clearSelection();
                selection->clearCurrentIndex();
                return;
            }
            const QModelIndex index = at(name);
            QVERIFY(index.isValid());
            if (index.parent().isValid())
                view.tree.expand(index.parent());
            selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                  QItemSelectionModel::Rows);
        }
        QString current() const
        {
            const QModelIndex index = view.tree.currentIndex();
            // Empty when no row is current, matching the empty expected value in walks_data.
            return index.isValid() ? view.model.nodeData(index).name : QString();
        }
        QStringList selected() const
        {
            QStringList names;
            for (const QModelIndex &index : view.tree.selectionModel()->selectedRows())
                names << view.model.nodeData(index).name;
            return names;
        }
    };

    // Six records A..F, bookmarks on B and D.
    static void addLetters(Scene &s)
    {
        // B and D are the bookmarks every walks row starts from.
        for (const char *name : {"A", "B", "C", "D", "E", "F"})
            s.view.add(
                {.name = QString::fromLatin1(name), .bookmark = name[0] == 'B' || name[0] == 'D'});
    }
};

void TreeCommandsTest::bookmarkInvertsEverySelectedRecord()
{
    Scene s;
    // Only A starts bookmarked; D stays unselected as a control.
    const qint32 a = s.view.add({.name = QStringLiteral("A"), .bookmark = true});
    const qint32 b = s.view.add({.name = QStringLiteral("B")});
    const qint32 c = s.view.add({.name = QStringLiteral("C")});
    const qint32 d = s.view.add({.name = QStringLiteral("D")});
    s.view.refill();
    QItemSelectionModel *selection = s.view.tree.selectionModel();
    for (const char *name : {"A", "B", "C"})
        selection->select(s.at(QString::fromLatin1(name)),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);

    // Each selected record flips on its own: A is cleared while B and C are set, rather than all
    // taking one value.
    s.commands.BookActExecute();
    QCOMPARE(s.stored(QStringLiteral("bookmark"), a), QStringLiteral("0"));
    QCOMPARE(s.stored(QStringLiteral("bookmark"), b), QStringLiteral("-1"));
    QCOMPARE(s.stored(QStringLiteral("bookmark"), c), QStringLiteral("-1"));
    QCOMPARE(s.stored(QStringLiteral("bookmark"), d), QStringLiteral("0"));
    QVERIFY(!s.view.data(s.at(QStringLiteral("A"))).bookmark);
    QVERIFY(s.view.data(s.at(QStringLiteral("B"))).bookmark);
    QVERIFY(s.view.data(s.at(QStringLiteral("C"))).bookmark);
    QVERIFY(!s.view.data(s.at(QStringLiteral("D"))).bookmark);
    // A quick edit leaves its transaction open; the next refill commits it.
    QVERIFY(s.session().MainTransaction.isActive());
    // The changes survive the refill that commits them.
    s.view.refill();
    QVERIFY(!s.view.data(s.at(QStringLiteral("A"))).bookmark);
    QVERIFY(s.view.data(s.at(QStringLiteral("C"))).bookmark);
}

void TreeCommandsTest::bookmarkLeavesGroupsAndEmptySelectionsAlone()
{
    Scene s;
    const qint32 a =
        s.view.add({.name = QStringLiteral("A"), .distillery = QStringLiteral("Ardbeg")});
    s.view.refill();
    s.view.tree.selectionModel()->clearSelection();
    // With nothing selected the command stores nothing.
    s.commands.BookActExecute();
    QCOMPARE(s.stored(QStringLiteral("bookmark"), a), QStringLiteral("0"));

    s.view.refill(groupedByDistillery());
    // Row 0 is now the Ardbeg group, so only a group row is selected; its record's bookmark stays
    // 0 and the group row shows none.
    s.view.tree.selectionModel()->select(s.view.model.index(0, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    s.commands.BookActExecute();
    QCOMPARE(s.stored(QStringLiteral("bookmark"), a), QStringLiteral("0"));
    QVERIFY(!s.view.data(s.view.model.index(0, 0)).bookmark);
}

void TreeCommandsTest::walks_data()
{
    QTest::addColumn<QString>("focused"); // empty: no focused row
    QTest::addColumn<bool>("next");
    QTest::addColumn<QString>("expected");
    // With bookmarks on B and D, a walk past either end stops at the end bookmark: next from F
    // gives D, previous from A gives B, and from no row next starts at the first and previous at
    // the last.
    QTest::newRow("next from nowhere") << QString() << true << "B";
    QTest::newRow("next from a bookmark") << "B" << true << "D";
    QTest::newRow("next from a plain row") << "C" << true << "D";
    QTest::newRow("next from the last bookmark stays") << "D" << true << "D";
    QTest::newRow("next after the last bookmark: the last one") << "F" << true << "D";
    QTest::newRow("previous from nowhere: the last one") << QString() << false << "D";
    QTest::newRow("previous from a bookmark") << "D" << false << "B";
    QTest::newRow("previous from a plain row") << "E" << false << "D";
    QTest::newRow("previous from the first bookmark stays") << "B" << false << "B";
    QTest::newRow("previous before the first bookmark: the first one") << "A" << false << "B";
}

void TreeCommandsTest::walks()
{
    QFETCH(QString, focused);
    QFETCH(bool, next);
    QFETCH(QString, expected);
    Scene s;
    addLetters(s);
    s.view.refill();
    s.focus(focused);
    // Either command must move the current row and make it the only selection.
    if (next)
        s.commands.NextBookActExecute();
    else
        s.commands.PrevBookActExecute();
    QCOMPARE(s.current(), expected);
    QCOMPARE(s.selected(), QStringList{expected});
}

void TreeCommandsTest::walksWithoutBookmarksChangeNothing()
{
    Scene s;
    for (const char *name : {"A", "B", "C"})
        s.view.add({.name = QString::fromLatin1(name)});
    s.view.refill();
    s.focus(QStringLiteral("B"));
    // With no bookmark both walks leave the current row and selection as they were.
    s.commands.NextBookActExecute();
    s.commands.PrevBookActExecute();
    QCOMPARE(s.current(), QStringLiteral("B"));
    QCOMPARE(s.selected(), QStringList{QStringLiteral("B")});
}

void TreeCommandsTest::walksCrossGroups()
{
    Scene s;
    s.view.add(
        {.name = QStringLiteral("A1"), .distillery = QStringLiteral("Ardbeg"), .bookmark = true});
    s.view.add({.name = QStringLiteral("A2"), .distillery = QStringLiteral("Ardbeg")});
    s.view.add({.name = QStringLiteral("B1"), .distillery = QStringLiteral("Bowmore")});
    s.view.add(
        {.name = QStringLiteral("C1"), .distillery = QStringLiteral("Caol Ila"), .bookmark = true});
    s.view.add({.name = QStringLiteral("C2"), .distillery = QStringLiteral("Caol Ila")});
    s.view.refill(groupedByDistillery());
    // Three group rows, one per distillery.
    QCOMPARE(s.view.model.rowCount(), 3);

    s.commands.NextBookActExecute(); // from nowhere: the first group's records are loaded
    QCOMPARE(s.current(), QStringLiteral("A1"));
    QVERIFY(s.view.tree.isExpanded(s.view.model.index(0, 0)));

    s.commands.NextBookActExecute(); // over Bowmore into Caol Ila
    QCOMPARE(s.current(), QStringLiteral("C1"));
    QCOMPARE(s.selected(), QStringList{QStringLiteral("C1")});
    // The walk expands the group it lands in and leaves Bowmore, which has no bookmark, closed.
    QVERIFY(s.view.tree.isExpanded(s.view.model.index(2, 0)));
    QVERIFY(!s.view.tree.isExpanded(s.view.model.index(1, 0)));

    s.commands.NextBookActExecute(); // nothing after: the last bookmark of the tree
    QCOMPARE(s.current(), QStringLiteral("C1"));

    s.commands.PrevBookActExecute(); // back over Bowmore
    QCOMPARE(s.current(), QStringLiteral("A1"));
    QCOMPARE(s.selected(), QStringList{QStringLiteral("A1")});

    // From a focused group row the walk starts with that group's records.
    s.view.refill(groupedByDistillery());
    // Current is the Caol Ila group row, so the walk finds C1 rather than A1 from the first group.
    s.view.tree.setCurrentIndex(s.view.model.index(2, 0));
    s.commands.NextBookActExecute();
    QCOMPARE(s.current(), QStringLiteral("C1"));
}

void TreeCommandsTest::clearAllClears()
{
    Scene s;
    s.view.add({.name = QStringLiteral("A"), .bookmark = true});
    s.view.add({.name = QStringLiteral("B")});
    s.view.add({.name = QStringLiteral("C"), .bookmark = true, .wish = true});
    // C is the wish-list record that ownedOnly keeps out of the tree, yet ClearBookActExecute must
    // clear it too.
    s.view.refill(ownedOnly()); // C is not shown
    QVERIFY(s.view.data(s.at(QStringLiteral("A"))).bookmark);

    // Clears every record in the catalogue, not only shown ones, as the count over the whole table
    // and the later refill show.
    s.commands.ClearBookActExecute();
    QVERIFY(!s.view.data(s.at(QStringLiteral("A"))).bookmark);
    // Unlike a quick edit, this change is committed when made.
    QVERIFY(!s.session().MainTransaction.isActive()); // committed when made
    QCOMPARE(s.view.scalar(QStringLiteral("SELECT COUNT(*) FROM whisky WHERE \"bookmark\" <> 0")),
             QStringLiteral("0"));
    s.view.refill();
    for (const char *name : {"A", "B", "C"})
        QVERIFY(!s.view.data(s.at(QString::fromLatin1(name))).bookmark);
}

void TreeCommandsTest::ratingKeys()
{
    Scene s;
    const qint32 fresh = s.view.add({.name = QStringLiteral("Fresh")});
    const qint32 other = s.view.add({.name = QStringLiteral("Other")});
    s.view.refill();
    s.view.tree.setFocus();

    s.focus(QStringLiteral("Fresh"));
    // Only the keypad plus rates: 0 becomes 1 in the model and the stored row, in a transaction
    // left open.
    QTest::keyClick(&s.view.tree, Qt::Key_Plus, Qt::KeypadModifier);
    QCOMPARE(s.view.data(s.at(QStringLiteral("Fresh"))).rating, qint16(1));
    QCOMPARE(s.stored(QStringLiteral("rating"), fresh), QStringLiteral("1"));
    QVERIFY(s.session().MainTransaction.isActive());
    // The rating key does not reload the model row, so the date the database set is not seen yet.
    QVERIFY(!s.view.data(s.at(QStringLiteral("Fresh"))).datetasted.isValid());
    s.view.refill(); // the tasted-date trigger filled the date
    QCOMPARE(s.view.data(s.at(QStringLiteral("Fresh"))).datetasted, QDate::currentDate());

    s.focus(QStringLiteral("Other"));
    // Keypad minus lowers an unrated record from 0 to -1.
    QTest::keyClick(&s.view.tree, Qt::Key_Minus, Qt::KeypadModifier);
    QCOMPARE(s.stored(QStringLiteral("rating"), other), QStringLiteral("-1"));
    QCOMPARE(s.view.data(s.at(QStringLiteral("Other"))).rating, qint16(-1));
    // The plus and minus of the main keyboard are no rating keys.
    QTest::keyClick(&s.view.tree, Qt::Key_Plus);
    QTest::keyClick(&s.view.tree, Qt::Key_Minus);
    // The main-keyboard keys leave -1 untouched.
    QCOMPARE(s.stored(QStringLiteral("rating"), other), QStringLiteral("-1"));
}

void TreeCommandsTest::ratingKeysOnAGroupExpandIt()
{
    Scene s;
    s.view.add({.name = QStringLiteral("A1"), .distillery = QStringLiteral("Ardbeg"), .rating = 5});
    s.view.refill(groupedByDistillery());
    s.view.tree.setFocus();
    const QModelIndex group = s.view.model.index(0, 0);
    s.view.tree.setCurrentIndex(group);
    // On a group row keypad plus expands the group and minus closes it; the summed rating stays 5,
    // so neither key rates the record under it.
    QTest::keyClick(&s.view.tree, Qt::Key_Plus, Qt::KeypadModifier);
    QVERIFY(s.view.tree.isExpanded(group));
    QCOMPARE(s.view.model.rowCount(group), 1);
    QCOMPARE(s.view.scalar(QStringLiteral("SELECT SUM(\"rating\") FROM whisky")),
             QStringLiteral("5"));
    QTest::keyClick(&s.view.tree, Qt::Key_Minus, Qt::KeypadModifier);
    QVERIFY(!s.view.tree.isExpanded(group));
    QCOMPARE(s.view.scalar(QStringLiteral("SELECT SUM(\"rating\") FROM whisky")),
             QStringLiteral("5"));
}

void TreeCommandsTest::deleteKeyAndDoubleClick()
{
    Scene s;
    s.view.add({.name = QStringLiteral("A1"), .distillery = QStringLiteral("Ardbeg")});
    s.view.refill();
    s.view.tree.setFocus();
    s.focus(QString());
    // With no current row Delete asks for nothing.
    QTest::keyClick(&s.view.tree, Qt::Key_Delete);
    QCOMPARE(s.deletes, 0);
    s.focus(QStringLiteral("A1"));
    QTest::keyClick(&s.view.tree, Qt::Key_Delete);
    QCOMPARE(s.deletes, 1);

    QWidget *viewport = s.view.tree.viewport();
    const QPoint onRecord = s.view.tree.visualRect(s.at(QStringLiteral("A1"))).center();
    // A click comes before the double click, as a user's would; the double click on a record asks
    // for exactly one edit.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, onRecord);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, onRecord);
    QCOMPARE(s.edits, 1);

    // On a group row the double click opens and closes it, once each time.
    s.view.refill(groupedByDistillery());
    const QModelIndex group = s.view.model.index(0, 0);
    const QPoint onGroup = s.view.tree.visualRect(group).center();
    // On a group the double click toggles it open, loading its one record, and then closed, never
    // asking for an edit.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, onGroup);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, onGroup);
    QVERIFY(s.view.tree.isExpanded(group));
    QCOMPARE(s.view.model.rowCount(group), 1);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, onGroup);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, onGroup);
    QVERIFY(!s.view.tree.isExpanded(group));
    QCOMPARE(s.edits, 1);
}

void TreeCommandsTest::ratingBeyondTheColumnKeepsTheRow()
{
    Scene s;
    // 32767 is the largest qint16, so +1 cannot be stored.
    const qint32 top = s.view.add({.name = QStringLiteral("Top"), .rating = 32767});
    s.view.refill();
    const QModelIndex index = s.at(QStringLiteral("Top"));
    // ChangeRating throws DbError, and both the model row and the stored rating stay at 32767.
    QVERIFY_THROWS_EXCEPTION(db::DbError, edit::ChangeRating(s.session(), s.view.tree, index, +1));
    QCOMPARE(s.view.data(index).rating, qint16(32767));
    QCOMPARE(s.stored(QStringLiteral("rating"), top), QStringLiteral("32767"));
}

QTEST_MAIN(TreeCommandsTest)
#include "tst_treecommands.moc"
