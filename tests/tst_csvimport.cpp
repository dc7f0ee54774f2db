/*
 * Tests reading CSV files into a TestCatalogue through ImportCsv and ReadCsv. It covers how each
 * value is converted for its field and the default locale, which encodings and line forms are
 * read, and how lookup values are added. It also checks that an import is stored whole or not at
 * all when a line fails, the user cancels, the device fails or events meddle with the shared
 * transaction. Round trips through ExportCsv check that what is written comes back unchanged. The
 * helper classes feed the import a progress reporter that cancels or runs code at each step, or a
 * device that fails.
 */
#include "TestCatalogue.h"

#include "CsvError.h"
#include "CsvExport.h"
#include "CsvImport.h"
#include "CsvRecordWriter.h"
#include "DbError.h"
#include "ProgressReporter.h"
#include "ViewChoices.h"

#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QTest>
#include <functional>
#include <cstring>

using namespace exchange;

class TestCsvImport : public QObject {
    Q_OBJECT
private slots:
    // Tests set the default locale, and cleanup restores C so it does not carry over to the next
    // test.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void conversions_data();
    void conversions();
    void fileForms_data();
    void fileForms();
    void lookupsAddedOnce();
    void failingLineLeavesNothing_data();
    void failingLineLeavesNothing();
    void binaryFileIsAllOrNothing();
    void eventsDuringImportStoreNothingOfIt_data();
    void eventsDuringImportStoreNothingOfIt();
    void cancelUndoesTheImport();
    void readErrorUndoesTheImport();
    void nothingStarts();
    void awkwardTextsComeBackExactly_data();
    void awkwardTextsComeBackExactly();
    void unsplittableLineStopsTheImport();
    void strayQualifierReadsEveryLine();
    void roundTrip_data();
    void roundTrip();
};

namespace {

// Base settings: semicolon delimiter, double quote qualifier, no header skipped. Each test adds
// its own fields.
const CsvSettings Semicolons{{}, u';', u'"', false};

// Writes the bytes to in.csv in the catalogue's folder, replacing what an earlier call wrote, and
// stops the whole run if the write is short.
QString writeFile(const TestCatalogue &c, const QByteArray &bytes)
{
    const QString path = c.folder() + QStringLiteral("/in.csv");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write the test file");
    return path;
}

// Works on a copy of settings, so Semicolons stays as declared.
CsvImportResult import(TestCatalogue &c, const QByteArray &bytes, QList<int> fields,
                       bool ignoreHead = false, CsvSettings settings = Semicolons)
{
    settings.csvFields = std::move(fields);
    settings.csvIgnoreHead = ignoreHead;
    return ImportCsv(c.session(), settings, writeFile(c, bytes));
}

QString count(TestCatalogue &c, const QString &from)
{
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + from);
}

// Stops when the given number of records has been reported.
class StopAt final : public ProgressReporter {
public:
    explicit StopAt(qint64 n) : m_n(n) {}
    void begin(const QString &, qint64, bool) override {}
    // advance gets the count done so far, and a false answer cancels: with n = 2, advance(1) goes
    // on and advance(2) stops.
    bool advance(qint64 done) override { return done < m_n; }
    void end() override {}

private:
    qint64 m_n;
};

// Runs an action at every step, as an event handled while the progress dialog pumps would.
class DuringImport final : public ProgressReporter {
public:
    explicit DuringImport(std::function<void()> action) : m_action(std::move(action)) {}
    void begin(const QString &, qint64, bool) override {}
    // Runs the action on every step and never cancels.
    bool advance(qint64) override
    {
        m_action();
        return true;
    }
    void end() override {}

private:
    std::function<void()> m_action;
};

// Hands out its bytes once, then fails as a disk that went away would.
class FailingDevice final : public QIODevice {
public:
    explicit FailingDevice(QByteArray bytes) : m_bytes(std::move(bytes))
    {
        // Opened at construction, so a reader can use it at once.
        open(QIODevice::ReadOnly);
    }

protected:
    // Hands out at most max bytes per call and drops them. Once nothing is left, every call
    // returns -1 with an error string, so the data ends in a read error instead of at end of file.
    qint64 readData(char *data, qint64 max) override
    {
        if (m_bytes.isEmpty()) {
            setErrorString(QStringLiteral("Input/output error"));
            return -1;
        }
        const qint64 n = std::min<qint64>(max, m_bytes.size());
        std::memcpy(data, m_bytes.constData(), size_t(n));
        m_bytes.remove(0, n);
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
};

} // namespace

void TestCsvImport::conversions_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QList<int>>("fields");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("condition"); // holds for the one imported record

    const QString de = QStringLiteral("de_DE"), us = QStringLiteral("en_US");
    // Each line is imported alone, and condition must hold for the single record it adds. Text
    // that is no number gives 0, and a number keeps its sign.
    QTest::newRow("letters for Age")
        << QByteArray("x;twelve;") << QList<int>{0, 1} << us << R"("age" = 0)";
    QTest::newRow("whole number Age")
        << QByteArray("x;-12;") << QList<int>{0, 1} << us << R"("age" = -12)";
    // Decimals are read in the default locale's notation, and the point form is accepted under the
    // comma locale too. Under the point locale 4,5 is no number and gives 0.
    QTest::newRow("4,5 under the comma")
        << QByteArray("4,5;") << QList<int>{2} << de << R"("strength" = 4.5)";
    QTest::newRow("4,5 under the point")
        << QByteArray("4,5;") << QList<int>{2} << us << R"("strength" = 0)";
    QTest::newRow("4.5 under the comma")
        << QByteArray("4.5;") << QList<int>{2} << de << R"("strength" = 4.5)";
    QTest::newRow("4.5 under the point")
        << QByteArray("4.5;") << QList<int>{2} << us << R"("strength" = 4.5)";
    QTest::newRow("letters for Price")
        << QByteArray("cheap;") << QList<int>{4} << us << R"("price" = 0)";
    // Rating takes 7.0 as 7.
    QTest::newRow("Rating read as a decimal")
        << QByteArray("7.0;") << QList<int>{5} << us << R"("rating" = 7)";
    // An unreadable volume leaves the default 0.7 and the ppl column at 0.
    QTest::newRow("unreadable Volume keeps the default")
        << QByteArray("x;none;") << QList<int>{0, 3} << us << R"("volume" = 0.7 AND "ppl" = 0)";
    // Names are cut to their first 125 characters.
    QTest::newRow("130-character name")
        << QByteArray(130, 'n') + ";" << QList<int>{0} << us
        << QStringLiteral(R"(CHAR_LENGTH("name") = 125 AND "name" = '%1')").arg(QString(125, u'n'));
    QTest::newRow("apostrophes in name and note")
        << QByteArray("O'Brien;it's;") << QList<int>{0, 13} << us
        << R"("name" = 'O''Brien' AND "comment" = 'it''s')";
    QTest::newRow("date in the user's notation, comma locale")
        << QByteArray("05.03.2024;") << QList<int>{6} << de << R"("dateadded" = '2024-03-05')";
    QTest::newRow("date in the user's notation, point locale")
        << QByteArray("3/5/2024;") << QList<int>{7} << us << R"("datetasted" = '2024-03-05')";
    // 2024-03-05 does not fit the German short form, yet it is still stored as that date.
    QTest::newRow("other date text read by the engine")
        << QByteArray("2024-03-05;") << QList<int>{6} << de << R"("dateadded" = '2024-03-05')";
    // A qualified value may hold the delimiter and a CR LF, and the age after it is still read as
    // the next value.
    QTest::newRow("multi-line qualified note")
        << QByteArray("\"a;\r\nb\";12;") << QList<int>{10, 1} << us
        << R"("nose" = 'a;' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'b' AND "age" = 12)";
    QTest::newRow("1 MB line: a note longer than any SQL literal")
        << QByteArray(1000000, 'w') + ";" << QList<int>{11} << us
        << R"(CHAR_LENGTH("taste") = 1000000)";
    // Empty values, qualified or not, leave a field at its default. Values past the field list,
    // and fields outside what the import fills, are skipped.
    QTest::newRow("empty values keep the defaults")
        << QByteArray("x;;\"\";") << QList<int>{0, 1, 2} << us
        << R"("name" = 'x' AND "age" = 0 AND "strength" = 0)";
    QTest::newRow("values without a field ignored")
        << QByteArray("x;7;8;9;") << QList<int>{0, 1} << us
        << R"("name" = 'x' AND "age" = 7 AND "bottled" = 0)";
    QTest::newRow("fields the import does not fill ignored")
        << QByteArray("x;9.5;12;3;") << QList<int>{0, 22, 1, 99} << us
        << R"("name" = 'x' AND "age" = 12 AND "distilled" = 0)";
    // Texts under fields 20 and 21 become rows of BOTTLERS and COLORS that the record points to.
    QTest::newRow("Bottler and Color added to their lists")
        << QByteArray("x;Cadenhead;Amber;") << QList<int>{0, 20, 21} << us
        << R"(EXISTS (SELECT 1 FROM BOTTLERS b WHERE b."bid" = whisky."bottler" AND b."value" = 'Cadenhead'))"
           R"( AND EXISTS (SELECT 1 FROM COLORS c WHERE c."clid" = whisky."color" AND c."value" = 'Amber'))";
}

void TestCsvImport::conversions()
{
    QFETCH(QByteArray, line);
    QFETCH(QList<int>, fields);
    QFETCH(QString, locale);
    QFETCH(QString, condition);

    QLocale::setDefault(QLocale(locale));
    TestCatalogue c;
    // The line gets its CR LF here, so the rows in conversions_data hold none.
    const CsvImportResult r = import(c, line + "\r\n", fields);
    QVERIFY(r.started);
    QCOMPARE(r.records, 1);
    QCOMPARE(count(c, QStringLiteral("whisky")), QStringLiteral("1"));
    // With exactly one record in the table, a count of 1 for the condition means that record meets
    // it.
    QCOMPARE(count(c, QStringLiteral("whisky WHERE ") + condition), QStringLiteral("1"));
}

void TestCsvImport::fileForms_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ignoreHead");
    QTest::addColumn<QString>("names"); // by id, joined by "|"

    const QByteArray bom("\xEF\xBB\xBF");
    QTest::newRow("mark, header skipped") << bom + "Name;\r\nGlen X;\r\n" << true << "Glen X";
    // With the header skip off, the header line Name becomes a record of its own.
    QTest::newRow("mark, header read as a record") << bom + "Name;\r\nGlen X;\r\n"
                                                   << false << "Name|Glen X";
    QTest::newRow("mark, no header") << bom + "Glen X;\r\n" << false << "Glen X";
    // UTF-8 is recognised without the mark, and LF alone ends a line.
    QTest::newRow("UTF-8 without mark")
        << QByteArray("Caf\xC3\xA9;\n\xC3\x86r\xC3\xB8;\n") << false << "Café|Ærø";
    // These bytes are not valid UTF-8, and the name comes back as read in Windows-1252.
    QTest::newRow("Windows-1252") << QByteArray("Caf\xE9 \x80;\r\n") << false << "Café €";
    // Only a; yields a record. The empty lines, the line of bare delimiters, and x and bb, which
    // no delimiter follows, add none.
    QTest::newRow("empty and valueless lines add nothing")
        << QByteArray("\r\na;\r\n;;;\r\nx\r\n\r\nbb") << false << "a";
}

void TestCsvImport::fileForms()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ignoreHead);
    QFETCH(QString, names);

    TestCatalogue c;
    import(c, bytes, {0}, ignoreHead);
    // LIST over the names ordered by wid gives the records in file order, joined by |.
    QCOMPARE(c.scalar(QStringLiteral(
                 R"(SELECT LIST("name", '|') FROM (SELECT "name" FROM whisky ORDER BY "wid"))")),
             names);
}

void TestCsvImport::lookupsAddedOnce()
{
    TestCatalogue c;
    // Ardbeg and the group New Place appear more than once but must be stored once each, and the
    // empty location of C stays NULL.
    const QByteArray file = "A;Ardbeg;Islay;New Place;\r\n"
                            "B;Lagavulin;Islay;New Place;\r\n"
                            "C;Ardbeg;;New Place;\r\n";
    QCOMPARE(import(c, file, {0, 16, 15, 19}).records, 3);
    QCOMPARE(count(c, QStringLiteral("DISTILLERIES")), QStringLiteral("2"));
    QCOMPARE(count(c, QStringLiteral("LOCATIONS")), QStringLiteral("11")); // Islay is a seed value
    QCOMPARE(count(c, QStringLiteral(R"(GROUPS WHERE "value" = 'New Place')")),
             QStringLiteral("1"));
    QCOMPARE(
        count(
            c,
            QStringLiteral(
                R"(whisky w JOIN DISTILLERIES d ON d."did" = w."distillery" WHERE d."value" = 'Ardbeg')")),
        QStringLiteral("2"));
    // Islay is found among the seed values, here at lid 2, instead of being added.
    QCOMPARE(
        count(
            c,
            QStringLiteral(
                R"(whisky w JOIN LOCATIONS l ON l."lid" = w."location" WHERE l."value" = 'Islay' AND l."lid" = 2)")),
        QStringLiteral("2"));
    QCOMPARE(count(c, QStringLiteral(R"(whisky WHERE "location" IS NULL AND "name" = 'C')")),
             QStringLiteral("1"));
}

void TestCsvImport::failingLineLeavesNothing_data()
{
    QTest::addColumn<QByteArray>("badLine");
    QTest::newRow("date the engine rejects") << QByteArray("Bad;31.02.2024;New Distillery;");
    QTest::newRow("age too large for its column") << QByteArray("Bad;99999;New Distillery;");
}

// Earlier work pending in the transaction survives; of the import nothing remains: neither the
// records before the bad line nor the lookup values it added.
void TestCsvImport::failingLineLeavesNothing()
{
    QFETCH(QByteArray, badLine);
    // Under the German locale 31.02.2024 is taken as a date, which the engine then rejects.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    TestCatalogue c;
    auto &s = c.session();
    // An insert left uncommitted before the import; it must still be there afterwards.
    s.MainQuery.setSql(
        QStringLiteral(R"(INSERT INTO whisky ("wid", "name") VALUES(1000, 'Pending'))"));
    s.MainQuery.execute();

    // The bad value goes under dateadded (6) for the date row and under age (1) for the other.
    const int field = badLine.contains("31.02") ? 6 : 1;
    const QByteArray file = "Good;1;First Distillery;\r\n" + badLine + "\r\nLater;2;Other;\r\n";
    QVERIFY_THROWS_EXCEPTION(db::DbError, import(c, file, {0, field, 16}));
    QVERIFY(!s.MainTransaction.isActive());
    QCOMPARE(c.scalar(QStringLiteral(R"(SELECT LIST("name") FROM whisky)")),
             QStringLiteral("Pending"));
    QCOMPARE(count(c, QStringLiteral("DISTILLERIES")), QStringLiteral("0"));
}

void TestCsvImport::binaryFileIsAllOrNothing()
{
    TestCatalogue c;
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    QRandomGenerator g(7);
    QByteArray bytes(200000, Qt::Uninitialized);
    for (char &b : bytes)
        b = char(g.bounded(256));
    // The import may take some lines as records or refuse the file. Either way, the table must
    // hold exactly what it reported.
    qint64 added = -1;
    try {
        added = import(c, bytes, {0, 13, 16, 1, 2, 6}).records;
        qInfo("random bytes: %lld records added", added);
    } catch (const std::exception &e) {
        qInfo("random bytes refused: %s", qPrintable(QString::fromUtf8(e.what()).simplified()));
        added = 0; // refused as a whole
    }
    QVERIFY(!c.session().MainTransaction.isActive());
    QCOMPARE(count(c, QStringLiteral("whisky")), QString::number(added));
}

void TestCsvImport::eventsDuringImportStoreNothingOfIt_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("a refill commits, then a line fails")
        << "commit" << QByteArray("One;\r\nTwo;\r\nBad;31.02.2024;\r\n");
    QTest::newRow("a failing read rolls back")
        << "failing read" << QByteArray("One;\r\nTwo;\r\nThree;\r\n");
}

// An import is all there or not there, whatever the events handled meanwhile do to the shared
// write transaction.
void TestCsvImport::eventsDuringImportStoreNothingOfIt()
{
    QFETCH(QString, event);
    QFETCH(QByteArray, file);
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    TestCatalogue c;
    auto &s = c.session();
    // The action runs at every progress step of the import, on the same session the import writes
    // through.
    DuringImport progress([&] {
        if (event == u"commit") {
            // Committing midway must not make the lines already read stick once the bad date
            // fails.
            s.MainTransaction.commit();
            return;
        }
        // A statement on a missing table fails on the shared MainQuery, and the error is swallowed
        // here. The import must still throw, with all three good lines undone.
        s.MainQuery.setSql(QStringLiteral("SELECT * FROM no_such_table"));
        try {
            s.MainQuery.open();
        } catch (const db::DbError &) {
        }
    });
    CsvSettings settings = Semicolons;
    settings.csvFields = {0, 6};
    QVERIFY_THROWS_EXCEPTION(db::DbError, ImportCsv(s, settings, writeFile(c, file), &progress));
    QVERIFY(!s.MainTransaction.isActive());
    QCOMPARE(count(c, QStringLiteral("whisky")), QStringLiteral("0"));
}

void TestCsvImport::cancelUndoesTheImport()
{
    TestCatalogue c;
    // Stops at the second reported record while the file has three lines. The cancelled import
    // keeps neither records nor the New distillery.
    StopAt stop(2);
    CsvSettings settings = Semicolons;
    settings.csvFields = {0, 16};
    const CsvImportResult r =
        ImportCsv(c.session(), settings, writeFile(c, "a;New;\r\nb;New;\r\nc;New;\r\n"), &stop);
    QVERIFY(r.cancelled);
    QCOMPARE(count(c, QStringLiteral("whisky")), QStringLiteral("0"));
    QCOMPARE(count(c, QStringLiteral("DISTILLERIES")), QStringLiteral("0"));
}

void TestCsvImport::readErrorUndoesTheImport()
{
    TestCatalogue c;
    // The device delivers all its bytes, then fails when the reader asks for more.
    FailingDevice device("a;New;\r\nb;New;\r\nc;"); // the last line is cut off by the failure
    CsvSettings settings = Semicolons;
    settings.csvFields = {0, 16};
    // ReadCsv takes a device instead of a path. The read error surfaces as CsvError and undoes the
    // two complete lines.
    QVERIFY_THROWS_EXCEPTION(CsvError, ReadCsv(c.session(), settings, device));
    QVERIFY(!c.session().MainTransaction.isActive());
    QCOMPARE(count(c, QStringLiteral("whisky")), QStringLiteral("0"));
    QCOMPARE(count(c, QStringLiteral("DISTILLERIES")), QStringLiteral("0"));
}

void TestCsvImport::nothingStarts()
{
    TestCatalogue c;
    // With neither a delimiter nor a qualifier, the import does not start.
    CsvSettings none{{0}, QChar(), QChar(), false};
    QVERIFY(!ImportCsv(c.session(), none, writeFile(c, "a;\r\n")).started);
    // A missing file also means no start rather than an error.
    QVERIFY(
        !ImportCsv(c.session(), Semicolons, c.folder() + QStringLiteral("/missing.csv")).started);
    // A qualifier alone is enough: "a" is read as the name a.
    CsvSettings qualifierOnly{{0}, QChar(), u'"', false};
    QCOMPARE(ImportCsv(c.session(), qualifierOnly, writeFile(c, "\"a\"\r\n")).records, 1);
    QCOMPARE(c.scalar(QStringLiteral(R"(SELECT LIST("name") FROM whisky)")), QStringLiteral("a"));
}

void TestCsvImport::roundTrip_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QString>("qualifier");
    QTest::newRow("point locale, comma, double quote") << "en_US"
                                                       << ","
                                                       << "\"";
    QTest::newRow("comma locale, semicolon, apostrophe") << "de_DE"
                                                         << ";"
                                                         << "'";
}

// Every importable field written with a header and read back into an empty catalogue gives the
// same records: exporting both catalogues yields the same bytes.
void TestCsvImport::roundTrip()
{
    QFETCH(QString, locale);
    QFETCH(QString, delimiter);
    QFETCH(QString, qualifier);
    QLocale::setDefault(QLocale(locale));

    TestCatalogue source;
    // Lookup texts holding commas, semicolons, apostrophes and both qualifiers test the quoting in
    // both locales.
    source.exec(QStringLiteral(
        R"(INSERT INTO DISTILLERIES ("did", "value") VALUES(1, 'Señor''s, "Best"; Ltd'))"));
    source.exec(QStringLiteral(
        R"(INSERT INTO BOTTLERS ("bid", "value") VALUES(1, 'Gordon & MacPhail; "Connoisseurs"'))"));
    source.exec(
        QStringLiteral(R"(INSERT INTO COLORS ("clid", "value") VALUES(1, 'Bernstein, tief'))"));
    // One record with every importable value set, including a CR LF inside the nose, non-Latin
    // text and an empty comment. Records 2 and 3 leave most fields at their defaults.
    source.exec(QStringLiteral(
        R"(INSERT INTO whisky ("wid", "name", "age", "strength", "volume", "price", "rating", "dateadded", "datetasted", "distilled", "bottled", "nose", "taste", "finish", "comment", "url", "location", "distillery", "cat", "type", "group", "bottler", "color") )"
        R"(VALUES(1, 'Ærø "Single", cask; 1', 12, 46.3, 0.75, 59.99, 8, '2023-01-31', '2024-12-01', 1999, 2011, 'Torf, Rauch' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'und ''Salz''', '日本', 'long; "dry"', '', 'https://a.example/x?a=1;b=2', 2, 1, 1, 3, 10, 1, 1))"));
    source.exec(QStringLiteral(
        R"(INSERT INTO whisky ("wid", "name", "dateadded") VALUES(2, 'Plain', '2020-02-29'))"));
    source.exec(QStringLiteral(
        R"(INSERT INTO whisky ("wid", "name", "dateadded", "volume", "price") VALUES(3, 'x', '2021-07-04', 0.5, 0.25))"));

    // The header is written on export and skipped on import, since the same settings serve both.
    CsvSettings settings{{}, delimiter[0], qualifier[0], true};
    // Every field the import can fill, in table order.
    for (int f = 0; f < CsvImportFieldCount; ++f)
        settings.csvFields << f;
    const QString first = source.folder() + QStringLiteral("/first.csv");
    QCOMPARE(ExportCsv(source.session(), ViewChoices{}, settings, first), 3);

    TestCatalogue target;
    // The target holds none of the source's records or added lookup values, so these must come
    // from the file.
    QCOMPARE(ImportCsv(target.session(), settings, first).records, 3);
    const QString second = target.folder() + QStringLiteral("/second.csv");
    QCOMPARE(ExportCsv(target.session(), ViewChoices{}, settings, second), 3);

    QFile a(first), b(second);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QByteArray bytes = a.readAll();
    // Checks that the lookup texts really are in the file, so equal bytes cannot come from both
    // exports leaving them out.
    QVERIFY(bytes.contains(QStringLiteral("日本").toUtf8()));
    QVERIFY(bytes.contains("Gordon & MacPhail"));
    QVERIFY(bytes.contains("Bernstein"));
    // Equal bytes mean every exported value came back the same.
    QCOMPARE(b.readAll(), bytes);
}

void TestCsvImport::awkwardTextsComeBackExactly_data()
{
    QTest::addColumn<QString>("qualifier");
    QTest::addColumn<QString>("text");
    const QString dq = QStringLiteral("\""), ap = QStringLiteral("'");
    // Line breaks at the edges or nothing but line breaks, then qualifiers inside, at the edges or
    // next to the delimiter.
    QTest::newRow("starts with a line break") << dq << "\r\nPeat";
    QTest::newRow("line breaks only") << dq << "\r\n\r\n";
    QTest::newRow("ends with a line break") << dq << "Peat\r\n";
    QTest::newRow("qualifiers inside") << dq << "Springbank 12\" cask \"old\"";
    QTest::newRow("qualifier first and last") << dq << "\"quoted\"";
    QTest::newRow("delimiter, qualifier and break") << ap << "it's;\r\n'x';";
}

// Texts placed in a name and a note are exported and imported back unchanged, with the records
// before and after them intact.
void TestCsvImport::awkwardTextsComeBackExactly()
{
    QFETCH(QString, qualifier);
    QFETCH(QString, text);
    TestCatalogue source;
    auto &s = source.session();
    s.MainQuery.setSql(
        QStringLiteral(R"(INSERT INTO whisky ("wid", "name", "nose") VALUES(?, ?, ?))"));
    // Names are cut to 125 characters, the name limit seen in conversions, so the comparison uses
    // the cut text.
    const QStringList names{QStringLiteral("Before"), text.left(125), QStringLiteral("After")};
    for (int i = 0; i < 3; ++i) {
        // Positional parameters are bound by index, one record per execute.
        s.MainQuery.setParam(0, i + 1);
        s.MainQuery.setParam(1, names[i]);
        s.MainQuery.setParam(2, i == 1 ? text : QStringLiteral("plain"));
        s.MainQuery.execute();
    }
    s.MainTransaction.commit();
    // Name and nose, fields 0 and 10, with the case's qualifier.
    CsvSettings settings{{0, 10}, u';', qualifier[0], false};
    const QString file = source.folder() + QStringLiteral("/out.csv");
    QCOMPARE(ExportCsv(s, ViewChoices{}, settings, file), 3);

    TestCatalogue target;
    QCOMPARE(ImportCsv(target.session(), settings, file).records, 3);
    auto &q = target.session().MainQuery;
    q.setSql(QStringLiteral(R"(SELECT "name", "nose" FROM whisky)"));
    QStringList read;
    for (q.open(); !q.eof(); q.next())
        read << q.asString(0) + u'|' + q.asString(1);
    q.close();
    // Both lists are sorted, so the order of records in the target does not matter.
    read.sort();
    QStringList written{names[0] + QStringLiteral("|plain"), names[1] + u'|' + text,
                        names[2] + QStringLiteral("|plain")};
    written.sort();
    QCOMPARE(read, written);
}

// A qualified value that never closes is an error that names the line where it opened; nothing
// of the file stays.
void TestCsvImport::unsplittableLineStopsTheImport()
{
    TestCatalogue c;
    try {
        import(c, "a;\r\n\"b;\r\nc;\r\n", {0});
        QFAIL("no error");
    } catch (const CsvError &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Line 2 ")), qPrintable(e.message()));
    }
    // Line a, read before the error, is not kept either.
    QVERIFY(!c.session().MainTransaction.isActive());
    QCOMPARE(count(c, QStringLiteral("whisky")), QStringLiteral("0"));
}

void TestCsvImport::strayQualifierReadsEveryLine()
{
    TestCatalogue c;
    // A qualifier in the middle of a value is plain text and opens no qualified value, so all five
    // lines become records.
    QCOMPARE(import(c, "Springbank 12\" cask;\r\nB;\r\nC;\r\nD;\r\nE;\r\n", {0}).records, 5);
    QCOMPARE(c.scalar(QStringLiteral(
                 R"(SELECT "name" FROM whisky WHERE "name" STARTING WITH 'Spring')")),
             QStringLiteral("Springbank 12\" cask"));
}

QTEST_GUILESS_MAIN(TestCsvImport)
#include "tst_csvimport.moc"
