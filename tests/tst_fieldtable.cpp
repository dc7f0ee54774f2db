/*
 * Checks the field table from every side the program reads it. For each numbered field it checks
 * the display name, the record and result columns, the kind, the lookup, the XML element and the
 * CSV flag. It also covers the record value list that follows the fields with flags and the
 * picture, and the lookup of fields by names from outside. One test opens a test catalogue and
 * confirms that each record column exists in the WHISKY table. The same test confirms that each
 * field's result column comes back from the built record list query. The data rows are the
 * reference, so a change to the table must be mirrored in them.
 */
#include "TestCatalogue.h"

#include "CatalogueField.h"
#include "DataAccess.h"
#include "FieldTable.h"
#include "QueryBuilder.h"

#include <QTest>

using db::Field;
using db::FieldKind;

// Registering FieldKind lets it fill a QTest data column and be compared by QCOMPARE.
Q_DECLARE_METATYPE(db::FieldKind)

class TestFieldTable : public QObject {
    Q_OBJECT

private slots:
    void everyField_data();
    void everyField();
    void recordValues();
    void columnsExistInTheCatalogue();
    void namesFromOutside_data();
    void namesFromOutside();
};

void TestFieldTable::everyField_data()
{
    QTest::addColumn<int>("number"); // as settings files store it
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("result");
    QTest::addColumn<FieldKind>("kind");
    QTest::addColumn<int>("lookup");
    QTest::addColumn<QString>("element");
    QTest::addColumn<bool>("csvImport");
    // Each row is named after the field's display name, so a failure reports the field by name,
    // while n is the number that settings store.
    const auto row = [](int n, const char *name, const char *column, const char *result,
                        FieldKind kind, int lookup, const char *element, bool csv) {
        QTest::newRow(name) << n << QString::fromLatin1(name) << QString::fromLatin1(column)
                            << QString::fromLatin1(result) << kind << lookup
                            << QString::fromLatin1(element) << csv;
    };
    row(0, "Name", "name", "name", FieldKind::Text, -1, "name", true);
    row(1, "Age", "age", "age", FieldKind::Number, -1, "age", true);
    row(2, "Strength", "strength", "strength", FieldKind::Decimal, -1, "strength", true);
    row(3, "Volume", "volume", "volume", FieldKind::Decimal, -1, "volume", true);
    row(4, "Price", "price", "price", FieldKind::Decimal, -1, "price", true);
    row(5, "Rating", "rating", "rating", FieldKind::Number, -1, "rating", true);
    row(6, "Date Added", "dateadded", "dateadded", FieldKind::Date, -1, "dateadded", true);
    row(7, "Date Tasted", "datetasted", "datetasted", FieldKind::Date, -1, "datetasted", true);
    row(8, "Distilled", "distilled", "distilled", FieldKind::Number, -1, "distilled", true);
    row(9, "Bottled", "bottled", "bottled", FieldKind::Number, -1, "bottled", true);
    row(10, "Nose", "nose", "nose", FieldKind::Note, -1, "nose", true);
    row(11, "Taste", "taste", "taste", FieldKind::Note, -1, "taste", true);
    row(12, "Finish", "finish", "finish", FieldKind::Note, -1, "finish", true);
    row(13, "Comment", "comment", "comment", FieldKind::Note, -1, "comment", true);
    row(14, "URL", "url", "url", FieldKind::Note, -1, "url", true);
    // Lookup fields read a different result column from their record column: Location is stored as
    // "location" but the list query yields "Alocation". The lookup value is the index into the
    // lookup table, 0 to 6 here.
    row(15, "Location", "location", "Alocation", FieldKind::Lookup, 0, "location", true);
    row(16, "Distillery", "distillery", "Adistillery", FieldKind::Lookup, 1, "distillery", true);
    row(17, "Category", "cat", "Acategory", FieldKind::Lookup, 2, "category", true);
    row(18, "Type", "type", "Atype", FieldKind::Lookup, 3, "type", true);
    row(19, "Group", "group", "Agroup", FieldKind::Lookup, 4, "group", true);
    row(20, "Bottler", "bottler", "Abottler", FieldKind::Lookup, 5, "bottler", true);
    row(21, "Color", "color", "Acolor", FieldKind::Lookup, 6, "color", true);
    // Computed fields have no XML element and are not imported from CSV; an empty element here
    // matches a null xmlElement, which the test maps to an empty QString.
    row(22, "BFYB Rating", "bfyb", "bfyb", FieldKind::Computed, -1, "", false);
    row(23, "Price per Liter", "ppl", "ppl", FieldKind::Computed, -1, "", false);
}

void TestFieldTable::everyField()
{
    QFETCH(int, number);
    QFETCH(QString, name);
    QFETCH(QString, column);
    QFETCH(QString, result);
    QFETCH(FieldKind, kind);
    QFETCH(int, lookup);
    QFETCH(QString, element);
    QFETCH(bool, csvImport);

    // fieldOf turns a stored number into a Field and is empty outside the table; fieldNumber must
    // give back the same number.
    const auto field = db::fieldOf(number);
    QVERIFY(field);
    QCOMPARE(db::fieldNumber(*field), number);
    const db::FieldInfo &info = db::fieldInfo(*field);
    QCOMPARE(QString::fromLatin1(info.displayName), name);
    QCOMPARE(QString::fromLatin1(info.recordColumn), column);
    QCOMPARE(QString::fromLatin1(info.resultColumn), result);
    QCOMPARE(info.kind, kind);
    // A missing lookup is compared as -1, so a non-lookup field that carries a lookup index fails
    // here.
    QCOMPARE(info.lookup ? int(*info.lookup) : -1, lookup);
    QCOMPARE(info.xmlElement ? QString::fromLatin1(info.xmlElement) : QString(), element);
    QCOMPARE(info.csvImport, csvImport);
    // The lookup table's record column must agree with the field's, e.g. lookup 2 reads "cat" just
    // as Category does.
    if (info.lookup)
        QCOMPARE(QString::fromLatin1(db::lookupInfo(*info.lookup).recordColumn), column);
    // The view's numbering is the same table.
    QCOMPARE(&catalogueField(number), &info);
    // Text search covers the Text, Note and Lookup kinds; Number, Decimal, Date and Computed
    // fields are not text fields.
    QCOMPARE(isTextField(number),
             kind == FieldKind::Text || kind == FieldKind::Note || kind == FieldKind::Lookup);
    // Looking the display name back up must give the same field, which only holds while display
    // names stay unique.
    QCOMPARE(db::fieldNamed(name), field);
}

void TestFieldTable::recordValues()
{
    // Fields 0..21, then the flags and the picture: the order of the XML import list in settings.
    for (int p = 0; p < db::BookmarkValue; ++p)
        QCOMPARE(&db::recordValueInfo(p), &db::fieldInfo(Field(p)));
    QCOMPARE(QLatin1String(db::recordValueInfo(db::BookmarkValue).xmlElement),
             QLatin1String("bookmark"));
    QCOMPARE(QLatin1String(db::recordValueInfo(db::WishValue).xmlElement), QLatin1String("wish"));
    QCOMPARE(QLatin1String(db::recordValueInfo(db::ImageValue).xmlElement),
             QLatin1String("imagedata"));
    QCOMPARE(QLatin1String(db::recordValueInfo(db::ImageValue).recordColumn), QLatin1String("img"));
    QCOMPARE(db::recordValueInfo(db::WishValue).kind, FieldKind::Flag);
    // 25 values: the fields up to the bookmark, then the bookmark and wish flags and the picture.
    QCOMPARE(db::RecordValueCount, 25);
    QCOMPARE(QLatin1String(xmlImportEntryName(24)), QLatin1String("Image"));
    // One past the last entry yields an empty name rather than failing.
    QCOMPARE(QLatin1String(xmlImportEntryName(25)), QLatin1String(""));
    QVERIFY(!db::fieldOf(-1));
    // 24 is a record value position, the picture, but not a field number, so fieldOf rejects it.
    QVERIFY(!db::fieldOf(24));
}

void TestFieldTable::columnsExistInTheCatalogue()
{
    TestCatalogue c;
    db::CatalogueSession &s = c.session();
    for (int p = 0; p < db::RecordValueCount; ++p) {
        const QString column = QString::fromLatin1(db::recordValueInfo(p).recordColumn);
        // Each record column must appear in Firebird's RDB$RELATION_FIELDS for the WHISKY table;
        // the column name is given as the failure message.
        QVERIFY2(
            c.scalar(QStringLiteral("SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                                    "'WHISKY' AND RDB$FIELD_NAME = '%1'")
                         .arg(column)) == QLatin1String("1"),
            qPrintable(column));
    }
    // Every field's result column and filter expression work in the record list.
    s.MainTransaction.start();
    // Each field is tried as both the search and the sort field with the text "1", so opening the
    // query makes the database parse that field's filter expression as well as its result column.
    for (int f = 0; f < db::FieldCount; ++f) {
        ViewChoices choices;
        choices.SortField = sanitizeSortField(f);
        choices.SearchField = f;
        choices.findText = QStringLiteral("1");
        s.MainQuery.setSql(BuildCatalogueQuery(choices, -1, false, -1));
        s.MainQuery.open();
        // The result column must be present by name in the opened query.
        QVERIFY2(s.MainQuery.columnIndex(QLatin1String(db::fieldInfo(Field(f)).resultColumn)) >= 0,
                 db::fieldInfo(Field(f)).displayName);
        s.MainQuery.close();
    }
    // All the queries run in one transaction, committed once at the end.
    s.MainTransaction.commit();
}

void TestFieldTable::namesFromOutside_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("field");
    QTest::newRow("display name") << QStringLiteral("Price per Liter") << 23;
    // Matching ignores case: "distillery" finds the field whose display name is Distillery.
    QTest::newRow("any case") << QStringLiteral("distillery") << 16;
    // XML element names are accepted as well as display names.
    QTest::newRow("element") << QStringLiteral("datetasted") << 7;
    QTest::newRow("unknown") << QStringLiteral("Peat") << -1;
    // A null name finds nothing.
    QTest::newRow("empty") << QString() << -1;
    // "imagedata" is the picture's element, a record value but not a field, so it is not found.
    QTest::newRow("extra value") << QStringLiteral("imagedata") << -1;
}

void TestFieldTable::namesFromOutside()
{
    QFETCH(QString, name);
    QFETCH(int, field);
    const auto found = db::fieldNamed(name);
    QCOMPARE(found ? int(*found) : -1, field);
}

QTEST_GUILESS_MAIN(TestFieldTable)
#include "tst_fieldtable.moc"
