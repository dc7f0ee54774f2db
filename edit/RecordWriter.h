#pragma once

#include "RecordInput.h"

#include "DbError.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QVariantList>

struct CatalogueNodeData;

namespace db {
struct CatalogueSession;
}

namespace edit {

// The caption of an input: a catalogue field's display name, "Wish" or "Picture".
QString InputName(Input input);

// A record write that failed, with the inputs whose values the failing step wrote (none when
// the step wrote no typed value); its message names them before the cause.
class RecordWriteError : public db::DbError {
public:
    // `engineCodes`: those of the engine failure behind it, so its kind can still be told.
    RecordWriteError(const QList<Input> &inputs, const QString &cause,
                     const QList<long> &engineCodes = {});
    const QList<Input> &inputs() const noexcept { return m_inputs; }

private:
    QList<Input> m_inputs;
};

// The "%1.4g" display form of strength, volume and price, in the user's notation.
QString FormatShortNumber(double value);

// The stored value of a field as the edit command shows it in the dialog; tells whether a box
// was changed.
QString StoredFieldText(db::Field field, const CatalogueNodeData &node);

// The SQL text of one of the PlainFields as the add or the edit command converts it.
QString PlainFieldSql(db::Field field, const QString &text, bool forEdit);

// The INSERT of a new record's plain columns, and the values it binds in their order: the typed
// texts as the add command converts them, which the engine reads as it would literals.
QString InsertRecordSql();
QVariantList InsertRecordValues(qint32 wid, const RecordInput &in);

// Writes a new record in one transaction and commits; returns its id. On any failure the
// transaction is rolled back, so nothing of the record stays, and RecordWriteError names the
// inputs of the failing step.
qint32 AddRecord(db::CatalogueSession &s, const RecordInput &in);

// Writes what changed against the stored node data in one transaction and commits; all or
// nothing, like AddRecord.
void UpdateRecord(db::CatalogueSession &s, const CatalogueNodeData &stored, const RecordInput &in);

// The picture of a stored record for the dialog: decoded when it can be, with its transparent
// flag. False when the record has no picture row.
bool LoadRecordPicture(db::CatalogueSession &s, qint32 img, QImage &picture, bool &transparent);

} // namespace edit
