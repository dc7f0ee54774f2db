/*
 * Drives the quick edits of one record against a fresh test catalogue through a RecordTestHost:
 * the tasted date typed into an input box and the wish flag toggled on the selection. Each test
 * checks both the stored columns and the host's nodes. Modal boxes are answered in advance with
 * whenModal, so a helper that arms a reply must run before the edit that opens the box. Dates are
 * typed in the German form set once in initTestCase, while stored dates are compared through
 * db::formatUserDate. The failure cases check that the view never shows a value the catalogue does
 * not hold.
 */
#include "TestCatalogue.h"
#include "tst_recordhost.h"

#include "QuickEdits.h"

#include "DbError.h"
#include "UserLocale.h"

#include <QInputDialog>
#include <QLocale>
#include <QMessageBox>
#include <QTest>

namespace {

// Answers the next input box with `text`, or cancels it when text is null.
void answerInputBox(const QString &text, QString *shownCaption = nullptr,
                    QString *shownText = nullptr)
{
    // The reply is armed before the box exists, so the text and the out-pointers are captured by
    // value. The strings they point to must outlive the edit that opens the box.
    whenModal<QInputDialog>([=](QInputDialog *box) {
        if (shownCaption)
            *shownCaption = box->windowTitle() + u'|' + box->labelText();
        if (shownText)
            *shownText = box->textValue();
        // A null QString means cancel. An empty but non-null one is accepted and so clears the
        // date, which the "clear" row relies on.
        if (text.isNull()) {
            box->reject();
            return;
        }
        box->setTextValue(text);
        box->accept();
    });
}

// Returns the column as the catalogue's scalar text. tasteDate compares it with db::formatUserDate
// output, or with an empty string where no date is stored.
QString storedDate(TestCatalogue &c, qint32 wid)
{
    return c.scalar(QStringLiteral(R"(SELECT "datetasted" FROM whisky WHERE "wid" = %1)").arg(wid));
}

// Any visible message box counts, so a date refusal reported to the user fails tasteDate even when
// the stored value is right.
bool messageBoxShown()
{
    const QWidgetList widgets = QApplication::topLevelWidgets();
    return std::any_of(widgets.begin(), widgets.end(),
                       [](QWidget *w) { return qobject_cast<QMessageBox *>(w) && w->isVisible(); });
}

} // namespace

class TestQuickEdits : public QObject {
    Q_OBJECT
private slots:
    // The German locale makes dd.MM.yyyy the user's date form for every row of tasteDate.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void tasteDate_data();
    void tasteDate();
    void tasteDateRejectionKeepsCommittedWish();
    void wishTogglesSelectedRecords();
    void wishCheckFollowsFocus();
    void wishRefusedChangesNoRow();
};

// stored is what the catalogue must hold and shown is the node's date afterwards. They differ only
// in the row typed in yyyy-MM-dd form: that value is stored, yet the node keeps showing the old
// date. Rows that cancel, or whose answer is not a valid date, must change neither value.
void TestQuickEdits::tasteDate_data()
{
    QTest::addColumn<QDate>("before");
    QTest::addColumn<QString>("answer"); // null: cancel
    QTest::addColumn<QDate>("stored");
    QTest::addColumn<QDate>("shown"); // the node's date afterwards
    const QDate none;
    const QDate old(2010, 1, 2);
    const QDate christmas(2012, 12, 24);
    QTest::newRow("set") << none << "24.12.2012" << christmas << christmas;
    QTest::newRow("change") << old << "24.12.2012" << christmas << christmas;
    QTest::newRow("engine's own form, not the user's") << old << "2012-12-24" << christmas << old;
    QTest::newRow("clear") << old << "" << none << none;
    QTest::newRow("cancel without date") << none << QString() << none << none;
    QTest::newRow("unchanged") << old << "02.01.2010" << old << old;
    QTest::newRow("cancel with date") << old << QString() << old << old;
    QTest::newRow("impossible day") << old << "31.02.2012" << old << old;
    QTest::newRow("letters") << old << "soon" << old << old;
    // The answer is text with quote marks and a statement; it must be refused as a date and leave
    // the statement intact. The row count checked at the end shows both rows still exist.
    QTest::newRow("apostrophe") << old << "'); DELETE FROM whisky; --" << old << old;
}

void TestQuickEdits::tasteDate()
{
    QFETCH(QDate, before);
    QFETCH(QString, answer);
    QFETCH(QDate, stored);
    QFETCH(QDate, shown);
    TestCatalogue c;
    c.exec(QStringLiteral(R"(INSERT INTO whisky ("wid", "name") VALUES(1, 'Other'))"));
    // The ''yyyy-MM-dd'' pattern wraps the date in quote marks, giving a SQL literal such as
    // '2010-01-02'. When before is invalid, NULL is written instead.
    c.exec(QStringLiteral(
               R"(INSERT INTO whisky ("wid", "name", "datetasted") VALUES(2, 'Tasted', %1))")
               .arg(before.isValid() ? before.toString(QStringLiteral("''yyyy-MM-dd''"))
                                     : QStringLiteral("NULL")));
    RecordTestHost host(c.session());
    // Record 1 exists but is not selected, so the edit must touch only record 2.
    host.select({2}, 2);
    QString caption, initial;
    answerInputBox(answer, &caption, &initial);
    edit::TasteDateActExecute(host);
    QCOMPARE(caption, QStringLiteral("Change date tasted|New date:"));
    // The box opens with the current date in the user's form, for example 02.01.2010 for the old
    // date. It opens empty when no date is stored.
    QCOMPARE(initial, before.isValid() ? before.toString(QStringLiteral("dd.MM.yyyy")) : QString());
    QVERIFY(!messageBoxShown());
    QCOMPARE(host.record(2)->datetasted, shown);
    QCOMPARE(storedDate(c, 2), stored.isValid() ? db::formatUserDate(stored) : QString());
    // Two rows remain in every case, the apostrophe row included.
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM whisky")), QStringLiteral("2"));
}

// A wish toggled before a refused date entry is already committed, so the refusal cannot take it
// back.
void TestQuickEdits::tasteDateRejectionKeepsCommittedWish()
{
    TestCatalogue c;
    c.exec(QStringLiteral(R"(INSERT INTO whisky ("wid", "name") VALUES(1, 'One'))"));
    RecordTestHost host(c.session());
    host.select({1}, 1);
    edit::WishActExecute(host); // committed when made
    answerInputBox(QStringLiteral("not a date"));
    edit::TasteDateActExecute(host);
    // Flags are stored as -1 for set and 0 for clear.
    QCOMPARE(c.scalar(QStringLiteral(R"(SELECT "wish" FROM whisky)")), QStringLiteral("-1"));
    QVERIFY(host.record(1)->wish);
    edit::WishActExecute(host);
    // The rollback undoes nothing here because the second toggle was committed as well, so the
    // flag reads 0.
    c.session().MainTransaction.rollback();
    QCOMPARE(c.scalar(QStringLiteral(R"(SELECT "wish" FROM whisky)")), QStringLiteral("0"));
}

void TestQuickEdits::wishTogglesSelectedRecords()
{
    TestCatalogue c;
    // Odd wids start at 0 and even ones at -1. A toggle must therefore flip each record on its
    // own, rather than set them all to one value.
    const std::vector<qint32> wids{1, 2, 3, 4, 5};
    for (qint32 wid : wids)
        c.exec(QStringLiteral(R"(INSERT INTO whisky ("wid", "name", "wish") VALUES(%1, 'W%1', %2))")
                   .arg(wid)
                   .arg(wid % 2 ? 0 : -1));
    c.exec(QStringLiteral(R"(INSERT INTO whisky ("wid", "name") VALUES(6, 'Not selected'))"));
    RecordTestHost host(c.session());
    // Record 3 is focused and so decides host.wishChecked. Record 6 is not selected and must keep
    // 0.
    host.select(wids, 3);
    // Commits first so that the reads see what the edit left. It then lists wids 1 to 6 in order,
    // for example "0 -1 0 -1 0 0".
    const auto storedFlags = [&c] {
        c.session().MainTransaction.commit();
        QStringList flags;
        for (qint32 wid = 1; wid <= 6; ++wid)
            flags << c.scalar(
                QStringLiteral(R"(SELECT "wish" FROM whisky WHERE "wid" = %1)").arg(wid));
        return flags.join(u' ');
    };
    QCOMPARE(storedFlags(), QStringLiteral("0 -1 0 -1 0 0"));

    edit::WishActExecute(host);
    QCOMPARE(storedFlags(), QStringLiteral("-1 0 -1 0 -1 0"));
    for (qint32 wid : wids)
        QCOMPARE(host.record(wid)->wish, wid % 2 == 1);
    // Every toggled record is repainted, in selection order.
    QCOMPARE(host.repainted, wids);
    QVERIFY(host.wishChecked); // record 3 is wished for now

    edit::WishActExecute(host);
    QCOMPARE(storedFlags(), QStringLiteral("0 -1 0 -1 0 0"));
    for (qint32 wid : wids)
        QCOMPARE(host.record(wid)->wish, wid % 2 == 0);
    QVERIFY(!host.wishChecked);

    // Selected group rows are left alone.
    ViewChoices grouped;
    // With grouping on this field every top row is a group row. Selecting all of them leaves the
    // toggle no record, so nothing is repainted or stored.
    grouped.GroupField = 16;
    host.model.setViewChoices(grouped);
    host.refreshCatalogue();
    host.selected = host.rows;
    host.focused = host.rows.front();
    host.repainted.clear();
    edit::WishActExecute(host);
    QVERIFY(host.repainted.empty());
    QCOMPARE(storedFlags(), QStringLiteral("0 -1 0 -1 0 0"));
}

void TestQuickEdits::wishCheckFollowsFocus()
{
    TestCatalogue c;
    c.exec(QStringLiteral(R"(INSERT INTO whisky ("wid", "name", "wish") VALUES(1, 'Wished', -1))"));
    c.exec(QStringLiteral(R"(INSERT INTO whisky ("wid", "name", "wish") VALUES(2, 'Owned', 0))"));
    RecordTestHost host(c.session());
    // Moving the focus 1, 2, 1 checks that the mark is recomputed on each call and not kept from
    // the call before.
    for (qint32 wid : {1, 2, 1}) {
        host.select({wid}, wid);
        edit::UpdateWishCheck(host);
        QCOMPARE(host.wishChecked, wid == 1);
    }
    host.wishChecked = true;
    host.focused = nullptr;
    edit::UpdateWishCheck(host); // no focused node: left as it was
    QVERIFY(host.wishChecked);
}

void TestQuickEdits::wishRefusedChangesNoRow()
{
    TestCatalogue c;
    for (qint32 wid : {1, 2, 3})
        c.exec(QStringLiteral(R"(INSERT INTO whisky ("wid", "name") VALUES(%1, 'W%1'))").arg(wid));
    // Only updates of record 3 are refused. Records 1 and 2 would therefore be written if the
    // toggle did not treat the selection as one unit.
    c.exec(QStringLiteral("CREATE EXCEPTION no_wish 'wish refused'"));
    c.exec(QStringLiteral(
        R"(CREATE TRIGGER refuse_wish FOR WHISKY BEFORE UPDATE AS BEGIN IF (NEW."wid" = 3) THEN EXCEPTION no_wish; END)"));
    RecordTestHost host(c.session());
    host.select({1, 2, 3}, 1);
    // WishActExecute lets the DbError escape to its caller.
    QVERIFY_THROWS_EXCEPTION(db::DbError, edit::WishActExecute(host));
    // Nothing stored, so no row shows a flag the catalogue does not hold.
    QVERIFY(host.repainted.empty());
    for (qint32 wid : {1, 2, 3})
        QVERIFY(!host.record(wid)->wish);
    QVERIFY(!host.wishChecked);
    // No stored row holds a non-zero flag, so the updates for records 1 and 2 were undone too.
    QCOMPARE(c.scalar(QStringLiteral(R"(SELECT COUNT(*) FROM whisky WHERE "wish" <> 0)")),
             QStringLiteral("0"));
}

QTEST_MAIN(TestQuickEdits)
#include "tst_quickedits.moc"
