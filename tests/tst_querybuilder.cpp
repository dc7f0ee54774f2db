/*
 * Pins the exact SQL text that BuildCatalogueQuery produces for the whisky catalogue, then runs
 * generated statements against a small catalogue to show the engine accepts them and that they
 * agree with each other. Expected text is assembled by helpers from one shared column list, for
 * plain record lists, records of one group and group lists with counts. ViewChoices values are
 * built by chaining choices, filtered and grouped. Further cases cover the catalogue field table,
 * sanitizeViewChoices and SplitText. countRows runs statements through the session's single
 * MainQuery, which it always closes before returning.
 */
#include "TestCatalogue.h"

#include "CatalogueField.h"
#include "DbError.h"
#include "QueryBuilder.h"
#include "SplitText.h"

#include <QTest>

namespace {

// Seven LEFT OUTER JOINs keep records that have no lookup row. The trailing blank lets a WHERE
// clause or " ORDER BY " follow directly.
const QString Columns = QStringLiteral(
    R"(SELECT "wid", "name", "age", "strength", "price", "rating", "volume", "nose", "taste", "finish", "comment", "url", LOCATIONS."value" as "Alocation", DISTILLERIES."value" as "Adistillery", CATEGORIES."value" as "Acategory", TYPES."value" as "Atype", GROUPS."value" as "Agroup", BOTTLERS."value" as "Abottler", COLORS."value" as "Acolor","img", "bookmark", "wish", "dateadded", "datetasted", "bfyb", "ppl", "distilled", "bottled" FROM whisky LEFT OUTER JOIN LOCATIONS ON (LOCATIONS."lid" = WHISKY."location") LEFT OUTER JOIN DISTILLERIES ON (DISTILLERIES."did" = WHISKY."distillery") LEFT OUTER JOIN CATEGORIES ON (CATEGORIES."cid" = WHISKY."cat") LEFT OUTER JOIN TYPES ON (TYPES."tid" = WHISKY."type") LEFT OUTER JOIN GROUPS ON (GROUPS."gid" = WHISKY."group") LEFT OUTER JOIN BOTTLERS ON (BOTTLERS."bid" = WHISKY."bottler") LEFT OUTER JOIN COLORS ON (COLORS."clid" = WHISKY."color") )");

// With an empty where, the result has two blanks before ORDER BY: Columns' trailing one plus this
// one. The builder must match that character for character.
QString recordList(const QString &where, const QString &order)
{
    return Columns + where + QStringLiteral(" ORDER BY ") + order;
}

// and_ is either empty or "AND (...)"; when empty, two blanks again precede ORDER BY.
QString groupRecords(const QString &groupTest, const QString &and_, const QString &order)
{
    return Columns + QStringLiteral("WHERE (") + groupTest + QStringLiteral(") ") + and_ +
           QStringLiteral(" ORDER BY ") + order;
}

QString groupList(const QString &table, const QString &id, const QString &where,
                  const QString &order)
{
    return QStringLiteral(
               R"(SELECT GROUPTABLE."%1" vid, GROUPTABLE."value" val, COUNT(DISTINCT WHISKY."wid") vcount FROM ( SELECT "wid", "name", "age", "strength", "price", "rating", "volume", "nose", "taste", "finish", "comment", "url", LOCATIONS."value" as "Alocation", DISTILLERIES."value" as "Adistillery", CATEGORIES."value" as "Acat", TYPES."value" as "Atype", GROUPS."value" as "Agroup", BOTTLERS."value" as "Abottler", COLORS."value" as "Acolor","img", "bookmark", "wish", "dateadded", "datetasted", "bfyb", "ppl", "distilled", "bottled", LOCATIONS."lid", DISTILLERIES."did", CATEGORIES."cid", TYPES."tid", GROUPS."gid", BOTTLERS."bid", COLORS."clid" FROM whisky LEFT OUTER JOIN LOCATIONS ON (LOCATIONS."lid" = WHISKY."location") LEFT OUTER JOIN DISTILLERIES ON (DISTILLERIES."did" = WHISKY."distillery") LEFT OUTER JOIN CATEGORIES ON (CATEGORIES."cid" = WHISKY."cat") LEFT OUTER JOIN TYPES ON (TYPES."tid" = WHISKY."type") LEFT OUTER JOIN GROUPS ON (GROUPS."gid" = WHISKY."group") LEFT OUTER JOIN BOTTLERS ON (BOTTLERS."bid" = WHISKY."bottler") LEFT OUTER JOIN COLORS ON (COLORS."clid" = WHISKY."color") )")
               .arg(id) +
           where +
           QStringLiteral(
               R"( ORDER BY %1 ) AS WHISKY LEFT OUTER JOIN %2 AS GROUPTABLE ON (GROUPTABLE."%3" = WHISKY."%3") GROUP BY vid, val ORDER BY val)")
               .arg(order, table, id);
}

// Book, wish and taste modes and GroupField keep ViewChoices' defaults; sort 0 ascending orders by
// "name".
ViewChoices choices(const QString &find, int searchField, int sortField = 0, bool desc = false)
{
    ViewChoices c;
    c.findText = find;
    c.SearchField = searchField;
    c.SortField = sortField;
    c.sortDescending = desc;
    return c;
}

ViewChoices filtered(ViewChoices c, int book, int wish, int taste)
{
    c.bookMode = book;
    c.wishMode = wish;
    c.tasteMode = taste;
    return c;
}

ViewChoices grouped(ViewChoices c, int groupField)
{
    c.GroupField = groupField;
    return c;
}

} // namespace

// Registers ViewChoices with the meta-type system so it can be a QTest data column.
Q_DECLARE_METATYPE(ViewChoices)

class TestQueryBuilder : public QObject {
    Q_OBJECT
private slots:
    void statements_data();
    void statements();
    void fieldTable();
    void outOfRangeChoices();
    void splitText_data();
    void splitText();
    void engineAcceptsEveryStatement();
    void statementsAgreeOnACatalogue();
};

// groupSelector -1 asks for the plain record list; a lookup field number with withinGroup false
// asks for the group list; with withinGroup true it asks for one group's records by groupId.
void TestQueryBuilder::statements_data()
{
    QTest::addColumn<ViewChoices>("choices");
    QTest::addColumn<int>("groupSelector");
    QTest::addColumn<bool>("withinGroup");
    QTest::addColumn<int>("groupId");
    QTest::addColumn<QString>("expected");

    const QString name = QStringLiteral(R"("name")");
    // Every plain row uses selector -1, not within a group and id -1.
    auto row = [&](const char *tag, const ViewChoices &c, const QString &where,
                   const QString &order) {
        QTest::newRow(tag) << c << -1 << false << -1 << recordList(where, order);
    };
    // Search field 1 is "age", and the rows are ordered by "name".
    auto age = [&](const char *tag, const char *find, const QString &condition) {
        row(tag, choices(QString::fromUtf8(find), 1), QStringLiteral("WHERE ") + condition, name);
    };

    // Search field 16 becomes Distilleries."value" CONTAINING; sort 0 descending gives "name"
    // DESC; bookMode 1 gives "bookmark" = -1.
    row("worked example", filtered(choices(QStringLiteral("glen"), 16, 0, true), 1, 0, 0),
        QStringLiteral(R"(WHERE Distilleries."value" CONTAINING 'glen' AND ("bookmark" = -1))"),
        QStringLiteral(R"("name" DESC)"));
    // The group test comes first, and the row's whole condition follows in parentheses after AND.
    QTest::newRow("worked example, group 7")
        << grouped(filtered(choices(QStringLiteral("glen"), 16, 0, true), 1, 0, 0), 16) << 16
        << true << 7
        << groupRecords(
               QStringLiteral(R"(DISTILLERIES."did" = 7)"),
               QStringLiteral(
                   R"(AND (Distilleries."value" CONTAINING 'glen' AND ("bookmark" = -1)))"),
               QStringLiteral(R"("name" DESC)"));
    row("nothing chosen", ViewChoices{}, QString(), name);
    // A filter with no find text still opens a WHERE: wishMode 2 gives "wish" = 0.
    row("filter alone", filtered(ViewChoices{}, 0, 2, 0), QStringLiteral(R"(WHERE ("wish" = 0))"),
        name);
    // The apostrophe is doubled, so the text stays one SQL literal.
    row("apostrophe", choices(QStringLiteral("O'Brien"), 0),
        QStringLiteral(R"(WHERE "name" CONTAINING 'O''Brien')"), name);
    // Find text on a text field is not trimmed.
    row("blanks kept", choices(QStringLiteral(" glen "), 0),
        QStringLiteral(R"(WHERE "name" CONTAINING ' glen ')"), name);
    // Field 15 searches the joined location text, not the id.
    row("lookup field text", choices(QStringLiteral("Islay"), 15),
        QStringLiteral(R"(WHERE Locations."value" CONTAINING 'Islay')"), name);
    // Number fields parse an optional single operator or a range, then quote the parsed integer,
    // not the typed text.
    age("age 12", "12", QStringLiteral(R"("age" = '12')"));
    age("age > 12", "> 12", QStringLiteral(R"("age" > '12')"));
    age("age <5", "<5", QStringLiteral(R"("age" < '5')"));
    age("age 10-15", "10-15", QStringLiteral(R"(("age" >= '10') AND ("age" <= '15'))"));
    age("age 10 - 15", "10 - 15", QStringLiteral(R"(("age" >= '10') AND ("age" <= '15'))"));
    // A missing upper bound becomes '0'.
    age("age 10-", "10-", QStringLiteral(R"(("age" >= '10') AND ("age" <= '0'))"));
    // A leading minus is a sign, not a range, so -5 is compared as one number.
    age("age -5", "-5", QStringLiteral(R"("age" = '-5')"));
    age("age abc", "abc", QStringLiteral(R"("age" = '0')"));
    // Going through an integer turns "007" into '7'.
    age("age 007", "007", QStringLiteral(R"("age" = '7')"));
    // Only the first character is taken as the operator; "=5" then parses as no number, giving
    // '0'.
    age("age >=5 takes one operator", ">=5", QStringLiteral(R"("age" > '0')"));
    age("age apostrophe is no number", "1'2", QStringLiteral(R"("age" = '0')"));
    // The minus makes this a range, and neither side is a number, so the quote never reaches the
    // SQL.
    age("age quote in a range", "1' OR 1=1 --",
        QStringLiteral(R"(("age" >= '0') AND ("age" <= '0'))"));
    // "40.5" on field 2 yields '0' under the same integer parse.
    row("strength 40.5", choices(QStringLiteral("40.5"), 2),
        QStringLiteral(R"(WHERE "strength" = '0')"), name);
    // Date fields 6 and 7 use the same operator and range parse.
    row("date added", choices(QStringLiteral("> 3"), 6),
        QStringLiteral(R"(WHERE "dateadded" > '3')"), name);
    row("date tasted range", choices(QStringLiteral("1-2"), 7),
        QStringLiteral(R"(WHERE ("datetasted" >= '1') AND ("datetasted" <= '2'))"), name);
    // Search field 23 is "ppl" and sort field 22 is "bfyb".
    row("price per litre searched, bfyb sorted", choices(QStringLiteral("<60"), 23, 22, true),
        QStringLiteral(R"(WHERE "ppl" < '60')"), QStringLiteral(R"("bfyb" DESC)"));
    // bookMode 2 gives 0, wishMode 1 gives -1 and tasteMode 2 gives IS NOT NULL; sort field 9 is
    // "bottled". The conditions are joined by AND in the order search, book, wish, taste.
    row("all filters with a search", filtered(choices(QStringLiteral("x"), 0, 9), 2, 1, 2),
        QStringLiteral(
            R"(WHERE "name" CONTAINING 'x' AND ("bookmark" = 0) AND ("wish" = -1) AND ("datetasted" IS NOT NULL))"),
        QStringLiteral(R"("bottled")"));
    row("not tasted, bookmarked", filtered(ViewChoices{}, 1, 0, 1),
        QStringLiteral(R"(WHERE ("bookmark" = -1) AND ("datetasted" IS NULL))"), name);
    // % sequences that a later .arg could substitute stay as typed.
    row("placeholders in the find text stay", choices(QStringLiteral("%o %w %t %id %v %1 %2"), 13),
        QStringLiteral(R"(WHERE "comment" CONTAINING '%o %w %t %id %v %1 %2')"), name);
    age("age placeholders", "%1-%2", QStringLiteral(R"(("age" >= '0') AND ("age" <= '0'))"));

    // Lookup id 0 is a real id and is compared, not taken as missing.
    QTest::newRow("group id 0") << grouped(ViewChoices{}, 15) << 15 << true << 0
                                << groupRecords(QStringLiteral(R"(LOCATIONS."lid" = 0)"), QString(),
                                                name);
    // Both -2 here and -4 in the next row give IS NULL, which selects records with no lookup row.
    QTest::newRow("group without row")
        << grouped(ViewChoices{}, 21) << 21 << true << -2
        << groupRecords(QStringLiteral(R"(COLORS."clid" IS NULL)"), QString(), name);
    QTest::newRow("group without value")
        << grouped(ViewChoices{}, 17) << 17 << true << -4
        << groupRecords(QStringLiteral(R"(CATEGORIES."cid" IS NULL)"), QString(), name);
    QTest::newRow("group records, placeholders in the find text")
        << grouped(choices(QStringLiteral("%o%id"), 0), 19) << 19 << true << 3
        << groupRecords(QStringLiteral(R"(GROUPS."gid" = 3)"),
                        QStringLiteral(R"(AND ("name" CONTAINING '%o%id'))"), name);
    // Selector 16 with withinGroup false gives the distilleries group list, keyed by "did".
    QTest::newRow("group list") << grouped(ViewChoices{}, 16) << 16 << false << -1
                                << groupList(QStringLiteral("DISTILLERIES"), QStringLiteral("did"),
                                             QString(), name);
    // The group list nests the record filter and its order ("rating" DESC for sort 5) inside its
    // subselect.
    QTest::newRow("group list with condition")
        << grouped(filtered(choices(QStringLiteral("12"), 1, 5, true), 0, 1, 0), 20) << 20 << false
        << -1
        << groupList(QStringLiteral("BOTTLERS"), QStringLiteral("bid"),
                     QStringLiteral(R"(WHERE "age" = '12' AND ("wish" = -1))"),
                     QStringLiteral(R"("rating" DESC)"));
    // GroupField in the choices alone does not group; selector -1 still gives the record list.
    QTest::newRow("exports ask for the record list while grouped")
        << grouped(choices(QStringLiteral("a"), 0), 18) << -1 << false << -1
        << recordList(QStringLiteral(R"(WHERE "name" CONTAINING 'a')"), name);
}

// The comparison is on the whole string, so any change of spacing or quoting fails here.
void TestQueryBuilder::statements()
{
    QFETCH(ViewChoices, choices);
    QFETCH(int, groupSelector);
    QFETCH(bool, withinGroup);
    QFETCH(int, groupId);
    QFETCH(QString, expected);
    QCOMPARE(BuildCatalogueQuery(choices, groupSelector, withinGroup, groupId), expected);
}

// Checks entries of the field table by index: filter expression, result column alias and display
// name.
void TestQueryBuilder::fieldTable()
{
    QCOMPARE(QLatin1String(catalogueField(0).filterExpression), QLatin1String(R"("name")"));
    QCOMPARE(QLatin1String(catalogueField(17).resultColumn), QLatin1String("Acategory"));
    QCOMPARE(QLatin1String(catalogueField(23).displayName), QLatin1String("Price per Liter"));
    int textFields = 0;
    for (int f = 0; f < CatalogueFieldCount; ++f) {
        textFields += isTextField(f);
        const auto kind = lookupKindOfField(f);
        // Exactly fields 15 to 21 have a lookup kind.
        QCOMPARE(kind.has_value(), f >= 15 && f <= 21);
        if (kind) // the lookup field's expression names its own table
            QVERIFY(QString::fromLatin1(catalogueField(f).filterExpression)
                        .startsWith(QString::fromLatin1(db::lookupInfo(*kind).table),
                                    Qt::CaseInsensitive));
    }
    QCOMPARE(textFields, 13); // name, five notes, seven lookups
    QCOMPARE(QLatin1String(xmlImportEntryName(21)), QLatin1String("Color"));
    QCOMPARE(QLatin1String(xmlImportEntryName(24)), QLatin1String("Image"));
}

// BuildCatalogueQuery must tolerate out-of-range stored choices without changing them;
// sanitizeViewChoices then writes the defaults back.
void TestQueryBuilder::outOfRangeChoices()
{
    ViewChoices stored;
    stored.SortField = 15;
    stored.SearchField = 30;
    stored.GroupField = 3;
    stored.bookMode = 7;
    stored.findText = QStringLiteral("x");
    // Treated as the defaults: search the name, sort by name, not grouped, no filter.
    QCOMPARE(
        BuildCatalogueQuery(stored, stored.GroupField, false, -1),
        recordList(QStringLiteral(R"(WHERE "name" CONTAINING 'x')"), QStringLiteral(R"("name")")));
    sanitizeViewChoices(stored);
    QCOMPARE(stored.SortField, 0);
    QCOMPARE(stored.SearchField, 0);
    // 3 is not a lookup field, so grouping is switched off as -1.
    QCOMPARE(stored.GroupField, -1);
    QCOMPARE(stored.bookMode, 0);
    ViewChoices negative;
    negative.SearchField = -3;
    negative.SortField = -1;
    // 22 is one past the last lookup field, 21.
    negative.GroupField = 22;
    sanitizeViewChoices(negative);
    QCOMPARE(negative.SearchField, 0);
    QCOMPARE(negative.SortField, 0);
    QCOMPARE(negative.GroupField, -1);
    ViewChoices valid;
    valid.SearchField = 23;
    // 22 is kept while 15 above was reset, so only some field numbers are accepted as a sort.
    valid.SortField = 22;
    valid.GroupField = 21;
    sanitizeViewChoices(valid);
    QCOMPARE(valid.SearchField, 23);
    QCOMPARE(valid.SortField, 22);
    QCOMPARE(valid.GroupField, 21);
}

// Each character of delimiters splits the text, runs of delimiters collapse, and no empty pieces
// are returned.
void TestQueryBuilder::splitText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("delimiters");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("empty") << QString() << QStringLiteral(",") << QStringList();
    QTest::newRow("only delimiters")
        << QStringLiteral(",,,") << QStringLiteral(",") << QStringList();
    QTest::newRow("runs") << QStringLiteral("1,2,,30,") << QStringLiteral(",")
                          << QStringList{QStringLiteral("1"), QStringLiteral("2"),
                                         QStringLiteral("30")};
    QTest::newRow("any delimiter")
        << QStringLiteral(" a\r\nb  c\n") << QStringLiteral(" \r\n")
        << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    QTest::newRow("no delimiter in text")
        << QStringLiteral("abc") << QStringLiteral(";") << QStringList{QStringLiteral("abc")};
    // An empty delimiter set returns the whole text as one piece.
    QTest::newRow("no delimiters at all")
        << QStringLiteral("a b") << QString() << QStringList{QStringLiteral("a b")};
}

void TestQueryBuilder::splitText()
{
    QFETCH(QString, text);
    QFETCH(QString, delimiters);
    QFETCH(QStringList, expected);
    QCOMPARE(SplitText(text, delimiters), expected);
}

namespace {

// A few records over the lookup lists, with a lookup row of id 0, one without a distillery, one
// whose distillery text is "0".
void fillSmallCatalogue(TestCatalogue &c)
{
    // Distillery id 0 tests that a real id of 0 still forms its own group.
    c.exec(QStringLiteral(R"(INSERT INTO DISTILLERIES ("did", "value") VALUES (0, 'Ardbeg'))"));
    c.exec(
        QStringLiteral(R"(INSERT INTO DISTILLERIES ("did", "value") VALUES (100, 'Glenlivet'))"));
    // A distillery whose text is "0" guards against treating the value text as a number.
    c.exec(QStringLiteral(R"(INSERT INTO DISTILLERIES ("did", "value") VALUES (101, '0'))"));
    c.exec(QStringLiteral(R"(INSERT INTO LOCATIONS ("lid", "value") VALUES (100, 'Islay'))"));
    // The values follow the column list below, through bookmark, wish, dateadded and datetasted;
    // -1 marks set and 0 unset. Bookmarks are set on records 1 and 4, wishes on 2 and 4.
    const char *rows[] = {
        R"((1, 'Glen One', 12, 0.46, 50, 80, 0.7, 100, 100, -1, 0, '2020-01-02', NULL))",
        R"((2, 'Glen Two', 18, 0.43, 90, 0, 1, 100, NULL, 0, -1, '2021-05-06', '2021-06-01'))",
        R"((3, 'Ardbeg Ten', 10, 0.46, 45, 85, 0.7, 0, 100, 0, 0, '2019-03-04', '2019-04-01'))",
        R"((4, 'No Distillery', 0, 0, 0, 0, 0.7, NULL, NULL, -1, -1, NULL, NULL))",
        R"((5, 'Zero Text', 25, 0.5, 300, 90, 0.7, 101, 100, 0, 0, '2022-01-01', '2022-01-02'))",
    };
    for (const char *r : rows)
        c.exec(
            QStringLiteral(
                R"(INSERT INTO whisky ("wid", "name", "age", "strength", "price", "rating", "volume", "distillery", "location", "bookmark", "wish", "dateadded", "datetasted") VALUES )") +
            QLatin1String(r));
}

// With sumColumn it sums that integer column, for example vcount of a group list; otherwise it
// counts rows. The query is closed before returning because every caller shares the session's one
// MainQuery.
int countRows(db::CatalogueSession &s, const QString &sql, const char *sumColumn = nullptr)
{
    auto &q = s.MainQuery;
    q.setSql(sql);
    q.open();
    int n = 0;
    for (; !q.eof(); q.next())
        n += sumColumn ? int(q.asInteger(QLatin1String(sumColumn))) : 1;
    q.close();
    return n;
}

} // namespace

// Tries every search field with six find texts, then every lookup field with every sort field.
// Only a number compared with a date field may be refused.
void TestQueryBuilder::engineAcceptsEveryStatement()
{
    TestCatalogue c;
    fillSmallCatalogue(c);
    auto &s = c.session();
    const QStringList finds{QString(),
                            QStringLiteral("1"),
                            QStringLiteral("> 1"),
                            QStringLiteral("1-100"),
                            QStringLiteral("O'B %o"),
                            QStringLiteral("abc")};
    int statements = 0;
    int refused = 0;
    for (int field = 0; field < CatalogueFieldCount; ++field) {
        for (const QString &find : finds) {
            // Sort fields cycle through SortFields, descending on odd fields, and the three filter
            // modes cycle through 0 to 2 with different offsets.
            ViewChoices v =
                filtered(choices(find, field, SortFields[std::size_t(field % 12)], field % 2),
                         field % 3, (field + 1) % 3, (field + 2) % 3);
            try {
                countRows(s, BuildCatalogueQuery(v, -1, false, -1));
                ++statements;
            } catch (const db::DbError &e) {
                // A number is no date: the engine refuses the comparison, and nothing else.
                const bool dateRefused = catalogueField(field).kind == FieldKind::Date &&
                                         e.message().contains(QLatin1String("conversion error"));
                if (!dateRefused)
                    QFAIL(qPrintable(QStringLiteral("field %1, find '%2': %3")
                                         .arg(field)
                                         .arg(find, e.message())));
                ++refused;
            }
        }
    }
    // Each group and sort runs three statements: the group list, group id 0, and -2 for records
    // without a lookup row.
    for (int group = FirstLookupField; group <= LastLookupField; ++group) {
        for (int sort : SortFields) {
            const ViewChoices v = grouped(choices(QStringLiteral("e"), 0, sort, true), group);
            try {
                countRows(s, BuildCatalogueQuery(v, group, false, -1));
                countRows(s, BuildCatalogueQuery(v, group, true, 0));
                countRows(s, BuildCatalogueQuery(v, group, true, -2));
                statements += 3;
            } catch (const db::DbError &e) {
                QFAIL(qPrintable(
                    QStringLiteral("group %1, sort %2: %3").arg(group).arg(sort).arg(e.message())));
            }
        }
    }
    // Every statement either ran or was refused: each field with each find text, plus 7 lookup
    // fields times 12 sort fields times 3 statements.
    QCOMPARE(statements + refused, CatalogueFieldCount * int(finds.size()) + 7 * 12 * 3);
    QVERIFY(refused > 0); // the date fields with a number
    // The bound allows two fields, each with every find text but the empty one.
    QVERIFY(refused <= 2 * (int(finds.size()) - 1));
}

// Counts over the five records: 'glen' matches records 1 and 2, and ages 10-18 match 12, 18 and
// 10.
void TestQueryBuilder::statementsAgreeOnACatalogue()
{
    TestCatalogue c;
    fillSmallCatalogue(c);
    auto &s = c.session();
    // Record 4 has no distillery, but the outer joins still list it, giving 5.
    QCOMPARE(countRows(s, BuildCatalogueQuery(ViewChoices{}, -1, false, -1)), 5);
    QCOMPARE(countRows(s, BuildCatalogueQuery(choices(QStringLiteral("glen"), 0), -1, false, -1)),
             2);
    QCOMPARE(countRows(s, BuildCatalogueQuery(choices(QStringLiteral("10-18"), 1), -1, false, -1)),
             3);
    QCOMPARE(countRows(s, BuildCatalogueQuery(choices(QStringLiteral(">12"), 1), -1, false, -1)),
             2);
    // 'ISLAY' finds 'Islay' on records 1, 3 and 5, so the match ignores case.
    QCOMPARE(countRows(s, BuildCatalogueQuery(choices(QStringLiteral("ISLAY"), 15), -1, false, -1)),
             3);
    QCOMPARE(countRows(s, BuildCatalogueQuery(filtered(ViewChoices{}, 1, 0, 0), -1, false, -1)), 2);
    // A rating given on insert sets the tasted date, so only the unrated record is not tasted.
    QCOMPARE(countRows(s, BuildCatalogueQuery(filtered(ViewChoices{}, 0, 1, 1), -1, false, -1)), 1);
    // Only record 4 has neither rating nor tasted date, so the other four count as tasted.
    QCOMPARE(countRows(s, BuildCatalogueQuery(filtered(ViewChoices{}, 0, 0, 2), -1, false, -1)), 4);

    // Grouped by distillery: the groups' counts add up to the record list, and each group's
    // records are exactly its count.
    for (const ViewChoices &v :
         {grouped(ViewChoices{}, 16), grouped(choices(QStringLiteral("e"), 0), 16),
          grouped(filtered(ViewChoices{}, 0, 2, 0), 15)}) {
        const int records = countRows(s, BuildCatalogueQuery(v, -1, false, -1));
        // The group list's vcount sum must equal the record list, so no record is lost or counted
        // twice across groups, including record 4 in the NULL group.
        QCOMPARE(countRows(s, BuildCatalogueQuery(v, v.GroupField, false, -1), "vcount"), records);
        // Group ids are collected and the query closed before countRows reuses the same MainQuery.
        auto &q = s.MainQuery;
        q.setSql(BuildCatalogueQuery(v, v.GroupField, false, -1));
        q.open();
        std::vector<std::pair<int, int>> groups;
        for (; !q.eof(); q.next())
            groups.emplace_back(q.isNull(0) ? -2 : int(q.asInteger(0)), int(q.asInteger(2)));
        q.close();
        for (const auto &[id, count] : groups)
            QCOMPARE(countRows(s, BuildCatalogueQuery(v, v.GroupField, true, id)), count);
    }
}

// QTEST_GUILESS_MAIN needs only a core application, since no widgets are created.
QTEST_GUILESS_MAIN(TestQueryBuilder)
#include "tst_querybuilder.moc"
