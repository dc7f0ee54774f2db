/*
 * Tests the optional bottle-state table of a catalogue and the logic around it: reads neither
 * create the table nor change the file, the first store creates it, deleting a record drops its
 * state, and the plain schema still works beside it. The tests also cover the field checks, the
 * quick open/pour/finish edits and the "drink soon" filter condition built into the catalogue
 * query. Each test builds a temporary catalogue through TestCatalogue and adds records with plain
 * SQL. States are written through `store`, which commits the main transaction; later reads use the
 * session's read transaction.
 */
#include "TestCatalogue.h"

#include "BottleState.h"
#include "Catalogue.h"
#include "CatalogueModel.h"
#include "CatalogueNode.h"
#include "DbError.h"
#include "Engine.h"
#include "FieldTable.h"
#include "QueryBuilder.h"

#include <QFile>
#include <QSet>
#include <optional>
#include <QTest>
#include <ibase.h>

using db::BottleStage;
using db::BottleState;

namespace {

QByteArray fileBytes(const QString &path)
{
    // Reads the whole file at once; qFatal stops the run when it cannot be read, because no
    // comparison makes sense without the bytes.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

constexpr int PageSize = 4096; // of every catalogue made
constexpr int HeaderPage = 1;  // page types, the first byte of each page
constexpr int TransactionPage = 3;

// Compares both files one whole page at a time, only up to the shorter length, and collects the
// type byte of each changed page as it is after the change. For example, a 3-page file against a
// 4-page file compares pages 0 to 2 only.
QSet<int> changedPageTypes(const QByteArray &before, const QByteArray &after)
{
    QSet<int> types;
    for (qsizetype page = 0; page + PageSize <= std::min(before.size(), after.size());
         page += PageSize) {
        if (QByteArrayView(before).sliced(page, PageSize) !=
            QByteArrayView(after).sliced(page, PageSize))
            types.insert(quint8(after[page]));
    }
    return types;
}

// Lets the engine clear away what making the catalogue left behind (record versions of
// metadata it replaced) now, in an attachment of its own, where its garbage collector would
// otherwise do it at some later moment, perhaps during the reads under test.
void sweep(const QString &path)
{
    using namespace Firebird;
    db::engine::call([&] {
        db::engine::Status status;
        db::engine::Disposed<IXpbBuilder> dpb(
            db::engine::util()->getXpbBuilder(status.get(), IXpbBuilder::DPB, nullptr, 0));
        dpb->insertString(status.get(), isc_dpb_user_name, "SYSDBA");
        // The sweep is asked for in the attachment parameters, so attaching and detaching at once
        // is enough to run it before the file is read.
        dpb->insertInt(status.get(), isc_dpb_sweep, isc_dpb_records);
        IProvider *provider = db::engine::master()->getDispatcher();
        IAttachment *attachment = provider->attachDatabase(
            status.get(), QFile::encodeName(path).constData(), dpb->getBufferLength(status.get()),
            dpb->getBuffer(status.get()));
        attachment->detach(status.get());
        // The dispatcher obtained above is released once the attachment is gone.
        provider->release();
    });
}

bool tableExists(TestCatalogue &c)
{
    // A catalogue holds the table only if the system table lists it; an empty scalar means no such
    // row.
    return !c.scalar(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = "
                                    "'BOTTLE_STATE'"))
                .isEmpty();
}

void addRecord(TestCatalogue &c, int wid, const char *name)
{
    c.exec(QStringLiteral(R"(INSERT INTO whisky ("wid", "name") VALUES(%1, '%2'))")
               .arg(wid)
               .arg(QLatin1String(name)));
}

void store(db::CatalogueSession &s, qint32 wid, const BottleState &state)
{
    // The table is made on demand inside the same transaction as the write, so one commit stores
    // both the table and the row.
    s.Bottles.ensure(s.MainTransaction);
    db::WriteBottleState(s.MainQuery, wid, state);
    s.MainTransaction.commit();
}

BottleState openBottle(int owned, int fill, QDate opened)
{
    BottleState state;
    state.owned = owned;
    state.stage = BottleStage::Open;
    state.fill = fill;
    state.opened = opened;
    return state;
}

} // namespace

class TestBottleState : public QObject {
    Q_OBJECT
private slots:
    void readsLeaveTheFileAsItWas();
    void firstStoreCreatesTheTable();
    void deletingARecordDeletesItsState();
    void plainStatementsWorkBesideTheTable();
    void refusedStates_data();
    void refusedStates();
    void quickEdits_data();
    void quickEdits();
    void drinkSoonStatement();
    void drinkSoon_data();
    void drinkSoon();
};

// Opening a catalogue without bottle states, refreshing its list and asking for states leaves the
// file as it was. The engine counts every transaction, a read-only one too, in the header page and
// the transaction inventory; no other page (data, index, metadata, generators) may change.
void TestBottleState::readsLeaveTheFileAsItWas()
{
    TestCatalogue c;
    addRecord(c, 1, "Glen X");
    const QString path = c.path();
    // The test catalogue's connection is closed first so that the sweep and the byte snapshot see
    // a file nobody else has open.
    c.session().CatalogueDb.disconnect();
    sweep(path);
    const QByteArray before = fileBytes(path);

    db::CatalogueSession s;
    // The file is reopened in a fresh session, exactly as the application would open it, so that
    // any table creation during opening would show in the pages.
    QCOMPARE(db::OpenCatalogueFile(s, path, TestCatalogue::Version, TestCatalogue::credentials()),
             0);
    {
        CatalogueModel model(s);
        model.RefreshCatalogue();
        // The list loads asynchronously; waiting up to ten seconds lets the load finish before the
        // first node is inspected.
        QTRY_VERIFY_WITH_TIMEOUT(!model.isLoading(), 10000);
        // A record without a stored state must show the default state rather than force the table
        // into existence.
        QCOMPARE(model.nodeData(model.index(0, 0, {})).bottle, db::DefaultBottleState(false));
        QVERIFY(db::ReadBottleStates(s.ReadQuery, s.Bottles).isEmpty());
        QVERIFY(!db::ReadBottleState(s.ReadQuery, s.Bottles, 1));
        // The read transaction is committed before disconnecting, so its end is part of the
        // bookkeeping pages already counted.
        s.ReadTransaction.commit();
    }
    s.CatalogueDb.disconnect();
    const QByteArray after = fileBytes(path);
    // Equal sizes plus no change outside the header and transaction pages means no page was added
    // or rewritten.
    QCOMPARE(after.size(), before.size());
    const QSet<int> bookkeeping{HeaderPage, TransactionPage};
    QVERIFY((changedPageTypes(before, after) - bookkeeping).isEmpty());
    // A table made and dropped again would show in the metadata pages: the check itself fails
    // for a file that did change.
    store(s, 1, BottleState{});
    s.CatalogueDb.disconnect();
    QVERIFY(!(changedPageTypes(before, fileBytes(path)) - bookkeeping).isEmpty());
}

void TestBottleState::firstStoreCreatesTheTable()
{
    TestCatalogue c;
    addRecord(c, 1, "Glen X");
    auto &s = c.session();
    // A read before the table exists must neither fail nor create the table.
    QVERIFY(!db::ReadBottleState(s.ReadQuery, s.Bottles, 1)); // remembered as absent
    QVERIFY(!tableExists(c));
    const BottleState open = openBottle(2, 40, QDate(2025, 3, 1));
    store(s, 1, open);
    QVERIFY(tableExists(c));
    // Ends the read transaction that saw no table, so the reads below start a new one after the
    // store's commit.
    s.ReadTransaction.commit();
    QCOMPARE(db::ReadBottleState(s.ReadQuery, s.Bottles, 1), open);
    const db::BottleStates all = db::ReadBottleStates(s.ReadQuery, s.Bottles);
    QCOMPARE(all.size(), 1);
    QCOMPARE(all.value(1), open);
    BottleState finished = open;
    finished.stage = BottleStage::Finished;
    finished.finished = QDate(2025, 9, 1);
    // A second store for the same record must replace the first row instead of adding one; the
    // read below returns only the finished state.
    store(s, 1, finished); // the second store replaces the first
    s.ReadTransaction.commit();
    QCOMPARE(db::ReadBottleState(s.ReadQuery, s.Bottles, 1), finished);
}

void TestBottleState::deletingARecordDeletesItsState()
{
    TestCatalogue c;
    addRecord(c, 1, "Glen X");
    addRecord(c, 2, "Glen Y");
    store(c.session(), 1, openBottle(1, 50, QDate(2025, 1, 1)));
    store(c.session(), 2, openBottle(1, 60, QDate(2025, 1, 1)));
    // Only the deleted record's state disappears; the state of record 2 is kept, so LIST returns
    // just "2".
    c.exec(QStringLiteral(R"(DELETE FROM whisky WHERE "wid" = 1)"));
    QCOMPARE(c.scalar(QStringLiteral(R"(SELECT LIST("wid") FROM BOTTLE_STATE)")),
             QStringLiteral("2"));
}

// A catalogue holding the table still serves the statements of the plain schema: the record list,
// an insert, an update and a delete.
void TestBottleState::plainStatementsWorkBesideTheTable()
{
    TestCatalogue c;
    addRecord(c, 1, "Glen X");
    store(c.session(), 1, openBottle(3, 20, QDate(2024, 5, 1)));
    // A wished record, with wish -1, has no state row, yet the list below still shows it next to
    // the record that has one.
    c.exec(QStringLiteral(R"(INSERT INTO whisky ("wid", "name", "wish") VALUES(2, 'Wished', -1))"));
    c.exec(QStringLiteral(R"(UPDATE whisky SET "rating" = 80 WHERE "wid" = 1)"));
    auto &q = c.session().MainQuery;
    q.setSql(BuildCatalogueQuery(ViewChoices{}, -1, false, -1));
    q.open();
    QStringList names;
    for (; !q.eof(); q.next())
        names << q.asString(QStringLiteral("name"));
    q.close();
    // Both records come back, so the record list query is unaffected by the bottle-state table
    // being present.
    QCOMPARE(names, (QStringList{"Glen X", "Wished"}));
    c.exec(QStringLiteral(R"(DELETE FROM whisky WHERE "wid" = 2)"));
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM whisky")), QStringLiteral("1"));
}

void TestBottleState::refusedStates_data()
{
    QTest::addColumn<int>("owned");
    QTest::addColumn<int>("fill");
    QTest::addColumn<QDate>("opened");
    QTest::addColumn<QDate>("finished");
    QTest::addColumn<QString>("field");
    // A fixed today keeps the "future" row independent of the clock; the test passes the same day
    // to the checks.
    const QDate today(2026, 6, 15);
    QTest::newRow("owned below 0") << -1 << 50 << QDate() << QDate() << "Bottles owned";
    QTest::newRow("fill above 100") << 1 << 105 << QDate() << QDate() << "Fill level";
    QTest::newRow("fill below 0") << 1 << -5 << QDate() << QDate() << "Fill level";
    QTest::newRow("opened in the future") << 1 << 50 << today.addDays(1) << QDate() << "Opened";
    QTest::newRow("opened after finished")
        << 0 << 0 << QDate(2026, 2, 1) << QDate(2026, 1, 1) << "Opened";
    // Opened before finished, with nothing owned and an empty bottle, passes every check and
    // yields an empty problem.
    QTest::newRow("sound") << 0 << 0 << QDate(2026, 1, 1) << QDate(2026, 2, 1) << "";
}

// The checks name the field; the writer refuses what they refuse and stores nothing.
void TestBottleState::refusedStates()
{
    QFETCH(int, owned);
    QFETCH(int, fill);
    QFETCH(QDate, opened);
    QFETCH(QDate, finished);
    QFETCH(QString, field);
    BottleState state;
    state.owned = owned;
    state.fill = fill;
    state.opened = opened;
    state.finished = finished;
    const QString problem = db::BottleStateProblem(state, QDate(2026, 6, 15));
    // A refused state yields a message that starts with the field name and a colon; an accepted
    // one yields an empty string.
    QVERIFY2(field.isEmpty() ? problem.isEmpty() : problem.startsWith(field + u':'),
             qPrintable(problem));
    if (field.isEmpty() || field == u"Opened")
        return; // the writer leaves "today" to its callers
    TestCatalogue c;
    addRecord(c, 1, "Glen X");
    auto &s = c.session();
    // The table must exist before the write so that the refusal comes from the write's own checks
    // rather than from a missing table.
    s.Bottles.ensure(s.MainTransaction);
    QVERIFY_THROWS_EXCEPTION(db::DbError, db::WriteBottleState(s.MainQuery, 1, state));
    // After the refused write the transaction is rolled back, and the count of zero shows that no
    // row was left behind.
    s.MainTransaction.rollbackQuietly();
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM BOTTLE_STATE")), QStringLiteral("0"));
}

void TestBottleState::quickEdits_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("owned");
    QTest::addColumn<int>("stage");
    QTest::addColumn<int>("fill");
    QTest::addColumn<int>("ownedAfter");
    QTest::addColumn<int>("stageAfter");
    QTest::addColumn<int>("fillAfter");
    QTest::addColumn<bool>("openedToday");
    QTest::addColumn<bool>("finishedToday");
    // Stages travel through the data table as ints and are cast back to BottleStage in the test.
    const int sealed = int(BottleStage::Sealed), open = int(BottleStage::Open),
              done = int(BottleStage::Finished);
    QTest::newRow("open a sealed bottle")
        << "open" << 2 << sealed << 100 << 2 << open << 100 << true << false;
    QTest::newRow("open on the wish list owns one")
        << "open" << 0 << sealed << 100 << 1 << open << 100 << true << false;
    // Pouring takes one FillStep: the level goes from 40 to 35 here, and from 3 to 0 in the "last
    // drop" row, so it never goes below zero.
    QTest::newRow("pour") << "pour" << 1 << open << 40 << 1 << open << 35 << false << false;
    // PouredBottle gives no value for a sealed bottle; the test then keeps the unchanged state
    // through value_or.
    QTest::newRow("pour from a sealed bottle: nothing")
        << "pour" << 1 << sealed << 100 << 1 << sealed << 100 << false << false;
    QTest::newRow("pour the last drop")
        << "pour" << 1 << open << 3 << 1 << open << 0 << false << false;
    QTest::newRow("finish the last bottle")
        << "finish" << 1 << open << 10 << 0 << done << 10 << false << true;
    // Finishing one of three bottles leaves two, the next one sealed at 100, with no finished date
    // set.
    QTest::newRow("finish, next one sealed")
        << "finish" << 3 << open << 10 << 2 << sealed << 100 << false << false;
}

void TestBottleState::quickEdits()
{
    QFETCH(QString, edit);
    QFETCH(int, owned);
    QFETCH(int, stage);
    QFETCH(int, fill);
    QFETCH(int, ownedAfter);
    QFETCH(int, stageAfter);
    QFETCH(int, fillAfter);
    QFETCH(bool, openedToday);
    QFETCH(bool, finishedToday);
    const QDate today(2026, 6, 15);
    BottleState state;
    state.owned = owned;
    state.stage = BottleStage(stage);
    state.fill = fill;
    // Open starting states get an opened date well before today, so openedToday is true only when
    // the edit itself set the date.
    if (state.stage == BottleStage::Open)
        state.opened = QDate(2025, 1, 1);
    BottleState after;
    if (edit == u"open")
        after = db::OpenedBottle(state, today);
    else if (edit == u"pour")
        after = db::PouredBottle(state, db::FillStep).value_or(state);
    else
        after = db::FinishedBottle(state, today);
    QCOMPARE(after.owned, ownedAfter);
    QCOMPARE(int(after.stage), stageAfter);
    QCOMPARE(after.fill, fillAfter);
    QCOMPARE(after.opened == today, openedToday);
    QCOMPARE(after.finished == today, finishedToday);
    // Each edit must produce a state that passes the same checks the writer applies.
    QVERIFY(db::BottleStateProblem(after, today).isEmpty());
}

void TestBottleState::drinkSoonStatement()
{
    ViewChoices choices;
    choices.drinkMode = 1;
    // Without the table the filter still yields a valid condition that matches nothing, so the
    // query keeps working.
    QCOMPARE(CatalogueCondition(choices), QStringLiteral("(1 = 0)")); // no table, no open bottle
    choices.bottleStates = true;
    choices.drinkSoonMonths = 6;
    choices.drinkSoonFill = 40;
    choices.findText = QStringLiteral("Glen");
    QCOMPARE(
        CatalogueCondition(choices),
        QStringLiteral(
            R"("name" CONTAINING 'Glen' AND (EXISTS (SELECT 1 FROM BOTTLE_STATE BOTTLE WHERE BOTTLE."wid" = WHISKY."wid" AND BOTTLE."state" = 1 AND (BOTTLE."opened" < DATEADD(-6 MONTH TO CURRENT_DATE) OR BOTTLE."fill" <= 40))))"));
    // Out-of-range settings are replaced: -3 months becomes 12 and fill 250 becomes 25, the same
    // values as the "defaults" row.
    choices.drinkSoonMonths = -3; // from a settings file edited by hand
    choices.drinkSoonFill = 250;
    QVERIFY(CatalogueCondition(choices).contains(
        QLatin1String(R"(DATEADD(-12 MONTH TO CURRENT_DATE) OR BOTTLE."fill" <= 25)")));
}

void TestBottleState::drinkSoon_data()
{
    QTest::addColumn<int>("months");
    QTest::addColumn<int>("fill");
    QTest::addColumn<QString>("find");
    QTest::addColumn<int>("tasteMode");
    QTest::addColumn<int>("groupField");
    QTest::addColumn<QString>("shown"); // names, or the group counts "value:count"
    // With 12 months and fill 25, "Old open" is shown because it was opened 13 months ago, and
    // "Low open" because its fill of 25 is at the limit. "Fresh open" is not shown: it was opened
    // 2 months ago and its fill is 30.
    QTest::newRow("defaults") << 12 << 25 << "" << 0 << -1 << "Low open|Old open";
    // With one month, the two-month-old "Fresh open" counts as old as well.
    QTest::newRow("one month") << 1 << 25 << "" << 0 << -1 << "Fresh open|Low open|Old open";
    // With 24 months, the 13-month-old bottle, filled to 80, no longer qualifies, while fill 30
    // now catches "Fresh open".
    QTest::newRow("two years or 30 %") << 24 << 30 << "" << 0 << -1 << "Fresh open|Low open";
    QTest::newRow("with the search") << 12 << 25 << "Old" << 0 << -1 << "Old open";
    // Tasted mode 2 keeps "Low open", the only match with a tasted date; "No state" is tasted but
    // has no open bottle.
    QTest::newRow("with the tasted filter") << 12 << 25 << "" << 2 << -1 << "Low open";
    // Grouping counts the matches per distillery: "Old open" belongs to Glen A and "Low open" to
    // Glen B.
    QTest::newRow("grouped by distillery")
        << 12 << 25 << "" << 0 << int(db::Field::Distillery) << "Glen A:1|Glen B:1";
}

// The filter on a fixture of open, sealed, finished and unrecorded bottles, combined with the
// search, another filter and grouping.
void TestBottleState::drinkSoon()
{
    QFETCH(int, months);
    QFETCH(int, fill);
    QFETCH(QString, find);
    QFETCH(int, tasteMode);
    QFETCH(int, groupField);
    QFETCH(QString, shown);
    TestCatalogue c;
    c.exec(QStringLiteral(R"(INSERT INTO distilleries ("did", "value") VALUES(901, 'Glen A'))"));
    c.exec(QStringLiteral(R"(INSERT INTO distilleries ("did", "value") VALUES(902, 'Glen B'))"));
    // Opened dates are relative to the real current date because the condition compares them with
    // CURRENT_DATE in the engine.
    const QDate today = QDate::currentDate();
    const struct {
        const char *name;
        int distillery;
        std::optional<BottleState> state;
        bool tasted;
    } records[] = {
        {"Old open", 901, openBottle(1, 80, today.addMonths(-13)), false},
        {"Low open", 902, openBottle(1, 25, today.addMonths(-2)), true},
        {"Fresh open", 901, openBottle(1, 30, today.addMonths(-2)), false},
        {"Sealed", 901, BottleState{}, false},
        {"Finished low", 902, BottleState{0, BottleStage::Finished, QDate(), 0, today}, false},
        {"No state", 902, std::nullopt, true},
    };
    int wid = 0;
    for (const auto &r : records) {
        ++wid;
        c.exec(
            QStringLiteral(
                R"(INSERT INTO whisky ("wid", "name", "distillery", "datetasted") VALUES(%1, '%2', %3, %4))")
                .arg(wid)
                .arg(QLatin1String(r.name))
                .arg(r.distillery)
                .arg(r.tasted ? QStringLiteral("CURRENT_DATE") : QStringLiteral("NULL")));
        // "No state" gets no row at all, unlike "Sealed", which stores a default state.
        if (r.state)
            store(c.session(), wid, *r.state);
    }
    ViewChoices choices;
    choices.drinkMode = 1;
    choices.drinkSoonMonths = months;
    choices.drinkSoonFill = fill;
    choices.findText = find;
    choices.tasteMode = tasteMode;
    choices.GroupField = groupField;
    auto &s = c.session();
    // The filter is only built when the table exists; after the stores above it must.
    choices.bottleStates = s.Bottles.exists(s.ReadTransaction);
    QVERIFY(choices.bottleStates);
    auto &q = s.MainQuery;
    q.setSql(BuildCatalogueQuery(choices, groupField, false, -1));
    q.open();
    QStringList rows;
    for (; !q.eof(); q.next()) {
        // Ungrouped rows give the record name; grouped rows give the group value and its count as
        // "value:count".
        rows << (groupField < 0 ? q.asString(QStringLiteral("name"))
                                : q.asString(QStringLiteral("val")) + u':' +
                                      q.asString(QStringLiteral("vcount")));
    }
    q.close();
    QCOMPARE(rows.join(u'|'), shown);
}

QTEST_GUILESS_MAIN(TestBottleState)
#include "tst_bottlestate.moc"
