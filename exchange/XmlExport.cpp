/*
 * Writes catalogue records to an XML file. It commits pending work, counts the record list to give
 * the progress dialog its total, then walks the list through ExportQuery. Each row is read into an
 * XmlRecord, its picture is fetched in the export transaction's snapshot and, when asked, its
 * bottle state is looked up by the row's wid. ExportTransactionEnd closes the query and rolls back
 * the snapshot on every exit, thrown errors included.
 */
#include "XmlExport.h"

#include "BottleExchange.h"
#include "CatalogueSession.h"
#include "FieldTable.h"
#include "Picture.h"
#include "PictureJpeg.h"
#include "ProgressReporter.h"
#include "QueryBuilder.h"
#include "XmlError.h"
#include "XmlFormat.h"

#include <QFile>

namespace exchange {

namespace {

constexpr int JpegQuality = 90;

// The record's picture as JPEG bytes: a stored JPEG as it is, so a file round trip keeps it byte
// for byte; any other format encoded anew. Empty when there is no row or it does not decode.
QByteArray ExportedPicture(db::Query &pictures, qint32 imageId)
{
    pictures.setSql(
        QStringLiteral(R"(SELECT "imgdata", "transparent" FROM IMAGES WHERE "imgid" = %1)")
            .arg(imageId));
    pictures.open();
    QByteArray stored;
    if (!pictures.eof())
        stored = pictures.asBytes(0);
    pictures.close();
    QImage picture;
    if (PictureFormatOf(stored) == PictureFormat::Jpeg)
        // Decoded at the smallest scale only to learn that it decodes at all.
        return DecodePictureReduced(stored, QSize(1, 1), picture) ? stored : QByteArray();
    if (stored.isEmpty() || !DecodePicture(stored, picture))
        return {};
    return EncodeJpeg(picture, JpegQuality);
}

QString column(db::Field field) { return QLatin1String(db::fieldInfo(field).resultColumn); }
QString column(int recordValue)
{
    return QLatin1String(db::recordValueInfo(recordValue).resultColumn);
}

XmlRecord ReadRecord(db::Query &pictures, const db::Query &q)
{
    using db::Field;
    XmlRecord r;
    r.name = q.asString(column(Field::Name));
    r.nose = q.asString(column(Field::Nose));
    r.taste = q.asString(column(Field::Taste));
    r.finish = q.asString(column(Field::Finish));
    r.comment = q.asString(column(Field::Comment));
    r.url = q.asString(column(Field::Url));
    r.price = q.asDouble(column(Field::Price));
    r.strength = q.asDouble(column(Field::Strength));
    r.volume = q.asDouble(column(Field::Volume));
    r.dateAdded = q.asDate(column(Field::DateAdded));
    r.dateTasted = q.asDate(column(Field::DateTasted));
    r.age = q.asInteger(column(Field::Age));
    r.distilled = q.asInteger(column(Field::Distilled));
    r.bottled = q.asInteger(column(Field::Bottled));
    r.rating = q.asInteger(column(Field::Rating));
    r.bookmark = q.asInteger(column(db::BookmarkValue)) != 0;
    r.wish = q.asInteger(column(db::WishValue)) != 0;
    // Lookup kind k is read from the record value numbered Field::Location + k.
    for (int k = 0; k < db::LookupKindCount; ++k)
        r.lookups[size_t(k)] = q.asString(column(int(Field::Location) + k));
    const qint64 img = q.asInteger(column(db::ImageValue));
    // Ids outside 1 to INT32_MAX get no picture. imageId is set only when the picture bytes are
    // not empty, so a picture that does not decode leaves the record without an image.
    if (img > 0 && img <= INT32_MAX) {
        r.jpeg = ExportedPicture(pictures, qint32(img));
        if (!r.jpeg.isEmpty())
            r.imageId = qint32(img);
    }
    return r;
}

qint64 CountRecords(db::Query &q, const QString &recordListSql)
{
    // The list is wrapped in a subquery, so its joins and ordering do not change the count. The
    // count only sets the progress total.
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(recordListSql));
    q.open();
    const qint64 n = q.asInteger(0);
    q.close();
    return n;
}

// Ends the export's snapshot on every path, so the next export reads the catalogue afresh.
struct ExportTransactionEnd {
    db::CatalogueSession &s;
    ~ExportTransactionEnd()
    {
        s.ExportQuery.close();
        s.ExportTransaction.rollbackQuietly();
    }
};

} // namespace

int ExportXmlFile(db::CatalogueSession &s, const QString &recordListSql, const QString &path,
                  ProgressReporter *progress, qint64 *leftOut, bool bottles)
{
    s.MainTransaction.commit();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw XmlError(QStringLiteral("Cannot create %1: %2").arg(path, file.errorString()));
    XmlWriter writer(file);
    writer.begin();

    // Pictures are read in the export's own snapshot, never in the write transaction.
    db::Query pictures(s.ExportTransaction);
    // From here on every way out, including an XmlError or DbError, closes ExportQuery and rolls
    // back the snapshot.
    ExportTransactionEnd guard{s};
    db::Query &q = s.ExportQuery;
    const db::BottleStates states = bottles ? ReadExportedBottleStates(s) : db::BottleStates();
    if (progress)
        progress->begin(QStringLiteral("Exporting records..."), CountRecords(q, recordListSql),
                        false);
    q.setSql(recordListSql);
    int count = 0;
    q.open();
    // The wid column is looked up only when there are bottle states; -1 skips the per-row lookup.
    const int wid = states.isEmpty() ? -1 : q.columnIndex(QStringLiteral("wid"));
    for (; !q.eof(); q.next()) {
        XmlRecord record = ReadRecord(pictures, q);
        if (wid >= 0) {
            // A record whose wid has no stored state keeps the record's default bottle.
            const auto state = states.constFind(qint32(q.asInteger(wid)));
            if (state != states.constEnd())
                record.bottle = *state;
        }
        writer.write(record);
        ++count;
        if (progress)
            progress->advance(count);
    }
    q.close();
    writer.end();
    if (progress)
        progress->end();
    // Writes that QFile buffered are pushed to the file here. A failure throws before `leftOut` is
    // set and before any count is returned.
    if (!file.flush())
        throw XmlError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    if (leftOut)
        *leftOut = writer.leftOut();
    return count;
}

int ExportXmlFile(db::CatalogueSession &s, const ViewChoices &choices, const QString &path,
                  ProgressReporter *progress, qint64 *leftOut, bool bottles)
{
    // The view's record list comes from BuildCatalogueQuery and is then exported like any other
    // list.
    return ExportXmlFile(s, BuildCatalogueQuery(choices, -1, false, -1), path, progress, leftOut,
                         bottles);
}

} // namespace exchange
