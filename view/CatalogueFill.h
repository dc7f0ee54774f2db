#pragma once

#include "CatalogueNode.h"
#include "TextTable.h"

#include <QString>

namespace db {
class Query;
class Transaction;
} // namespace db

// Positions of the columns a node is filled from, looked up once per statement rather than by
// name for every row.
struct CatalogueColumns {
    int wid = -1, name = -1, age = -1, strength = -1, price = -1, rating = -1, volume = -1;
    int nose = -1, taste = -1, finish = -1, comment = -1, url = -1;
    int location = -1, distillery = -1, category = -1, type = -1, group = -1, bottler = -1,
        color = -1;
    int img = -1, bookmark = -1, wish = -1, dateadded = -1, datetasted = -1, bfyb = -1, ppl = -1,
        distilled = -1, bottled = -1;
    int vid = -1, val = -1, vcount = -1;

    // Throws db::DbError when the open statement lacks a column its kind of node needs.
    static CatalogueColumns ofRecords(const db::Query &query);
    static CatalogueColumns ofGroups(const db::Query &query);
};

// Shares equal lookup texts between nodes: a catalogue repeats a few hundred values many times.
class TextPool {
public:
    QString shared(const QString &text);

private:
    TextTable<> m_texts;
};

// Fills a record node from the current row (a NULL column reads as 0, false or empty).
void FillRecordNode(CatalogueNodeData &node, const db::Query &query,
                    const CatalogueColumns &columns, TextPool &pool);
// The same without reading note blobs: their ids are kept in the node and notesLoaded is false
// when there is one to read (ReadNotes). A note that is not a blob column is read at once.
void FillRecordNodeDeferred(CatalogueNode &node, const db::Query &query,
                            const CatalogueColumns &columns, TextPool &pool);
// Reads the notes a deferred fill left behind, in `transaction`. Throws db::DbError.
void ReadNotes(CatalogueNode &node, db::Transaction &transaction);
// Drops the notes read by ReadNotes (the node can read them again).
void DropNotes(CatalogueNode &node);
// Fills a group node of the given group field from the current row of the group list.
void FillGroupNode(CatalogueNodeData &node, const db::Query &query, const CatalogueColumns &columns,
                   int groupField);
// The label of a group: "Undefined" for no value, an empty value, "0" or "-1".
QString GroupLabel(const QString &value, int groupId);
