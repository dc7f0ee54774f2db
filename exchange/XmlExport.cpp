#include "XmlExport.h"

#include "CatalogueSession.h"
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

// The record's picture as new JPEG bytes; empty when there is no row or it does not decode.
QByteArray ExportedPicture(db::Query &pictures, qint32 imageId)
{
    pictures.setSql(QStringLiteral(R"(SELECT "imgdata", "transparent" FROM IMAGES WHERE "imgid" = %1)")
                        .arg(imageId));
    pictures.open();
    QByteArray stored;
    if (!pictures.eof())
        stored = pictures.asBytes(0);
    pictures.close();
    QImage picture;
    if (stored.isEmpty() || !DecodePicture(stored, picture))
        return {};
    return EncodeJpeg(picture, JpegQuality);
}

XmlRecord ReadRecord(db::Query &pictures, const db::Query &q)
{
    static const char *const LookupColumns[7] = {"Alocation", "Adistillery", "Acategory", "Atype",
                                                 "Agroup",    "Abottler",    "Acolor"};
    XmlRecord r;
    r.name = q.asString(QStringLiteral("name"));
    r.nose = q.asString(QStringLiteral("nose"));
    r.taste = q.asString(QStringLiteral("taste"));
    r.finish = q.asString(QStringLiteral("finish"));
    r.comment = q.asString(QStringLiteral("comment"));
    r.url = q.asString(QStringLiteral("url"));
    r.price = q.asDouble(QStringLiteral("price"));
    r.strength = q.asDouble(QStringLiteral("strength"));
    r.volume = q.asDouble(QStringLiteral("volume"));
    r.dateAdded = q.asDate(QStringLiteral("dateadded"));
    r.dateTasted = q.asDate(QStringLiteral("datetasted"));
    r.age = q.asInteger(QStringLiteral("age"));
    r.distilled = q.asInteger(QStringLiteral("distilled"));
    r.bottled = q.asInteger(QStringLiteral("bottled"));
    r.rating = q.asInteger(QStringLiteral("rating"));
    r.bookmark = q.asInteger(QStringLiteral("bookmark")) != 0;
    r.wish = q.asInteger(QStringLiteral("wish")) != 0;
    for (int k = 0; k < 7; ++k)
        r.lookups[size_t(k)] = q.asString(QLatin1String(LookupColumns[k]));
    const qint64 img = q.asInteger(QStringLiteral("img"));
    if (img > 0 && img <= INT32_MAX) {
        r.jpeg = ExportedPicture(pictures, qint32(img));
        if (!r.jpeg.isEmpty())
            r.imageId = qint32(img);
    }
    return r;
}

qint64 CountRecords(db::Query &q, const QString &recordListSql)
{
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
                  ProgressReporter *progress, qint64 *leftOut)
{
    s.MainTransaction.commit();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw XmlError(QStringLiteral("Cannot create %1: %2").arg(path, file.errorString()));
    XmlWriter writer(file);
    writer.begin();

    // Pictures are read in the export's own snapshot, never in the write transaction.
    db::Query pictures(s.ExportTransaction);
    ExportTransactionEnd guard{s};
    db::Query &q = s.ExportQuery;
    if (progress)
        progress->begin(QStringLiteral("Exporting records..."), CountRecords(q, recordListSql), false);
    q.setSql(recordListSql);
    int count = 0;
    for (q.open(); !q.eof(); q.next()) {
        writer.write(ReadRecord(pictures, q));
        ++count;
        if (progress)
            progress->advance(count);
    }
    q.close();
    writer.end();
    if (progress)
        progress->end();
    if (!file.flush())
        throw XmlError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    if (leftOut)
        *leftOut = writer.leftOut();
    return count;
}

int ExportXmlFile(db::CatalogueSession &s, const ViewChoices &choices, const QString &path,
                  ProgressReporter *progress, qint64 *leftOut)
{
    return ExportXmlFile(s, BuildCatalogueQuery(choices, -1, false, -1), path, progress, leftOut);
}

} // namespace exchange
