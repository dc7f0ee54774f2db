/*
 * Tests the report writer end to end: each test builds a temporary catalogue, inserts bottles with
 * plain SQL, has ReadReportData gather the view and WriteReportPdf draw it, then reads the PDF
 * back through the poppler-utils tools pdftotext, pdfinfo and pdfimages. The page planner is also
 * checked on its own with synthetic data in which a record's height is its wid, so every page
 * break can be traced by hand. A progress reporter that refuses at a chosen advance drives the
 * cancel cases. The command line program is run as a child process against a catalogue the test
 * has committed and released. Most PDFs go into one temporary folder kept for the whole run; the
 * tests about failed or cancelled writes use the catalogue's own folder so its listing can be
 * compared before and after.
 */
#include "TestCatalogue.h"
#include "TestPictures.h"

#include <CatalogueStats.h>
#include <DataAccess.h>
#include <ProgressReporter.h>
#include <QueryBuilder.h>
#include <ReportCard.h>
#include <ReportData.h>
#include <ReportPdf.h>
#include <ReportPictures.h>
#include <ReportPlan.h>
#include <ReportText.h>
#include <UserLocale.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

using namespace report;

namespace {

// One record to insert; some fields are spliced into the SQL text as they stand, others are bound,
// see addBottle.
struct Bottle {
    QString name;
    QString distillery; // empty for none
    // Spliced unquoted into the INSERT, so it must be a numeric literal; "0" is how the fixtures
    // mark a bottle without a price.
    QString price;
    QString nose;
    QByteArray picture; // stored as the record's picture when not empty
};

// Inserts one bottle and commits at once, so each record is in the database before the next NextId
// call and before anything reads the catalogue.
void addBottle(TestCatalogue &c, const Bottle &b)
{
    db::CatalogueSession &s = c.session();
    const qint32 wid = db::NextId(s, QStringLiteral("wid"));
    // The distillery and picture columns get the SQL word NULL when absent, otherwise the id of
    // the lookup entry or of the stored picture.
    QString distillery = QStringLiteral("NULL");
    if (!b.distillery.isEmpty())
        distillery =
            QString::number(db::GetLookupId(s, b.distillery, db::LookupKind::Distillery).id);
    const QString img = b.picture.isEmpty()
                            ? QStringLiteral("NULL")
                            : QString::number(db::StorePicture(s, b.picture, false, 0));
    // Age, strength, volume and rating are the same for every bottle; only name and nose go in as
    // bound parameters, so their text needs no quoting.
    s.MainQuery.setSql(
        QStringLiteral(
            R"(INSERT INTO whisky ("wid", "name", "age", "strength", "price", "volume", "rating", "distillery", "img", "nose") )"
            R"(VALUES (%1, ?, 12, 46, %2, 0.7, 85, %3, %4, ?))")
            .arg(wid)
            .arg(b.price, distillery, img));
    s.MainQuery.setParam(0, b.name);
    s.MainQuery.setParam(1, b.nose);
    s.MainQuery.execute();
    s.MainTransaction.commit();
}

// Two distilleries, one record without; three records without a price.
const QList<Bottle> &cellar()
{
    // Built once and shared by every test that calls fill() without its own list. Worked figures:
    // Glen Dee holds 35.5 + 120 + 0 = 155.50 over 3 records, Ardmore 310 + 0 over 2, and Plain
    // Blend has no distillery; three prices are 0, leaving 3 priced records.
    static const QList<Bottle> bottles{
        {QStringLiteral("Glen Alpha"), QStringLiteral("Glen Dee"), QStringLiteral("35.5"), {}, {}},
        {QStringLiteral("Glen Beta"), QStringLiteral("Glen Dee"), QStringLiteral("120"), {}, {}},
        {QStringLiteral("Glen Gamma"), QStringLiteral("Glen Dee"), QStringLiteral("0"), {}, {}},
        {QStringLiteral("Ardmore Delta"), QStringLiteral("Ardmore"), QStringLiteral("310"), {}, {}},
        {QStringLiteral("Ardmore Eps"), QStringLiteral("Ardmore"), QStringLiteral("0"), {}, {}},
        {QStringLiteral("Plain Blend"), QString(), QStringLiteral("0"), {}, {}},
    };
    return bottles;
}

void fill(TestCatalogue &c, const QList<Bottle> &bottles = cellar())
{
    for (const Bottle &b : bottles)
        addBottle(c, b);
}

// Waits up to 60 seconds and returns the tool's standard output; on a time-out or a non-zero exit
// it warns with the tool's stderr and returns an empty string, so callers see no text, no page
// count or no images instead of an exception.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), p.readAllStandardError().constData());
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of one page (from 1), or of every page with 0.
QString pdfText(const QString &pdf, int page = 0)
{
    QStringList args;
    // pdftotext takes -f and -l as the first and last page; the trailing "-" sends the text to
    // standard output instead of a file.
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
             << QString::number(page);
    return run(QStringLiteral("pdftotext"), args << pdf << QStringLiteral("-"));
}

int pdfPages(const QString &pdf)
{
    // -1 stands for output without a "Pages:" line, which includes a failed run.
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                       .match(run(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The pixel sizes of the pictures embedded in the file.
QList<QSize> pdfImages(const QString &pdf)
{
    QList<QSize> sizes;
    const QStringList lines =
        run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split(u'\n');
    // pdfimages -list starts with a header line and a rule line, hence the two skipped; each later
    // line reads page, num, type, width, height and more, and only type "image" counts, so masks
    // listed beside a picture are not counted as pictures.
    for (const QString &line : lines.mid(2)) {
        const QStringList f = line.simplified().split(u' ');
        if (f.size() > 4 && f[2] == QLatin1String("image"))
            sizes << QSize(f[3].toInt(), f[4].toInt());
    }
    return sizes;
}

// A fixed date lets the expected text spell it. A refusal from the progress reporter during
// reading returns Cancelled before any picture reader is opened or any file is touched; the cards
// flag tells the reader which layout the data is for.
WriteResult writePdf(TestCatalogue &c, const ViewChoices &choices, const ReportOptions &options,
                     const QString &path, exchange::ProgressReporter *progress = nullptr)
{
    ReportData data;
    data.title = CatalogueTitle(c.path());
    data.date = QDate(2026, 3, 14);
    if (!ReadReportData(c.session().CatalogueDb, choices, options.layout == ReportLayout::Cards,
                        progress, data))
        return WriteResult::Cancelled;
    PictureReader pictures(c.session().CatalogueDb);
    return WriteReportPdf(path, data, options, pictures.loader(), progress);
}

// Says stop at its `stopAt`th advance (from 0) over every run it is given.
class StopAt final : public exchange::ProgressReporter {
public:
    explicit StopAt(int stopAt) : m_stopAt(stopAt) {}
    void begin(const QString &, qint64, bool) override {}
    // The post-increment compares the count before this call: with stopAt 3, calls 0, 1 and 2 go
    // on, call 3 says stop and leaves m_calls at 4, which cancelLeavesNoFile checks as stopAt + 1.
    bool advance(qint64) override { return m_calls++ != m_stopAt; }
    void end() override {}
    int calls() const { return m_calls; }

private:
    int m_stopAt;
    int m_calls = 0;
};

// A plan of records whose height is their wid, in groups of the given sizes (not grouped when
// there are none).
ReportData planData(const QList<int> &heights, const QList<int> &groupSizes)
{
    ReportData data;
    data.grouped = !groupSizes.isEmpty();
    int next = 0;
    // An ungrouped view is one group holding every record, so one loop covers both cases.
    for (int size : data.grouped ? groupSizes : QList<int>{int(heights.size())}) {
        ReportGroup &g = data.groups.emplace_back();
        for (int i = 0; i < size; ++i) {
            CatalogueNodeData &r = g.records.emplace_back();
            // Each record's height is carried in its wid, which m.record in plan() returns;
            // heights must hold at least as many entries as the group sizes add up to.
            r.wid = heights[next++];
            // Keeps the group's running sum in step with its records.
            g.sum.add(r);
        }
    }
    return data;
}

} // namespace

// Each *_data slot lists the rows for the test of the same name, which Qt Test runs once per row.
class TestReport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void plan_data();
    void plan();
    void inventoryText_data();
    void inventoryText();
    void cardsNeverSplit();
    void picturesDownscaled_data();
    void picturesDownscaled();
    void badInput_data();
    void badInput();
    void unwritableTarget_data();
    void unwritableTarget();
    void cancelLeavesNoFile_data();
    void cancelLeavesNoFile();
    void commandLine_data();
    void commandLine();

private:
    // Lives for the whole run, so a test that reuses a file name overwrites the previous row's
    // output.
    QTemporaryDir m_out;
};

void TestReport::initTestCase()
{
    // Prices and dates in a notation the expected texts can spell.
    QLocale::setDefault(QLocale::c());
    QVERIFY(m_out.isValid());
    // Without these tools run() would return empty text and every later check would fail for an
    // unrelated reason, so the run stops here instead.
    for (const char *tool : {"pdftotext", "pdfinfo", "pdfimages"})
        QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(),
                 "poppler-utils is missing (scripts/packages.txt)");
}

void TestReport::plan_data()
{
    QTest::addColumn<QList<int>>("heights"); // one per record
    QTest::addColumn<QList<int>>("groups");  // records per group; empty when not grouped
    QTest::addColumn<int>("columnHeads");
    QTest::addColumn<int>("pages");
    // Body 100, heading 10, spacing 0, totals 20, empty notice 30.
    QTest::newRow("all on one page") << QList<int>{10, 10, 10, 10, 10} << QList<int>{} << 0 << 1;
    // Body 100: two records of 40 end at 80, the third would end at 120, so it starts page 2,
    // where the totals follow at 40 to 60.
    QTest::newRow("a record that does not fit moves whole")
        << QList<int>{40, 40, 40} << QList<int>{} << 0 << 2;
    // The 150 record does not fit after 30, gets page 2 alone and is cut to the body height of
    // 100; the last 30 and the totals share page 3.
    QTest::newRow("a record taller than a page has one to itself")
        << QList<int>{30, 150, 30} << QList<int>{} << 0 << 3;
    // Heads 8 + 45 + 45 = 98 fill page 1; page 2 repeats the heads above the third record and ends
    // with the totals at 53 to 73.
    QTest::newRow("column heads on every page with records")
        << QList<int>{45, 45, 45} << QList<int>{} << 8 << 2;
    // Heads 5 + 45 + 45 = 95 leave 5, too little for totals of 20, so the totals go alone to page
    // 2, and a page with only totals carries no column heads.
    QTest::newRow("totals on a page of their own") << QList<int>{45, 45} << QList<int>{} << 5 << 2;
    QTest::newRow("a heading stays with its first record")
        << QList<int>{40, 40, 40} << QList<int>{2, 1} << 0 << 2;
    QTest::newRow("a group goes on under its heading")
        << QList<int>{30, 30, 30, 30, 30} << QList<int>{5} << 0 << 2;
    // With no records the plan is one page with the empty notice (30) and the totals (20), and no
    // column heads even though they have a height.
    QTest::newRow("empty view") << QList<int>{} << QList<int>{} << 8 << 1;
}

void TestReport::plan()
{
    QFETCH(QList<int>, heights);
    QFETCH(QList<int>, groups);
    QFETCH(int, columnHeads);
    QFETCH(int, pages);
    const ReportData data = planData(heights, groups);
    PlanMeasures m;
    m.body = 100;
    m.columnHeads = columnHeads;
    m.heading = 10;
    m.totals = 20;
    m.empty = 30;
    // Height is read from wid, matching planData.
    m.record = [](const CatalogueNodeData &r) { return qreal(r.wid); };
    const std::vector<ReportPage> plan = PlanPages(data, m);
    QCOMPARE(int(plan.size()), pages);

    // Track the next record expected across all pages, so the walk checks order and completeness
    // over the whole plan, not page by page.
    int nextGroup = 0, nextRecord = 0;
    for (std::size_t p = 0; p < plan.size(); ++p) {
        const auto &items = plan[p].items;
        QVERIFY(!items.empty());
        qreal bottom = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const PlacedItem &it = items[i];
            // The small tolerances absorb rounding in qreal positions.
            QVERIFY2(it.top >= bottom - 1e-9, "items overlap");
            QVERIFY2(it.top + it.height <= m.body + 1e-9, "an item runs past the body");
            bottom = it.top + it.height;
            const bool heads = it.kind == ItemKind::ColumnHeads;
            // Column heads must be the first item exactly on the pages that carry records: never
            // on a totals-only page and never in an empty view.
            QCOMPARE(heads, i == 0 && columnHeads > 0 && !heights.isEmpty() && items.size() > 1 &&
                                items[1].kind != ItemKind::Totals);
            if (it.kind == ItemKind::GroupHeading) {
                QVERIFY2(i + 1 < items.size() && items[i + 1].kind == ItemKind::Record &&
                             items[i + 1].group == it.group,
                         "a heading without its record below");
                // A heading is continued only when records of its group were already placed before
                // it.
                QCOMPARE(it.continued, it.group == nextGroup && nextRecord > 0);
            }
            if (it.kind != ItemKind::Record)
                continue;
            // Every record once, in order, whole unless taller than a body.
            if (it.record == 0 && it.group != nextGroup) {
                // A new group may start only at its first record, right after the previous group
                // ended with all of its records.
                QCOMPARE(it.group, nextGroup + 1);
                QCOMPARE(nextRecord, int(data.groups[std::size_t(nextGroup)].records.size()));
                nextGroup = it.group;
                nextRecord = 0;
            }
            QCOMPARE(it.group, nextGroup);
            QCOMPARE(it.record, nextRecord++);
            const qreal full =
                data.groups[std::size_t(it.group)].records[std::size_t(it.record)].wid;
            // A record is whole unless taller than the body, in which case it starts at the top
            // and is cut at the body's end.
            QCOMPARE(it.height, qMin(full, m.body - it.top));
            if (full > m.body)
                QCOMPARE(it.top, 0.0);
            // In a grouped view every page opens with a heading, so no record may be its first
            // item.
            if (data.grouped && i == 0)
                QFAIL("a page of a grouped view starts without a heading");
        }
    }
    // The totals close the last page in every case, and an empty view opens with its notice.
    QCOMPARE(plan.back().items.back().kind, ItemKind::Totals);
    if (heights.isEmpty())
        QCOMPARE(plan.front().items.front().kind, ItemKind::Empty);
    else
        QCOMPARE(nextRecord, int(data.groups.back().records.size()));
}

void TestReport::inventoryText_data()
{
    QTest::addColumn<QString>("find");
    QTest::addColumn<int>("groupField");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    // Expected on every row that shows the whole cellar: column labels and the counts worked out
    // from cellar(), 6 records of which three are priced at 0.
    const QStringList all{
        QStringLiteral("Glen Alpha"),  QStringLiteral("Ardmore Eps"),
        QStringLiteral("Plain Blend"), QStringLiteral("Page 1 of 1"),
        QStringLiteral("Records: 6"),  QStringLiteral("Without a price: 3 records"),
        QStringLiteral("Distillery"),  QStringLiteral("Location"),
        QStringLiteral("Rating")};
    QTest::newRow("everything") << QString() << -1 << all
                                << QStringList{QStringLiteral("subtotal")};
    // Subtotals sum the prices of each group, e.g. 35.5 + 120 + 0 for Glen Dee; the bottle without
    // a distillery falls under Undefined, and on a single page no heading is continued.
    QTest::newRow("grouped by distillery")
        << QString() << int(db::Field::Distillery)
        << all + QStringList{QStringLiteral("Glen Dee"),
                             QStringLiteral("3 records, subtotal 155.50 €"),
                             QStringLiteral("2 records, subtotal 310.00 €"),
                             QStringLiteral("Undefined"), QStringLiteral("1 record")}
        << QStringList{QStringLiteral("(continued)")};
    // The lowercase search finds the three Glen Dee bottles, so matching ignores case; Glen Gamma
    // is the one of them without a price.
    QTest::newRow("a search") << QStringLiteral("glen") << -1
                              << QStringList{QStringLiteral("Glen Gamma"),
                                             QStringLiteral("Records: 3"),
                                             QStringLiteral("Without a price: 1 record")}
                              << QStringList{QStringLiteral("Ardmore"), QStringLiteral("Plain")};
}

void TestReport::inventoryText()
{
    QFETCH(QString, find);
    QFETCH(int, groupField);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    TestCatalogue c;
    fill(c);
    ViewChoices choices;
    choices.findText = find;
    choices.GroupField = groupField;
    const QString pdf = m_out.filePath(QStringLiteral("inventory.pdf"));
    QCOMPARE(writePdf(c, choices, {}, pdf), WriteResult::Written);
    QCOMPARE(pdfPages(pdf), 1);
    const QString text = pdfText(pdf);
    // Besides the row's strings every report must carry "test" and the fixed date in the user's
    // date format.
    for (const QString &s :
         present + QStringList{QStringLiteral("test"), db::formatUserDate(QDate(2026, 3, 14))})
        QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
    for (const QString &s : absent)
        QVERIFY2(!text.contains(s), qPrintable(s + QStringLiteral(" found in:\n") + text));

    // The total is the engine's own sum over the same records.
    db::Transaction read(c.session().CatalogueDb);
    // The expected total comes from the statistics code over the same FROM and condition the
    // report used, so two paths to one figure are compared rather than a number typed here.
    const db::StatsFigures figures =
        db::ReadCatalogueStats(read, {CatalogueFrom(), CatalogueCondition(choices)}).figures;
    read.rollback();
    const QString total = QStringLiteral("Total value: %1 (%2 with a price)")
                              .arg(MoneyText(figures.totalPrice), RecordCountText(figures.priced));
    QVERIFY2(text.contains(total), qPrintable(total + QStringLiteral(" missing in:\n") + text));
}

void TestReport::cardsNeverSplit()
{
    TestCatalogue c;
    QList<Bottle> bottles;
    for (int i = 0; i < 14; ++i) {
        // Notes of many lengths, so cards meet page ends at every height.
        const QString nose = QStringLiteral("oak ").repeated(30 + (i * 97) % 260) +
                             QStringLiteral("finale%1").arg(i, 2, 10, QLatin1Char('0'));
        // Names and final words carry two-digit numbers so that "Card 1" is never found inside
        // "Card 10".
        bottles << Bottle{QStringLiteral("Card %1").arg(i, 2, 10, QLatin1Char('0')),
                          {},
                          QStringLiteral("10"),
                          nose,
                          {}};
    }
    fill(c, bottles);
    const QString pdf = m_out.filePath(QStringLiteral("cards.pdf"));
    ReportOptions cards;
    cards.layout = ReportLayout::Cards;
    QCOMPARE(writePdf(c, {}, cards, pdf), WriteResult::Written);
    const int pages = pdfPages(pdf);
    // Notes run from 30 to 289 words, so fourteen cards must take at least three pages, or no page
    // end is ever met.
    QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
    QStringList pageTexts;
    for (int p = 1; p <= pages; ++p)
        pageTexts << pdfText(pdf, p);
    for (int i = 0; i < 14; ++i) {
        const QString name = QStringLiteral("Card %1").arg(i, 2, 10, QLatin1Char('0'));
        const QString end = QStringLiteral("finale%1").arg(i, 2, 10, QLatin1Char('0'));
        QList<int> withName, withEnd;
        for (int p = 0; p < pages; ++p) {
            if (pageTexts[p].contains(name))
                withName << p;
            if (pageTexts[p].contains(end))
                withEnd << p;
        }
        // A card is whole when its name appears on exactly one page and its last word on that same
        // page.
        QCOMPARE(withName.size(), 1);
        QCOMPARE(withEnd, withName);
    }
    for (int p = 0; p < pages; ++p)
        QVERIFY(pageTexts[p].contains(PageNumberText(p + 1, pages)));
    QVERIFY(pageTexts.last().contains(QStringLiteral("Records: 14")));
}

void TestReport::picturesDownscaled_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QSize>("largest"); // the box at the pictures' resolution, in pixels
    // A 4000 x 3000 photo fitted into 252 x 252 becomes 252 x 189; the test also asks for a width
    // of at least half the box, so a picture shrunk far more than needed fails too.
    QTest::newRow("cards") << int(ReportLayout::Cards) << QSize(252, 252);
    QTest::newRow("inventory thumbnails") << int(ReportLayout::Inventory) << QSize(71, 71);
}

void TestReport::picturesDownscaled()
{
    QFETCH(int, layout);
    QFETCH(QSize, largest);
    TestCatalogue c;
    // The same encoded photo is stored once per record, so the report must embed three downscaled
    // pictures.
    const QByteArray photo = libjpegFile({4000, 3000}, 3, false, 90); // 12 megapixels
    for (int i = 0; i < 3; ++i)
        addBottle(c, {QStringLiteral("Photo %1").arg(i), {}, QStringLiteral("50"), {}, photo});
    const QString pdf = m_out.filePath(QStringLiteral("photos.pdf"));
    ReportOptions options;
    options.layout = ReportLayout(layout);
    options.thumbnails = true;
    QCOMPARE(writePdf(c, {}, options, pdf), WriteResult::Written);
    const QList<QSize> images = pdfImages(pdf);
    QCOMPARE(images.size(), 3);
    for (const QSize &s : images)
        QVERIFY2(s.width() <= largest.width() && s.height() <= largest.height() &&
                     s.width() >= largest.width() / 2,
                 qPrintable(QStringLiteral("%1x%2").arg(s.width()).arg(s.height())));
    // The downscaled pictures must have decoded; otherwise the unreadable-picture marker would
    // show.
    QVERIFY(!pdfText(pdf).simplified().contains(UnreadablePictureText()));
    const qint64 size = QFileInfo(pdf).size();
    // Half the raw size of three 4-byte-per-pixel boxes, for cards 3 * 4 * 252 * 252 / 2 = 381,024
    // bytes, far below any full-size photo.
    QVERIFY2(size < 3 * 4 * largest.width() * largest.height() / 2,
             qPrintable(QString::number(size)));
}

void TestReport::badInput_data()
{
    QTest::addColumn<QString>("find");
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<QStringList>("present");
    // A search that finds nothing still yields one page with the empty notice and zero records.
    QTest::newRow("empty view") << QStringLiteral("no such bottle") << QByteArray()
                                << QStringList{EmptyViewText(), QStringLiteral("Records: 0"),
                                               QStringLiteral("Page 1 of 1")};
    // Starts with the PNG signature but holds no image data after it.
    QTest::newRow("undecodable picture")
        << QString() << QByteArray("\x89PNG\r\n\x1a\n this is not a picture")
        << QStringList{QStringLiteral("Odd Picture"), QStringLiteral("Records: 1"),
                       UnreadablePictureText()};
    // A valid JPEG cut after its first 300 bytes.
    QTest::newRow("picture cut short")
        << QString() << libjpegFile({400, 300}, 3, false).left(300)
        << QStringList{QStringLiteral("Odd Picture"), QStringLiteral("Records: 1"),
                       UnreadablePictureText()};
}

void TestReport::badInput()
{
    QFETCH(QString, find);
    QFETCH(QByteArray, picture);
    QFETCH(QStringList, present);
    TestCatalogue c;
    addBottle(c, {QStringLiteral("Odd Picture"), {}, QStringLiteral("20"), {}, picture});
    ViewChoices choices;
    choices.findText = find;
    ReportOptions cards;
    cards.layout = ReportLayout::Cards;
    const QString pdf = m_out.filePath(QStringLiteral("bad.pdf"));
    QCOMPARE(writePdf(c, choices, cards, pdf), WriteResult::Written);
    QCOMPARE(pdfPages(pdf), 1);
    // Words as they read, whatever lines a narrow box breaks them into.
    const QString text = pdfText(pdf).simplified();
    for (const QString &s : present)
        QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
    // A picture that fails to decode is not embedded; only the text marker stands for it.
    QCOMPARE(pdfImages(pdf).size(), 0);
}

void TestReport::unwritableTarget_data()
{
    QTest::addColumn<QString>("target");
    // The parent folders do not exist.
    QTest::newRow("folder missing") << QStringLiteral("no/such/folder/out.pdf");
    // The test creates a folder of this name, so the path names a directory.
    QTest::newRow("a folder") << QStringLiteral("folder.pdf");
}

void TestReport::unwritableTarget()
{
    QFETCH(QString, target);
    TestCatalogue c;
    fill(c);
    QVERIFY(QDir(c.folder()).mkdir(QStringLiteral("folder.pdf")));
    const QString path = QDir(c.folder()).filePath(target);
    // Listed after the mkdir, so the comparison at the end shows that the failed write left no
    // file behind, temporary or final.
    const QStringList before = QDir(c.folder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    try {
        // The failure must come as a ReportError whose message names the target path; a normal
        // return fails the test.
        writePdf(c, {}, {}, path);
        QFAIL("no error");
    } catch (const ReportError &e) {
        QVERIFY2(QString::fromStdString(e.what()).contains(path), e.what());
    }
    QCOMPARE(QDir(c.folder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), before);
}

void TestReport::cancelLeavesNoFile_data()
{
    QTest::addColumn<int>("stopAt"); // advances of reading come first, one per record
    QTest::addColumn<bool>("olderFile");
    // With 128 records the first 128 advances belong to reading, so 3 stops while reading and 129
    // stops once drawing has begun.
    QTest::newRow("while reading") << 3 << false;
    QTest::newRow("while drawing") << 129 << false;
    QTest::newRow("while drawing, over an older report") << 129 << true;
}

void TestReport::cancelLeavesNoFile()
{
    QFETCH(int, stopAt);
    QFETCH(bool, olderFile);
    TestCatalogue c;
    QList<Bottle> many;
    for (int i = 0; i < 128; ++i)
        many << Bottle{QStringLiteral("Bottle %1").arg(i), {}, QStringLiteral("9"), {}, {}};
    fill(c, many);
    const QString path = QDir(c.folder()).filePath(QStringLiteral("report.pdf"));
    const QByteArray older("an older report");
    if (olderFile) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(older);
    }
    const QStringList before = QDir(c.folder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    StopAt stop(stopAt);
    QCOMPARE(writePdf(c, {}, {}, path, &stop), WriteResult::Cancelled);
    QCOMPARE(stop.calls(), stopAt + 1); // it stopped where it was told
    // No partial or temporary file may remain, and an older report at the target must keep its
    // bytes.
    QCOMPARE(QDir(c.folder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), before);
    if (olderFile) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), older);
    }
}

void TestReport::commandLine_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("toMissingFolder");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    // --find matches only the two Ardmore bottles; Records: 2 confirms the search limited the
    // view.
    QTest::newRow("inventory of a search")
        << QStringList{QStringLiteral("--find"), QStringLiteral("ardmore"),
                       QStringLiteral("--field"), QStringLiteral("Distillery")}
        << false << 0 << QStringList{QStringLiteral("Ardmore Delta"), QStringLiteral("Records: 2")}
        << QStringList{QStringLiteral("Glen")};
    QTest::newRow("cards grouped")
        << QStringList{QStringLiteral("--layout"), QStringLiteral("cards"),
                       QStringLiteral("--group"), QStringLiteral("Distillery")}
        << false << 0
        << QStringList{QStringLiteral("Glen Dee"), QStringLiteral("3 records, subtotal 155.50 €"),
                       QStringLiteral("Records: 6")}
        << QStringList{};
    // Bad options must end with exit code 1 and no file.
    QTest::newRow("unknown layout")
        << QStringList{QStringLiteral("--layout"), QStringLiteral("poster")} << false << 1
        << QStringList{} << QStringList{};
    QTest::newRow("group by a field that is no lookup")
        << QStringList{QStringLiteral("--group"), QStringLiteral("Age")} << false << 1
        << QStringList{} << QStringList{};
    // The target's folder does not exist.
    QTest::newRow("unwritable target")
        << QStringList{} << true << 1 << QStringList{} << QStringList{};
}

void TestReport::commandLine()
{
    QFETCH(QStringList, options);
    QFETCH(bool, toMissingFolder);
    QFETCH(int, code);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    TestCatalogue c;
    fill(c);
    // The engine holds a file while this process has it attached.
    c.session().MainTransaction.commit();
    // The commit must come first, so the rows written by fill() are in the file the child opens.
    c.session().CatalogueDb.disconnect();
    const QString pdf = toMissingFolder ? m_out.filePath(QStringLiteral("none/out.pdf"))
                                        : m_out.filePath(QStringLiteral("cli.pdf"));
    // Removed beforehand so the existence check below reflects this run alone, not an earlier
    // row's cli.pdf.
    QFile::remove(pdf);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Sets a UTF-8 C locale for the child, whatever the machine's own settings.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // Where a desktop session has none, Qt warns about it on stderr, which must hold one line.
    if (!env.contains(QStringLiteral("XDG_RUNTIME_DIR")))
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_out.path());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(DRAMMERY_CLI),
            QStringList{QStringLiteral("report"), c.path(), pdf} + options);
    QVERIFY(p.waitForFinished(120000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(p.exitCode(), code);
    // A file must exist exactly when the run succeeded.
    QCOMPARE(QFileInfo::exists(pdf), code == 0);
    if (code != 0) {
        // A failed run prints its error as exactly one line on stderr, and for the missing folder
        // that line names the path.
        QCOMPARE(err.count(u'\n'), 1);
        if (toMissingFolder)
            QVERIFY2(err.contains(pdf), qPrintable(err));
        return;
    }
    const QString text = pdfText(pdf);
    for (const QString &s : present)
        QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
    for (const QString &s : absent)
        QVERIFY2(!text.contains(s), qPrintable(s + QStringLiteral(" found in:\n") + text));
}

QTEST_MAIN(TestReport)
#include "tst_report.moc"
