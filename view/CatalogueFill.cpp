/*
 * Fills catalogue tree nodes from the current row of a db::Query. CatalogueColumns resolves the
 * column positions once per statement: ofRecords for record rows, ofGroups for group rows.
 * FillRecordNode, FillRecordNodeDeferred and FillGroupNode then read each row through those
 * positions. Lookup texts pass through a TextPool, so equal values share one string. A deferred
 * fill keeps blob notes unread and stores their ids; ReadNotes reads them later in a transaction,
 * DropNotes clears them again, and notesLoaded records which state a node is in.
 */
#include "CatalogueFill.h"

#include "DbError.h"
#include "Query.h"

namespace {

// Throwing here means a statement without a needed column fails once, when its columns are
// resolved, instead of every row reading from position -1.
int column(const db::Query &query, const char *name)
{
    const int index = query.columnIndex(QLatin1String(name));
    if (index < 0)
        throw db::DbError(
            QStringLiteral("The catalogue query has no column %1").arg(QLatin1String(name)));
    return index;
}

// The cast keeps only the low 16 bits, so a stored 70000 reads as 4464.
qint16 asShort(const db::Query &query, int col) { return qint16(query.asInteger(col)); }

} // namespace

CatalogueColumns CatalogueColumns::ofRecords(const db::Query &q)
{
    CatalogueColumns c;
    c.wid = column(q, "wid");
    c.name = column(q, "name");
    c.age = column(q, "age");
    c.strength = column(q, "strength");
    c.price = column(q, "price");
    c.rating = column(q, "rating");
    c.volume = column(q, "volume");
    c.nose = column(q, "nose");
    c.taste = column(q, "taste");
    c.finish = column(q, "finish");
    c.comment = column(q, "comment");
    c.url = column(q, "url");
    c.location = column(q, "Alocation");
    c.distillery = column(q, "Adistillery");
    c.category = column(q, "Acategory");
    c.type = column(q, "Atype");
    c.group = column(q, "Agroup");
    c.bottler = column(q, "Abottler");
    c.color = column(q, "Acolor");
    c.img = column(q, "img");
    c.bookmark = column(q, "bookmark");
    c.wish = column(q, "wish");
    c.dateadded = column(q, "dateadded");
    c.datetasted = column(q, "datetasted");
    c.bfyb = column(q, "bfyb");
    c.ppl = column(q, "ppl");
    c.distilled = column(q, "distilled");
    c.bottled = column(q, "bottled");
    return c;
}

CatalogueColumns CatalogueColumns::ofGroups(const db::Query &q)
{
    CatalogueColumns c;
    c.vid = column(q, "vid");
    c.val = column(q, "val");
    c.vcount = column(q, "vcount");
    return c;
}

// The returned string is the pooled key, so every node given the same text holds the pool's copy;
// empty text bypasses the pool.
QString TextPool::shared(const QString &text)
{
    if (text.isEmpty())
        return {};
    if (const auto *kept = m_texts.find(text))
        return kept->key;
    return m_texts.insert(text).key;
}

namespace {

void fillPlainColumns(CatalogueNodeData &n, const db::Query &q, const CatalogueColumns &c,
                      TextPool &pool);

// The order must match the columns array in FillRecordNodeDeferred and the noteIds indices, since
// all three are indexed by the same i.
QString CatalogueNodeData::*const NoteFields[NoteCount] = {
    &CatalogueNodeData::nose, &CatalogueNodeData::taste, &CatalogueNodeData::finish,
    &CatalogueNodeData::comment, &CatalogueNodeData::url};

} // namespace

void FillRecordNode(CatalogueNodeData &n, const db::Query &q, const CatalogueColumns &c,
                    TextPool &pool)
{
    fillPlainColumns(n, q, c, pool);
    n.nose = q.asString(c.nose);
    n.taste = q.asString(c.taste);
    n.finish = q.asString(c.finish);
    n.comment = q.asString(c.comment);
    n.url = q.asString(c.url);
}

void FillRecordNodeDeferred(CatalogueNode &node, const db::Query &q, const CatalogueColumns &c,
                            TextPool &pool)
{
    fillPlainColumns(node.data, q, c, pool);
    const int columns[NoteCount] = {c.nose, c.taste, c.finish, c.comment, c.url};
    // Starts true and turns false at the first blob note with a non-null id; a blob with a null id
    // counts as loaded, with empty text.
    node.notesLoaded = true;
    for (int i = 0; i < NoteCount; ++i) {
        if (q.isBlob(columns[i])) {
            node.noteIds[std::size_t(i)] = q.blobId(columns[i]);
            node.data.*NoteFields[i] = QString();
            node.notesLoaded = node.notesLoaded && node.noteIds[std::size_t(i)].isNull();
        } else {
            node.noteIds[std::size_t(i)] = {};
            node.data.*NoteFields[i] = q.asString(columns[i]);
        }
    }
}

void ReadNotes(CatalogueNode &node, db::Transaction &transaction)
{
    if (node.notesLoaded)
        return;
    // Reading every blob into locals first means a throwing ReadBlob leaves the node's texts and
    // notesLoaded untouched, so a later call can retry.
    QString notes[NoteCount];
    for (int i = 0; i < NoteCount; ++i)
        if (!node.noteIds[std::size_t(i)].isNull())
            notes[i] = QString::fromUtf8(db::ReadBlob(transaction, node.noteIds[std::size_t(i)]));
    for (int i = 0; i < NoteCount; ++i)
        if (!node.noteIds[std::size_t(i)].isNull())
            node.data.*NoteFields[i] = std::move(notes[i]);
    node.notesLoaded = true;
}

void DropNotes(CatalogueNode &node)
{
    bool any = false;
    for (int i = 0; i < NoteCount; ++i) {
        if (!node.noteIds[std::size_t(i)].isNull()) {
            node.data.*NoteFields[i] = QString();
            any = true;
        }
    }
    // Only a node that had a blob note to clear becomes unloaded; notes read as plain columns
    // stay, and the node stays loaded.
    if (any)
        node.notesLoaded = false;
}

namespace {

void fillPlainColumns(CatalogueNodeData &n, const db::Query &q, const CatalogueColumns &c,
                      TextPool &pool)
{
    n.wid = qint32(q.asInteger(c.wid));
    n.name = q.asString(c.name);
    n.distillery = pool.shared(q.asString(c.distillery));
    n.category = pool.shared(q.asString(c.category));
    n.type = pool.shared(q.asString(c.type));
    n.group = pool.shared(q.asString(c.group));
    n.bottler = pool.shared(q.asString(c.bottler));
    n.color = pool.shared(q.asString(c.color));
    n.location = pool.shared(q.asString(c.location));
    n.img = qint32(q.asInteger(c.img));
    n.age = asShort(q, c.age);
    n.rating = asShort(q, c.rating);
    n.strength = q.asDouble(c.strength);
    n.price = q.asDouble(c.price);
    n.volume = q.asDouble(c.volume);
    // The database computes both for every record; they mean nothing without their inputs.
    n.bfyb = n.rating > 0 && n.price > 0 && n.strength > 0 ? asShort(q, c.bfyb) : 0;
    n.ppl = n.price > 0 && n.volume > 0 ? q.asDouble(c.ppl) : 0;
    n.dateadded = q.asDate(c.dateadded);
    n.datetasted = q.asDate(c.datetasted);
    n.distilled = asShort(q, c.distilled);
    n.bottled = asShort(q, c.bottled);
    n.bookmark = q.asInteger(c.bookmark) != 0;
    n.wish = q.asInteger(c.wish) != 0;
    // Record nodes belong to no group; FillRecordNodeDeferred refills a node in place, so these
    // are reset on every fill.
    n.groupField = -1;
    n.groupId = -1;
    n.vcount = 0;
    n.groupText.clear();
}

} // namespace

void FillGroupNode(CatalogueNodeData &n, const db::Query &q, const CatalogueColumns &c,
                   int groupField)
{
    // Starting from a default node leaves no record values behind; wid -1 marks it as not a
    // record.
    n = CatalogueNodeData{};
    n.wid = -1;
    n.groupField = groupField;
    n.vcount = qint32(q.asInteger(c.vcount));
    // A NULL vid means the row has no lookup entry; a vid with a NULL val means the entry has no
    // value.
    if (q.isNull(c.vid))
        n.groupId = UndefinedGroupNoRow;
    else if (q.isNull(c.val))
        n.groupId = UndefinedGroupNoValue;
    else
        n.groupId = qint32(q.asInteger(c.vid));
    n.groupText = GroupLabel(q.asString(c.val), n.groupId);
}

QString GroupLabel(const QString &value, int groupId)
{
    // For example "-1" gives "Undefined", and UndefinedGroupNoValue gives it whatever the text.
    if (value.isEmpty() || value == u"0" || value == u"-1" || groupId == UndefinedGroupNoValue)
        return QStringLiteral("Undefined");
    return value;
}
