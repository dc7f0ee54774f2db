/*
 * writesAfterEvents adds a record, puts the catalogue through one event, then adds a second record
 * and updates the first through the edit:: writers. It checks the stored text with stored().
 * definitionsRenewKeptStatements counts a kept SELECT's columns, adds a column to that table by a
 * plain statement or by DdlScript, and expects the same SQL to see it. Each case uses its own
 * TestCatalogue, so no state passes between rows.
 */
#include "TestCatalogue.h"
#include "tst_recordhost.h"

#include "RecordWriter.h"

#include "DbError.h"

#include <QTest>

using namespace db;

// The writes keep their statements prepared from one record and one command to the next: what the
// catalogue goes through between two writes must not leave a kept statement writing wrongly or
// failing.
class TestKeptStatements : public QObject {
    Q_OBJECT
private slots:
    void writesAfterEvents_data();
    void writesAfterEvents();
    void definitionsRenewKeptStatements_data();
    void definitionsRenewKeptStatements();
};

namespace {

// Age and strength are fixed at 12 and 46; values are given as the text an editor would hold.
edit::RecordInput record(const QString &name, const QString &distillery, const QString &nose)
{
    edit::RecordInput in;
    in[Field::Name] = name;
    in[Field::Age] = QStringLiteral("12");
    in[Field::Strength] = QStringLiteral("46");
    in[Field::Distillery] = distillery;
    in[Field::Nose] = nose;
    return in;
}

QString stored(TestCatalogue &c, qint32 wid)
{
    // Name, age, strength, price, the distillery's text through a LEFT JOIN, and nose, joined by
    // '|'. A missing distillery or nose shows as '-'.
    return c.scalar(
        QStringLiteral(
            R"(SELECT w."name" || '|' || w."age" || '|' || w."strength" || '|' || w."price" || '|' || COALESCE(d."value", '-') || '|' || COALESCE(w."nose", '-') FROM whisky w LEFT JOIN distilleries d ON d."did" = w."distillery" WHERE w."wid" = %1)")
            .arg(wid));
}

} // namespace

void TestKeptStatements::writesAfterEvents_data()
{
    QTest::addColumn<QString>("event");
    QTest::newRow("rollback") << "rollback";
    QTest::newRow("failed write") << "failed";
    QTest::newRow("reconnect") << "reconnect";
    QTest::newRow("bottle table created") << "bottles";
}

// An add and an edit before and after the event, each through the same statements.
void TestKeptStatements::writesAfterEvents()
{
    QFETCH(QString, event);
    TestCatalogue c;
    auto &s = c.session();
    const qint32 first = edit::AddRecord(
        s, record(QStringLiteral("First"), QStringLiteral("Dist A"), QStringLiteral("a")));

    // An uncommitted insert of wid 900 named 'x' is rolled back; the count below confirms it left
    // nothing.
    if (event == u"rollback") {
        s.MainQuery.setSql(
            QStringLiteral(R"(INSERT INTO whisky ("wid", "name") VALUES(900, 'x'))"));
        s.MainQuery.execute();
        s.MainTransaction.rollback();
    } else if (event == u"failed") {
        edit::RecordInput in =
            record(QStringLiteral("Failed"), QStringLiteral("Dist F"), QStringLiteral("f"));
        in[Field::Strength] = QStringLiteral("99999999"); // beyond the column: the INSERT fails
        QVERIFY_THROWS_EXCEPTION(edit::RecordWriteError, edit::AddRecord(s, in));
    } else if (event == u"reconnect") {
        // The next AddRecord has to work over a connection the session no longer holds.
        s.CatalogueDb.disconnect();
    } else {
        edit::RecordInput in =
            record(QStringLiteral("Bottled"), QStringLiteral("Dist A"), QStringLiteral("b"));
        // bottleChanged marks the bottle part for writing. The BOTTLE_STATE check shows the bottle
        // table got its row.
        in.bottle.owned = 2;
        in.bottleChanged = true;
        const qint32 bottled = edit::AddRecord(s, in);
        QCOMPARE(c.scalar(QStringLiteral(R"(SELECT "owned" FROM BOTTLE_STATE WHERE "wid" = %1)")
                              .arg(bottled)),
                 QStringLiteral("2"));
    }

    // The apostrophe and the line break test how text is written. The expected value shows the
    // '\n' stored as "\r\n" and the apostrophe kept.
    edit::RecordInput in = record(QStringLiteral("Second's"), QStringLiteral("Dist B"),
                                  QStringLiteral("second\nnose"));
    in[Field::Price] = QStringLiteral("59.9");
    const qint32 second = edit::AddRecord(s, in);
    // Strength "46" reads back as 46.00 and price "59.9" as 59.90.
    QCOMPARE(stored(c, second), QStringLiteral("Second's|12|46.00|59.90|Dist B|second\r\nnose"));

    // The first record is read back as node data, which UpdateRecord takes as the record's state
    // before the change.
    RecordTestHost host(s);
    const CatalogueNodeData node = *host.record(first);
    edit::RecordInput changed =
        record(QStringLiteral("First"), QStringLiteral("Dist B"), QStringLiteral("changed"));
    changed[Field::Volume] = QStringLiteral("0.7");
    changed[Field::Price] = QStringLiteral("33.5");
    edit::UpdateRecord(s, node, changed);
    QCOMPARE(stored(c, first), QStringLiteral("First|12|46.00|33.50|Dist B|changed"));
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM whisky WHERE \"name\" IN ('x', "
                                     "'Failed')")),
             QStringLiteral("0"));
    // Exactly one "Dist B" row: the second add created it and the update reused it rather than
    // adding another.
    QCOMPARE(
        c.scalar(QStringLiteral("SELECT COUNT(*) FROM distilleries WHERE \"value\" = 'Dist B'")),
        QStringLiteral("1"));
}

void TestKeptStatements::definitionsRenewKeptStatements_data()
{
    // true runs the ALTER through s.DdlScript, false through c.exec.
    QTest::addColumn<bool>("script");
    QTest::newRow("statement") << false;
    QTest::newRow("script") << true;
}

// The engine runs a kept statement as it was prepared, without a word, after a table changed: a
// column added would stay unseen.
void TestKeptStatements::definitionsRenewKeptStatements()
{
    QFETCH(bool, script);
    TestCatalogue c;
    auto &s = c.session();
    const QString select = QStringLiteral("SELECT * FROM colors");
    // Column count taken before the table changes.
    Query &before = s.Statements(select);
    before.open();
    const int columns = before.columnCount();
    before.close();
    // The transaction is committed before the ALTER.
    s.MainTransaction.commit();

    const QString alter = QStringLiteral(R"(ALTER TABLE colors ADD "extra" INTEGER)");
    if (script) {
        s.DdlScript.execute(alter);
        s.MainTransaction.commit();
    } else {
        c.exec(alter);
    }
    // The same SQL text as before; it must now report one column more.
    Query &after = s.Statements(select);
    after.open();
    QCOMPARE(after.columnCount(), columns + 1);
    after.close();
}

QTEST_MAIN(TestKeptStatements)
#include "tst_keptstatements.moc"
