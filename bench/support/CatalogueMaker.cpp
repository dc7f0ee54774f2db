/*
 * Generates synthetic whisky catalogues for benchmarks from one seeded random generator, so the
 * same spec and seed give the same sequence of draws. fillCatalogue first collects the ids of
 * every lookup list, adds distilleries, bottlers and colours, and commits. It then encodes up to
 * six JPEG pictures that records share and inserts the records through two prepared statements,
 * drawing each field from the generator and committing every 2000 records. Last, it sets the two
 * id generators to the highest ids written. makeCatalogue creates the file and hands its open
 * session to fillCatalogue.
 */
#include "CatalogueMaker.h"

#include "BenchSupport.h"

#include "Catalogue.h"
#include "CatalogueSession.h"
#include "DataAccess.h"
#include "DbError.h"

#include <QBuffer>
#include <QDate>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <vector>

namespace bench {

namespace {

// A record's name and its distillery id both come from one index into this array; the id is read
// at that same index of the second lookup id vector.
const char *const Distilleries[] = {
    "Ardbeg",     "Lagavulin",    "Laphroaig",     "Bowmore",       "Bruichladdich", "Bunnahabhain",
    "Caol Ila",   "Kilchoman",    "Glenfarclas",   "Glenlivet",     "Macallan",      "Aberlour",
    "Balvenie",   "Glenfiddich",  "Mortlach",      "Craigellachie", "Benriach",      "Glendronach",
    "Springbank", "Glen Scotia",  "Highland Park", "Talisker",      "Oban",          "Dalmore",
    "Clynelish",  "Glenmorangie", "Edradour",      "Auchentoshan",  "Bladnoch",      "Redbreast",
    "Yamazaki",   "Hakushu",      "Amrut",         "Paul John"};
const char *const Words[] = {
    "peat",      "smoke",   "vanilla", "honey",    "sherry",   "oak",         "citrus",
    "toffee",    "pepper",  "brine",   "heather",  "malt",     "dried fruit", "cinnamon",
    "chocolate", "leather", "tobacco", "iodine",   "apple",    "pear",        "orange peel",
    "cereal",    "nutmeg",  "clove",   "espresso", "sea salt", "ash"};
// The first, empty entry gives a name with no edition; every other entry carries its own leading
// space.
const char *const Editions[] = {"",
                                " Cask Strength",
                                " Distillers Edition",
                                " Sherry Cask",
                                " Single Cask",
                                " Port Finish",
                                " Uigeadail",
                                " Old Reserve"};

// Joins `words` random entries from Words, with ", " about one time in seven and a space
// otherwise, then capitalises the first letter and adds a period; `words` must be at least 1,
// since s[0] is written.
QString sentence(QRandomGenerator &g, int words)
{
    QString s;
    for (int i = 0; i < words; ++i) {
        if (i)
            s += (g.bounded(7) == 0) ? QStringLiteral(", ") : QStringLiteral(" ");
        s += QLatin1String(Words[g.bounded(int(std::size(Words)))]);
    }
    s[0] = s[0].toUpper();
    return s + u'.';
}

// One to four sentences of 4 to 13 words each, joined by single spaces.
QString note(QRandomGenerator &g)
{
    QString t;
    const int sentences = 1 + g.bounded(4);
    for (int i = 0; i < sentences; ++i)
        t += (i ? QStringLiteral(" ") : QString()) + sentence(g, 4 + g.bounded(10));
    return t;
}

// A photo-like JPEG: gradients, shapes and noise so it compresses like a real picture.
QByteArray makePicture(QRandomGenerator &g, int width, int height)
{
    // A random two-colour diagonal gradient, then 40 translucent ellipses (alpha 160) with radii
    // up to a quarter of the image; the +1 keeps each bound above zero for images under four
    // pixels wide or high.
    QImage img(width, height, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient grad(0, 0, width, height);
    grad.setColorAt(0, QColor::fromHsv(g.bounded(360), 120, 200));
    grad.setColorAt(1, QColor::fromHsv(g.bounded(360), 200, 80));
    p.fillRect(img.rect(), grad);
    for (int i = 0; i < 40; ++i) {
        p.setBrush(QColor::fromHsv(g.bounded(360), g.bounded(256), g.bounded(256), 160));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPoint(g.bounded(width), g.bounded(height)), g.bounded(width / 4 + 1),
                      g.bounded(height / 4 + 1));
    }
    // The painter is ended before the pixels are edited directly through scanLine().
    p.end();
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Noise from -8 to +8, the same on all three channels of a pixel and clamped to
            // 0..255; for example a red of 250 with n = 8 becomes 255.
            const int n = int(g.bounded(17)) - 8;
            const QRgb c = line[x];
            line[x] = qRgb(qBound(0, qRed(c) + n, 255), qBound(0, qGreen(c) + n, 255),
                           qBound(0, qBlue(c) + n, 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG quality 88; the encoded bytes are what the records share.
    img.save(&buffer, "JPEG", 88);
    return bytes;
}

} // namespace

void fillCatalogue(db::CatalogueSession &s, const CatalogueSpec &spec)
{
    // Every draw below comes from this one generator, so changing the order or number of draws
    // changes every later value for the same seed.
    QRandomGenerator g(spec.seed);
    // Lookup values: the seeded lists plus distilleries, bottlers and colours.
    std::vector<std::vector<qint32>> ids(db::LookupKindCount);
    // Each vector starts with the ids already in its list, in the order LoadLookupList returns
    // them.
    for (int k = 0; k < db::LookupKindCount; ++k) {
        db::LookupList list;
        db::LoadLookupList(s, list, db::LookupKind(k));
        for (const auto &e : list)
            ids[size_t(k)].push_back(e.id);
    }
    // Distillery ids are appended after any already listed, in array order.
    for (const char *d : Distilleries)
        ids[size_t(db::LookupKind::Distillery)].push_back(
            db::GetLookupId(s, QLatin1String(d), db::LookupKind::Distillery).id);
    for (const char *b :
         {"Official", "Gordon & MacPhail", "Signatory", "Cadenhead", "Douglas Laing"})
        ids[size_t(db::LookupKind::Bottler)].push_back(
            db::GetLookupId(s, QLatin1String(b), db::LookupKind::Bottler).id);
    for (const char *c : {"Pale straw", "Gold", "Amber", "Copper", "Mahogany"})
        ids[size_t(db::LookupKind::Color)].push_back(
            db::GetLookupId(s, QLatin1String(c), db::LookupKind::Color).id);
    // The lookup values are committed on their own before any record is written.
    s.MainTransaction.commit();

    std::vector<QByteArray> pictures;
    // Six pictures are encoded once and reused by every record that gets one; with pictureShare 0
    // none are made and no record draws one.
    if (spec.pictureShare > 0)
        for (int i = 0; i < 6; ++i)
            pictures.push_back(makePicture(g, spec.pictureWidth, spec.pictureHeight));

    db::Query insert(s.MainTransaction);
    insert.setSql(QStringLiteral(
        R"(INSERT INTO whisky ("wid", "name", "age", "strength", "price", "rating", "volume", "wish", "bookmark", "distilled", "bottled", "dateadded", "datetasted", "location", "distillery", "cat", "type", "group", "bottler", "color", "nose", "taste", "finish", "comment", "url", "img") VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))"));
    db::Query picture(s.MainTransaction);
    picture.setSql(QStringLiteral(
        R"(INSERT INTO images ("imgid", "transparent", "imgdata") VALUES(?, 0, ?))"));

    // Draws a random id of the kind, or NULL one time in emptyOneIn (3 gives NULL about a third of
    // the time), and NULL whenever the list is empty.
    auto pick = [&](db::LookupKind k, int emptyOneIn) -> QVariant {
        const auto &v = ids[size_t(k)];
        if (v.empty() || g.bounded(emptyOneIn) == 0)
            return QVariant();
        return v[size_t(g.bounded(int(v.size())))];
    };
    // Added dates fall within the 5000 days from this start.
    const QDate start(2008, 1, 1);
    int imageId = 0;
    for (int i = 1; i <= spec.records; ++i) {
        const int distIndex = g.bounded(int(std::size(Distilleries)));
        // A quarter of the records get age 0, the rest 8 to 30.
        const int age = g.bounded(4) == 0 ? 0 : 8 + g.bounded(23);
        // Strength runs 40.0 to 61.9 in steps of 0.1; price runs 25.00 to 424.99.
        const double strength = 40 + g.bounded(220) / 10.0;
        const double price = 25 + g.bounded(40000) / 100.0;
        // A third of the records get rating 0, the others 70 to 95.
        const int rating = g.bounded(3) == 0 ? 0 : 70 + g.bounded(26);
        // A draw of 0..999 is compared with the share in thousandths; notesShare 0.6 passes draws
        // below 600, about 60% of records.
        const bool withNotes = g.bounded(1000) < spec.notesShare * 1000;
        QString name = QLatin1String(Distilleries[distIndex]);
        if (age)
            name += QStringLiteral(" %1").arg(age);
        name += QLatin1String(Editions[g.bounded(int(std::size(Editions)))]);

        QVariant img;
        // The same thousandth test as for notes; the picture row is inserted first so the record
        // can carry its imgid.
        if (!pictures.empty() && g.bounded(1000) < spec.pictureShare * 1000) {
            picture.setParam(0, ++imageId);
            picture.setParam(1, pictures[size_t(g.bounded(int(pictures.size())))]);
            picture.execute();
            img = imageId;
        }
        const QDate added = start.addDays(g.bounded(5000));
        // p follows the column order of the INSERT, so the setParam calls below must keep that
        // order.
        int p = 0;
        insert.setParam(p++, i);
        insert.setParam(p++, name);
        insert.setParam(p++, age);
        insert.setParam(p++, strength);
        insert.setParam(p++, price);
        insert.setParam(p++, rating);
        // Volume is 0.5 one time in five, else 1.0 one time in four of the rest, else 0.7.
        insert.setParam(p++, g.bounded(5) == 0 ? 0.5 : (g.bounded(4) == 0 ? 1.0 : 0.7));
        // The wish and bookmark flags are -1 when set, 0 otherwise.
        insert.setParam(p++, g.bounded(10) == 0 ? -1 : 0);
        insert.setParam(p++, g.bounded(20) == 0 ? -1 : 0);
        // Distilled and bottled years are set only for aged records, each half the time; otherwise
        // 0.
        insert.setParam(p++, age && g.bounded(2) ? 1990 + g.bounded(15) : 0);
        insert.setParam(p++, age && g.bounded(2) ? 2006 + g.bounded(15) : 0);
        insert.setParam(p++, added);
        // Only rated records get a tasted date, up to 399 days after the added date.
        insert.setParam(p++, rating > 0 ? QVariant(added.addDays(g.bounded(400))) : QVariant());
        insert.setParam(p++, pick(db::LookupKind::Location, 10));
        insert.setParam(p++, ids[1][size_t(distIndex)]);
        insert.setParam(p++, pick(db::LookupKind::Category, 5));
        insert.setParam(p++, pick(db::LookupKind::Type, 5));
        insert.setParam(p++, pick(db::LookupKind::Group, 3));
        insert.setParam(p++, pick(db::LookupKind::Bottler, 3));
        insert.setParam(p++, pick(db::LookupKind::Color, 3));
        // The four note columns (nose, taste, finish, comment) each get a note three times in
        // four, and only in records drawn for notes.
        for (int n = 0; n < 4; ++n)
            insert.setParam(p++, withNotes && g.bounded(4) ? QVariant(note(g)) : QVariant());
        // A third of the records get two links separated by CRLF, both carrying the record number.
        insert.setParam(
            p++,
            g.bounded(3) == 0
                ? QVariant(
                      QStringLiteral(
                          "https://www.example.com/whisky/%1\r\nhttp://shop.example.org/item?id=%1")
                          .arg(i))
                : QVariant());
        insert.setParam(p++, img);
        insert.execute();
        // Commits in batches of 2000 records.
        if (i % 2000 == 0)
            s.MainTransaction.commit();
    }
    // Each generator is set to the highest id written; 10000 records leave gen_wid at 10000, so
    // ids drawn from it afterwards come after them.
    s.MainQuery.setSql(QStringLiteral("SET GENERATOR gen_wid TO %1").arg(spec.records));
    s.MainQuery.execute();
    s.MainQuery.setSql(QStringLiteral("SET GENERATOR gen_imgid TO %1").arg(imageId));
    s.MainQuery.execute();
    s.MainTransaction.commit();
}

void makeCatalogue(const QString &path, const CatalogueSpec &spec)
{
    // An existing file is refused rather than opened and added to.
    if (QFileInfo::exists(path))
        throw db::DbError(QStringLiteral("%1 exists already").arg(path));
    db::CatalogueSession s;
    // Creation messages go to the Qt warning log; any non-zero result throws.
    if (db::CreateOrOpenCatalogue(s, path, SchemaVersion, Credentials,
                                  [](const QString &m) { qWarning("%s", qPrintable(m)); }) != 0)
        throw db::DbError(QStringLiteral("could not create %1").arg(path));
    fillCatalogue(s, spec);
}

} // namespace bench
