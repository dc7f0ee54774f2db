#include "RecordWriter.h"

#include "CatalogueField.h"
#include "CatalogueNode.h"
#include "Picture.h"

#include "CatalogueSession.h"
#include "DataAccess.h"
#include "DbError.h"
#include "LookupKind.h"
#include "SqlText.h"
#include "UserLocale.h"

#include <QFile>

namespace edit {

namespace {

// The plain fields in the order the edit command compares them, with their columns.
struct PlainField {
    int field;
    const char *column;
};
constexpr PlainField PlainFields[] = {{0, "name"},      {1, "age"},    {2, "strength"},
                                      {3, "volume"},    {4, "price"},  {5, "rating"},
                                      {8, "distilled"}, {9, "bottled"}};

constexpr int FirstNoteField = 10;
constexpr const char *NoteColumns[] = {"nose", "taste", "finish", "comment", "url"};
constexpr int FirstLookup = 15;

// Runs one step of a write; an engine failure in it names the inputs the step writes.
template <typename Step> auto writeStep(const QList<int> &inputs, Step step) -> decltype(step())
{
    try {
        return step();
    } catch (const RecordWriteError &) {
        throw;
    } catch (const db::DbError &e) {
        throw RecordWriteError(inputs, e.message());
    }
}

QByteArray readPictureFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw db::DbError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

void writeNote(db::CatalogueSession &s, int note, qint32 wid, QString text)
{
    db::NormalizeLineBreaks(text);
    s.MainQuery.setSql(QStringLiteral(R"(UPDATE whisky SET "%1" = :NEWDATA WHERE "wid" = '%2')")
                           .arg(QLatin1String(NoteColumns[note]), QString::number(wid)));
    s.MainQuery.setParam(QStringLiteral("NEWDATA"), text.toUtf8());
    s.MainQuery.execute();
}

void setRecordPicture(db::CatalogueSession &s, qint32 imageId, qint32 wid)
{
    s.MainQuery.setSql(QStringLiteral(R"(UPDATE WHISKY SET "img" = %1 WHERE "wid" = %2)")
                           .arg(QString::number(imageId), QString::number(wid)));
    s.MainQuery.execute();
}

void updateWhisky(db::CatalogueSession &s, const QStringList &assignments, qint32 wid)
{
    if (assignments.isEmpty())
        return;
    s.MainQuery.setSql(QStringLiteral(R"(UPDATE WHISKY SET %1 WHERE "wid" = %2)")
                           .arg(assignments.join(QLatin1String(", ")), QString::number(wid)));
    s.MainQuery.execute();
}

QString lookupAssignment(db::CatalogueSession &s, int kind, const QString &text)
{
    const auto &info = db::LookupKinds[std::size_t(kind)];
    const QString column = QLatin1String(info.recordColumn);
    if (text.isEmpty())
        return QStringLiteral(R"("%1" = NULL)").arg(column);
    const qint32 id = db::GetLookupId(s, text, db::LookupKind(kind)).id;
    return QStringLiteral(R"("%1" = %2)").arg(column, QString::number(id));
}

QString noteText(QString text)
{
    db::NormalizeLineBreaks(text);
    return text;
}

} // namespace

QString InputName(int input)
{
    if (input == WishInput)
        return QStringLiteral("Wish");
    if (input == PictureInput)
        return QStringLiteral("Picture");
    return QLatin1String(catalogueField(input).displayName);
}

RecordWriteError::RecordWriteError(const QList<int> &inputs, const QString &cause)
    : db::DbError([&] {
          QStringList names;
          for (int input : inputs)
              names << InputName(input);
          return names.isEmpty()
                     ? cause
                     : QStringLiteral("%1: %2").arg(names.join(QLatin1String(", ")), cause);
      }()),
      m_inputs(inputs)
{
}

QString FormatShortNumber(double value)
{
    QString text = QString::asprintf("%1.4g", value);
    const QChar separator = db::decimalSeparator();
    if (separator != u'.')
        text.replace(u'.', separator);
    return text;
}

QString StoredFieldText(int field, const CatalogueNodeData &node)
{
    switch (field) {
    case 0: return node.name;
    case 1: return QString::number(node.age);
    case 2: return FormatShortNumber(node.strength);
    case 3: return FormatShortNumber(node.volume);
    case 4: return FormatShortNumber(node.price);
    case 5: return QString::number(node.rating);
    case 8: return QString::number(node.distilled);
    case 9: return QString::number(node.bottled);
    case 10: return node.nose;
    case 11: return node.taste;
    case 12: return node.finish;
    case 13: return node.comment;
    case 14: return node.url;
    case 15: return node.location;
    case 16: return node.distillery;
    case 17: return node.category;
    case 18: return node.type;
    case 19: return node.group;
    case 20: return node.bottler;
    case 21: return node.color;
    default: return {};
    }
}

QString PlainFieldSql(int field, const QString &text, bool forEdit)
{
    switch (field) {
    case 0: return db::QuoteValue(text);
    case 2:
    case 4: return db::FloatToSql(text, QStringLiteral("0"));
    case 3: return db::VolumeToSql(text);
    case 5: return forEdit ? db::FloatToSql(text, QStringLiteral("0")) : db::IntToSql(text);
    default: return db::IntToSql(text);
    }
}

QString InsertRecordSql(qint32 wid, const RecordInput &in)
{
    const QString columns = QStringLiteral(
        R"("wid", "name", "age", "strength", "price", "rating", "volume", "wish", "distilled", "bottled")");
    const QString values = QStringLiteral("%1, '%2', '%3', '%4', '%5', '%6', '%7', %8, '%9', '%10'")
                               .arg(QString::number(wid), PlainFieldSql(0, in[0], false),
                                    PlainFieldSql(1, in[1], false), PlainFieldSql(2, in[2], false),
                                    PlainFieldSql(4, in[4], false), PlainFieldSql(5, in[5], false),
                                    PlainFieldSql(3, in[3], false), db::BoolToSql(in.wish),
                                    PlainFieldSql(8, in[8], false), PlainFieldSql(9, in[9], false));
    return QStringLiteral("INSERT INTO whisky (%1) VALUES(%2)").arg(columns, values);
}

qint32 AddRecord(db::CatalogueSession &s, const RecordInput &in)
{
    db::ScopedTransaction transaction(s.MainTransaction);
    const qint32 wid = writeStep({}, [&s] {
        s.MainQuery.setSql(QStringLiteral("SELECT gen_id(gen_wid, 1) from rdb$database"));
        s.MainQuery.open();
        const qint32 id = qint32(s.MainQuery.asInteger(0));
        s.MainQuery.close();
        return id;
    });

    QList<int> plain;
    for (const PlainField &p : PlainFields) {
        if (p.field == 0 || !in[p.field].isEmpty())
            plain << p.field;
    }
    if (in.wish)
        plain << WishInput;
    writeStep(plain, [&] {
        s.MainQuery.setSql(InsertRecordSql(wid, in));
        s.MainQuery.execute();
    });

    QStringList lookups;
    QList<int> lookupFields;
    for (int k = 0; k < db::LookupKindCount; ++k) {
        const int field = FirstLookup + k;
        if (in[field].isEmpty())
            continue;
        lookups << writeStep({field}, [&] { return lookupAssignment(s, k, in[field]); });
        lookupFields << field;
    }
    writeStep(lookupFields, [&] { updateWhisky(s, lookups, wid); });

    for (int note = 0; note < 5; ++note) {
        const int field = FirstNoteField + note;
        if (!in[field].isEmpty())
            writeStep({field}, [&] { writeNote(s, note, wid, in[field]); });
    }

    if (in.pictureFileToStore()) {
        writeStep({PictureInput}, [&] {
            const qint32 imageId =
                db::StorePicture(s, readPictureFile(in.imagePath), in.transparent, -1);
            setRecordPicture(s, imageId, wid);
        });
    }
    writeStep({}, [&transaction] { transaction.commit(); });
    return wid;
}

void UpdateRecord(db::CatalogueSession &s, const CatalogueNodeData &stored, const RecordInput &in)
{
    db::ScopedTransaction transaction(s.MainTransaction);
    QStringList assignments;
    QList<int> assigned;
    if (in.wish != stored.wish) {
        assignments << QStringLiteral(R"("wish" = %1)").arg(db::BoolToSql(in.wish));
        assigned << WishInput;
    }

    // Both sides pass through the same conversion, so a value shown rounded ("130" for 129.99)
    // or in the user's notation is only rewritten when the user changed it.
    for (const PlainField &p : PlainFields) {
        const QString typed = PlainFieldSql(p.field, in[p.field], true);
        QString kept = StoredFieldText(p.field, stored);
        kept = p.field == 3 ? db::FloatToSql(kept, QStringLiteral("0")) // a stored 0 gets repaired
                            : PlainFieldSql(p.field, kept, true);
        if (kept != typed) {
            assignments << QStringLiteral(R"("%1" = '%2')").arg(QLatin1String(p.column), typed);
            assigned << p.field;
        }
    }

    for (int k = 0; k < db::LookupKindCount; ++k) {
        const int field = FirstLookup + k;
        const QString typed = in[field];
        if (StoredFieldText(field, stored) != typed) {
            assignments << writeStep({field}, [&] { return lookupAssignment(s, k, typed); });
            assigned << field;
        }
    }
    writeStep(assigned, [&] { updateWhisky(s, assignments, stored.wid); });

    for (int note = 0; note < 5; ++note) {
        const int field = FirstNoteField + note;
        const QString typed = in[field];
        if (noteText(StoredFieldText(field, stored)) != noteText(typed))
            writeStep({field}, [&] { writeNote(s, note, stored.wid, typed); });
    }

    writeStep({PictureInput}, [&] {
        if (in.pictureFileToStore()) {
            const qint32 imageId =
                db::StorePicture(s, readPictureFile(in.imagePath), in.transparent, stored.img);
            if (imageId != stored.img)
                setRecordPicture(s, imageId, stored.wid);
        } else if (stored.img > 0 && in.imageRemoved && !in.hasPicture) {
            db::DeletePicture(s, stored.img);
        } else if (stored.img > 0) {
            s.MainQuery.setSql(
                QStringLiteral(R"(UPDATE IMAGES SET "transparent" = %1 WHERE "imgid" = %2)")
                    .arg(db::BoolToSql(in.transparent), QString::number(stored.img)));
            s.MainQuery.execute();
        }
    });
    writeStep({}, [&transaction] { transaction.commit(); });
}

bool LoadRecordPicture(db::CatalogueSession &s, qint32 img, QImage &picture, bool &transparent)
{
    db::Query &q = s.ReadQuery;
    q.setSql(QStringLiteral(R"(SELECT "imgdata", "transparent" FROM IMAGES WHERE "imgid" = %1)")
                 .arg(img));
    q.open();
    if (q.eof()) {
        q.close();
        return false;
    }
    const QByteArray data = q.asBytes(0);
    transparent = q.asInteger(1) != 0;
    q.close();
    DecodePicture(data, picture);
    return true;
}

} // namespace edit
