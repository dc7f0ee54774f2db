/*
 * Each data row writes two rows through the INSERT in Insert and reads both back with StoredRow.
 * Both writes take the statement from s.Statements by its SQL text, setting parameter 0 to the wid
 * and 1 to 6 to the row's values. The second row differs from the first in NULLs, text lengths or
 * value types. Nothing is read back until the main transaction is committed.
 */
#include "TestCatalogue.h"

#include <QDate>
#include <QTest>

using namespace db;

// A statement run row after row keeps its input layout and only writes each row's values: what
// one row bound must never show through in the next, whatever type, length or NULL it has there.
class TestKeptMessage : public QObject {
    Q_OBJECT
private slots:
    void rowsKeepTheirOwnValues_data();
    void rowsKeepTheirOwnValues();
};

namespace {

// Seven placeholders: wid first, then the six values in the order each data row lists them.
const char *const Insert =
    R"(INSERT INTO whisky ("wid", "name", "age", "strength", "datetasted", "nose", "bookmark") VALUES (?, ?, ?, ?, ?, ?, ?))";

QString StoredRow(TestCatalogue &c, int wid)
{
    // COALESCE turns NULL into '-', so a NULL stays distinct from empty text, which shows as an
    // empty field. The columns are joined with '|'.
    return c.scalar(
        QStringLiteral(
            R"(SELECT COALESCE("name", '-') || '|' || COALESCE("age", '-') || '|' || COALESCE("strength", '-') || '|' || COALESCE("datetasted", '-') || '|' || COALESCE("nose", '-') || '|' || COALESCE("bookmark", '-') FROM whisky WHERE "wid" = %1)")
            .arg(wid));
}

} // namespace

void TestKeptMessage::rowsKeepTheirOwnValues_data()
{
    QTest::addColumn<QVariantList>("first");
    QTest::addColumn<QVariantList>("second");
    QTest::addColumn<QString>("firstStored");
    QTest::addColumn<QString>("secondStored");
    const QVariantList full{QStringLiteral("Glen"),  12,  46.3, QDate(2020, 5, 1),
                            QStringLiteral("sweet"), true};
    // Six null QVariants, each bound as NULL.
    const QVariantList nulls(6);
    // As stored, strength 46.3 reads back as "46.30" and a true bookmark as -1.
    const QString fullStored = QStringLiteral("Glen|12|46.30|2020-05-01|sweet|-1");
    QTest::newRow("values, then NULLs") << full << nulls << fullStored << "-|-|-|-|-|-";
    QTest::newRow("NULLs, then values") << nulls << full << "-|-|-|-|-|-" << fullStored;
    const QString longName(120, u'x');
    QTest::newRow("long text, then short")
        << QVariantList{longName, 1, 1.5, QDate(2001, 1, 1), longName, false}
        << QVariantList{QStringLiteral("ab"), 2, 2.5, QDate(2002, 2, 2), QStringLiteral("c"), true}
        << QStringLiteral("%1|1|1.50|2001-01-01|%1|0").arg(longName) << "ab|2|2.50|2002-02-02|c|-1";
    QTest::newRow("short text, then long")
        << QVariantList{QStringLiteral("ab"), 2, 2.5, QDate(2002, 2, 2), QVariant(), true}
        << QVariantList{longName, 1, 1.5, QDate(2001, 1, 1), longName, false}
        << "ab|2|2.50|2002-02-02|-|-1" << QStringLiteral("%1|1|1.50|2001-01-01|%1|0").arg(longName);
    // Text in the numeric and date places and 0 for the bookmark. The second row binds other types
    // where the first bound numbers, a date and true.
    const QVariantList asTexts{QString(""),
                               QStringLiteral("13"),
                               QStringLiteral("41.5"),
                               QStringLiteral("2021-02-03"),
                               QStringLiteral(""),
                               0};
    QTest::newRow("other types in the same places")
        << full << asTexts << fullStored << "|13|41.50|2021-02-03||0";
}

void TestKeptMessage::rowsKeepTheirOwnValues()
{
    QFETCH(QVariantList, first);
    QFETCH(QVariantList, second);
    QFETCH(QString, firstStored);
    QFETCH(QString, secondStored);
    TestCatalogue c;
    auto &s = c.session();
    // Incremented before use, so the two rows get wids 101 and 102, the ones read back below.
    int wid = 100;
    for (const QVariantList &row : {first, second}) {
        // Fetched again on each pass by the same SQL text, so the second row's values go through
        // whatever the first one left bound.
        Query &insert = s.Statements(QLatin1String(Insert));
        insert.setParam(0, ++wid);
        for (int i = 0; i < row.size(); ++i)
            insert.setParam(1 + i, row[i]);
        insert.execute();
    }
    // Committed before reading, so the scalar queries see both rows.
    s.MainTransaction.commit();
    QCOMPARE(StoredRow(c, 101), firstStored);
    QCOMPARE(StoredRow(c, 102), secondStored);
}

QTEST_MAIN(TestKeptMessage)
#include "tst_keptmessage.moc"
