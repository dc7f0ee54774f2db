/*
 * Turns the record dialog's confirmed input into catalogue writes, either for a new record or
 * against a record's stored node data, and reads a stored picture back for the dialog. Each write
 * step runs through writeStep, which turns an engine failure into a RecordWriteError naming the
 * inputs that step wrote. All steps of one record share a ScopedTransaction that is committed
 * last. Bottle checks and the bottle table's creation happen before that transaction opens. The
 * same text conversions serve the insert, the change test and the update.
 */
#include "RecordWriter.h"

#include "CatalogueNode.h"
#include "Picture.h"

#include "CatalogueSession.h"
#include "DataAccess.h"
#include "DbError.h"
#include "LookupKind.h"
#include "SqlText.h"
#include "UserLocale.h"

#include <QDate>
#include <QFile>

namespace edit {

namespace {

using F = db::Field;

// The record column of a field, taken from the shared field table.
QLatin1String columnOf(db::Field field) { return QLatin1String(db::fieldInfo(field).recordColumn); }

// Runs one step of a write; an engine failure in it names the inputs the step writes.
template <typename Step> auto writeStep(const QList<Input> &inputs, Step step) -> decltype(step())
{
    // A RecordWriteError from a nested step passes through unchanged, so its narrower input list
    // is kept; any other DbError gets this step's inputs and keeps its engine codes.
    try {
        return step();
    } catch (const RecordWriteError &) {
        throw;
    } catch (const db::DbError &e) {
        throw RecordWriteError(inputs, e.message(), e.engineCodes());
    }
}

// Reads the whole file; a file that cannot be opened becomes a DbError, which the surrounding
// writeStep tags with the picture input.
QByteArray readPictureFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw db::DbError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

// One column and the value it is set to, bound rather than put into the text so that the statement
// is prepared once whatever the values.
struct Assignment {
    QString column;
    QVariant value;
};

// UPDATE of `table` setting `assignments` where `key` is `id`, through a kept statement.
void updateRow(db::CatalogueSession &s, QLatin1String table, const QList<Assignment> &assignments,
               QLatin1String key, qint32 id)
{
    // No assignments means no statement at all, so an edit that changed nothing runs no UPDATE.
    if (assignments.isEmpty())
        return;
    // One placeholder per column: wish and img give UPDATE WHISKY SET "wish" = ?, "img" = ? WHERE
    // "wid" = ?, bound as params 0 and 1, then the id as param 2.
    QStringList parts;
    for (const Assignment &a : assignments)
        parts << QStringLiteral(R"("%1" = ?)").arg(a.column);
    db::Query &q = s.Statements(QStringLiteral(R"(UPDATE %1 SET %2 WHERE "%3" = ?)")
                                    .arg(table, parts.join(QLatin1String(", ")), key));
    int position = 0;
    for (const Assignment &a : assignments)
        q.setParam(position++, a.value);
    q.setParam(position, id);
    q.execute();
}

void updateWhisky(db::CatalogueSession &s, const QList<Assignment> &assignments, qint32 wid)
{
    updateRow(s, QLatin1String("WHISKY"), assignments, QLatin1String("wid"), wid);
}

void writeNote(db::CatalogueSession &s, db::Field note, qint32 wid, QString text)
{
    // Line breaks are normalized before storing, and the text is bound as UTF-8 bytes.
    db::NormalizeLineBreaks(text);
    updateWhisky(s, {{columnOf(note), text.toUtf8()}}, wid);
}

void setRecordPicture(db::CatalogueSession &s, qint32 imageId, qint32 wid)
{
    updateWhisky(s, {{QStringLiteral("img"), imageId}}, wid);
}

Assignment lookupAssignment(db::CatalogueSession &s, db::Field field, const QString &text)
{
    // Dereferences the field's lookup kind, so only fields that have one, as in LookupFields, may
    // be passed.
    const db::LookupKind kind = *db::fieldInfo(field).lookup;
    const QString column = QLatin1String(db::lookupInfo(kind).recordColumn);
    // An empty box binds a null id, which clears the record's link; otherwise GetLookupId supplies
    // the id for the text.
    if (text.isEmpty())
        return {column, QVariant()};
    return {column, db::GetLookupId(s, text, kind).id};
}

// Refuses a state the catalogue cannot keep before anything is written, and creates the bottle
// table the first time a state is stored: a definition cannot share the record's transaction.
void prepareBottleWrite(db::CatalogueSession &s, const db::BottleState &state)
{
    // Checked against today's date; a non-empty problem text aborts the write before any
    // transaction starts.
    const QString problem = db::BottleStateProblem(state, QDate::currentDate());
    if (!problem.isEmpty())
        throw RecordWriteError({Input::Bottle}, problem);
    writeStep({Input::Bottle}, [&s] { s.Bottles.ensure(s.MainTransaction); });
}

// Used only to compare notes, so a difference in line-break style alone never counts as a change.
QString noteText(QString text)
{
    db::NormalizeLineBreaks(text);
    return text;
}

} // namespace

// Wish, Picture and Bottle have fixed captions; any other input is read back as a catalogue field
// number.
QString InputName(Input input)
{
    if (input == Input::Wish)
        return QStringLiteral("Wish");
    if (input == Input::Picture)
        return QStringLiteral("Picture");
    if (input == Input::Bottle)
        return QStringLiteral("Bottle");
    return QLatin1String(db::fieldInfo(F(int(input))).displayName);
}

RecordWriteError::RecordWriteError(const QList<Input> &inputs, const QString &cause,
                                   const QList<long> &engineCodes)
    : db::DbError(
          [&] {
              // Built before the base is constructed: inputs Wish and Picture with cause X give
              // "Wish, Picture: X", and no inputs give X alone.
              QStringList names;
              for (const Input input : inputs)
                  names << InputName(input);
              return names.isEmpty()
                         ? cause
                         : QStringLiteral("%1: %2").arg(names.join(QLatin1String(", ")), cause);
          }(),
          {}, engineCodes),
      m_inputs(inputs)
{
}

QString FormatShortNumber(double value)
{
    // Four significant digits, then the point swapped for the user's separator: 129.99 gives
    // "130", and 40.5 gives "40,5" where the separator is a comma.
    QString text = QString::asprintf("%1.4g", value);
    const QChar separator = db::decimalSeparator();
    if (separator != u'.')
        text.replace(u'.', separator);
    return text;
}

QString StoredFieldText(db::Field field, const CatalogueNodeData &node)
{
    // Any field not listed yields an empty text.
    switch (field) {
    case F::Name: return node.name;
    case F::Age: return QString::number(node.age);
    case F::Strength: return FormatShortNumber(node.strength);
    case F::Volume: return FormatShortNumber(node.volume);
    case F::Price: return FormatShortNumber(node.price);
    case F::Rating: return QString::number(node.rating);
    case F::Distilled: return QString::number(node.distilled);
    case F::Bottled: return QString::number(node.bottled);
    case F::Nose: return node.nose;
    case F::Taste: return node.taste;
    case F::Finish: return node.finish;
    case F::Comment: return node.comment;
    case F::Url: return node.url;
    case F::Location: return node.location;
    case F::Distillery: return node.distillery;
    case F::Category: return node.category;
    case F::Type: return node.type;
    case F::Group: return node.group;
    case F::Bottler: return node.bottler;
    case F::Color: return node.color;
    default: return {};
    }
}

QString PlainFieldSql(db::Field field, const QString &text, bool forEdit)
{
    switch (field) {
    case F::Name: return text.left(db::LookupValueLength); // bound, never written into SQL
    case F::Strength:
    case F::Price: return db::FloatToSql(text, QStringLiteral("0"));
    case F::Volume: return db::VolumeToSql(text);
    // The add command stores the rating through IntToSql and the edit command through FloatToSql;
    // both sides of the edit comparison use the edit form.
    case F::Rating: return forEdit ? db::FloatToSql(text, QStringLiteral("0")) : db::IntToSql(text);
    default: return db::IntToSql(text);
    }
}

QString InsertRecordSql()
{
    // Ten columns and ten placeholders, matching InsertRecordValues position for position.
    return QStringLiteral(
        R"(INSERT INTO whisky ("wid", "name", "age", "strength", "price", "rating", "volume", "wish", "distilled", "bottled") VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?))");
}

QVariantList InsertRecordValues(qint32 wid, const RecordInput &in)
{
    const auto sql = [&in](db::Field field) { return PlainFieldSql(field, in[field], false); };
    // The name as the text it was typed, not as a quoted literal.
    return {wid,
            in[F::Name].left(db::LookupValueLength),
            sql(F::Age),
            sql(F::Strength),
            sql(F::Price),
            sql(F::Rating),
            sql(F::Volume),
            db::BoolToSql(in.wish).toInt(),
            sql(F::Distilled),
            sql(F::Bottled)};
}

qint32 AddRecord(db::CatalogueSession &s, const RecordInput &in)
{
    // The bottle is written only when the user changed its row; its check and table creation come
    // before the transaction.
    const bool bottle = in.bottleChanged;
    if (bottle)
        prepareBottleWrite(s, in.bottle);
    db::ScopedTransaction transaction(s.MainTransaction);
    // The id is taken inside the transaction; a failure there names no input.
    const qint32 wid = writeStep({}, [&s] { return db::NextId(s, QStringLiteral("wid")); });

    // Name is always listed and other plain fields only when typed, so an insert failure names
    // only the values the user gave.
    QList<Input> plain;
    for (const F field : PlainFields) {
        if (field == F::Name || !in[field].isEmpty())
            plain << inputOf(field);
    }
    if (in.wish)
        plain << Input::Wish;
    writeStep(plain, [&] {
        db::Query &insert = s.Statements(InsertRecordSql());
        const QVariantList values = InsertRecordValues(wid, in);
        for (int i = 0; i < values.size(); ++i)
            insert.setParam(i, values[i]);
        insert.execute();
    });

    QList<Assignment> lookups;
    QList<Input> lookupInputs;
    // Empty boxes are skipped. Each id is fetched in its own step, so a failing lookup names just
    // its field, and then all links are set in one UPDATE.
    for (const F field : LookupFields) {
        if (in[field].isEmpty())
            continue;
        lookups << writeStep({inputOf(field)},
                             [&] { return lookupAssignment(s, field, in[field]); });
        lookupInputs << inputOf(field);
    }
    writeStep(lookupInputs, [&] { updateWhisky(s, lookups, wid); });

    // Notes are written one at a time and only when not empty.
    for (const F field : NoteFields) {
        if (!in[field].isEmpty())
            writeStep({inputOf(field)}, [&] { writeNote(s, field, wid, in[field]); });
    }

    // A new record passes -1 where UpdateRecord passes stored.img; the returned image id is then
    // set on the record.
    if (in.pictureFileToStore()) {
        writeStep({Input::Picture}, [&] {
            const qint32 imageId =
                db::StorePicture(s, readPictureFile(in.imagePath), in.transparent, -1);
            setRecordPicture(s, imageId, wid);
        });
    }
    if (bottle)
        writeStep({Input::Bottle}, [&] { db::WriteBottleState(s.MainQuery, wid, in.bottle); });
    // The commit is its own step with no inputs, so a failed commit reports the cause alone; any
    // earlier throw leaves the transaction uncommitted.
    writeStep({}, [&transaction] { transaction.commit(); });
    return wid;
}

void UpdateRecord(db::CatalogueSession &s, const CatalogueNodeData &stored, const RecordInput &in)
{
    // Written only when the row was changed and now differs from the stored state.
    const bool bottle = in.bottleChanged && in.bottle != stored.bottle;
    if (bottle)
        prepareBottleWrite(s, in.bottle);
    db::ScopedTransaction transaction(s.MainTransaction);
    QList<Assignment> assignments;
    QList<Input> assigned;
    // Every changed column joins one list so the WHISKY row gets a single UPDATE; assigned keeps
    // the matching inputs for the error message.
    if (in.wish != stored.wish) {
        assignments << Assignment{QStringLiteral("wish"), db::BoolToSql(in.wish).toInt()};
        assigned << Input::Wish;
    }

    // Both sides pass through the same conversion, so a value shown rounded ("130" for 129.99)
    // or in the user's notation is only rewritten when the user changed it.
    for (const F field : PlainFields) {
        const QString typed = PlainFieldSql(field, in[field], true);
        QString kept = StoredFieldText(field, stored);
        // A stored volume of 0 gets repaired.
        kept = field == F::Volume ? db::FloatToSql(kept, QStringLiteral("0"))
                                  : PlainFieldSql(field, kept, true);
        // A differing column is assigned the typed side's converted text, not the raw box text.
        if (kept != typed) {
            assignments << Assignment{columnOf(field), typed};
            assigned << inputOf(field);
        }
    }

    for (const F field : LookupFields) {
        const QString typed = in[field];
        // Compared as raw texts; a box cleared by the user yields a null link through
        // lookupAssignment.
        if (StoredFieldText(field, stored) != typed) {
            assignments << writeStep({inputOf(field)},
                                     [&] { return lookupAssignment(s, field, typed); });
            assigned << inputOf(field);
        }
    }
    writeStep(assigned, [&] { updateWhisky(s, assignments, stored.wid); });

    for (const F field : NoteFields) {
        const QString typed = in[field];
        // Both sides are normalized, so only a change in content rewrites a note.
        if (noteText(StoredFieldText(field, stored)) != noteText(typed))
            writeStep({inputOf(field)}, [&] { writeNote(s, field, stored.wid, typed); });
    }

    // The step always runs. A new file is stored over stored.img. A removed picture with none
    // shown is deleted. Otherwise an existing picture row only gets the current transparent flag.
    writeStep({Input::Picture}, [&] {
        if (in.pictureFileToStore()) {
            const qint32 imageId =
                db::StorePicture(s, readPictureFile(in.imagePath), in.transparent, stored.img);
            // Links only when StorePicture returned an id other than the one the record already
            // has.
            if (imageId != stored.img)
                setRecordPicture(s, imageId, stored.wid);
        } else if (stored.img > 0 && in.imageRemoved && !in.hasPicture) {
            db::DeletePicture(s, stored.img);
        } else if (stored.img > 0) {
            updateRow(s, QLatin1String("IMAGES"),
                      {{QStringLiteral("transparent"), db::BoolToSql(in.transparent).toInt()}},
                      QLatin1String("imgid"), stored.img);
        }
    });
    if (bottle)
        writeStep({Input::Bottle},
                  [&] { db::WriteBottleState(s.MainQuery, stored.wid, in.bottle); });
    writeStep({}, [&transaction] { transaction.commit(); });
}

bool LoadRecordPicture(db::CatalogueSession &s, qint32 img, QImage &picture, bool &transparent)
{
    db::Query &q = s.ReadQuery;
    // The id goes into the SQL text through arg; the query is closed on both paths before
    // returning.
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
    // True means a row was found, whatever DecodePicture makes of the bytes.
    DecodePicture(data, picture);
    return true;
}

} // namespace edit
