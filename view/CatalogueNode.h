#pragma once

#include "BlobRead.h"
#include "BottleState.h"

#include <QDate>
#include <QString>

#include <array>
#include <memory>
#include <vector>

// The data of one tree node: a record node (one catalogue record) or a group node (one value of
// the group field with its record count). A node whose groupField is negative is a record node;
// every part of the view tells the kinds apart this way.
struct CatalogueNodeData {
    // Members run from the widest to the narrowest, so a record node carries no padding: the
    // tree keeps one of these for every record. The two the view asks of every row when it lays
    // them out come first, beside the node's own (CatalogueNode).
    qint32 groupField = -1; // group node: the field grouped by (15..21); -1 on record nodes
    qint32 wid = -1;
    QString name;
    QString distillery;
    QString category;
    QString type;
    QString group;
    QString bottler;
    QString color;
    QString location;
    QString nose;
    QString taste;
    QString finish;
    QString comment;
    QString url;
    QString groupText; // group node: its label ("Undefined" for no value)
    double strength = 0;
    double price = 0;
    double volume = 0;
    double ppl = 0;         // 0 unless price and volume are above 0
    QDate dateadded;        // null when not given
    QDate datetasted;       // null when not given
    db::BottleState bottle; // as stored, else what a record without a stored state has
    qint32 img = 0;         // picture id, 0 when none
    qint32 groupId = -1;    // group node: lookup id; -2 no lookup row, -4 lookup row without value
    qint32 vcount = 0;      // group node: records in the group
    qint16 age = 0;
    qint16 rating = 0;
    qint16 bfyb = 0;      // 0 unless rating, price and strength are all above 0
    qint16 distilled = 0; // a year, 0 when not given
    qint16 bottled = 0;   // a year, 0 when not given
    bool bookmark = false;
    bool wish = false;

    bool isRecord() const { return groupField < 0; }
    bool isGroup() const { return groupField >= 0; }
};

// What a row measure keeps of a record to measure it again at another width without reading its
// notes (the widths of the pieces its wrapped lines are made of); empty until first measured with
// the notes, emptied when the record changes.
using RowShape = std::vector<quint16>;

constexpr int DefaultRowHeight = 32;
constexpr int UndefinedGroupNoRow = -2;
constexpr int UndefinedGroupNoValue = -4;

// One node of the catalogue tree. It owns its data and its children; a group node's children are
// loaded when the group is first expanded.
struct CatalogueNode {
    // What laying out the rows reads of every node comes first, in one cache line with the
    // start of its data.
    CatalogueNode *parent = nullptr;
    int row = 0; // position among its parent's children
    // Row height in pixels; 0 until first measured. heightExact is cleared when the tree's width
    // changes, so the last height serves as an estimate until the row is measured again.
    int height = 0;
    quint32 notesStamp = 0; // when the notes were last wanted, for dropping the oldest
    bool childrenLoaded = false;
    bool heightExact = false;
    bool notesLoaded = true;
    bool notesFailed = false; // reading them failed; the view does not try again until asked
    std::vector<std::unique_ptr<CatalogueNode>> children;
    CatalogueNodeData data;
    RowShape shape;
    // A record's five notes (nose, taste, finish, comment, url) are read when its row is shown or
    // measured, from where the list statement said they are stored; a note given as plain text
    // is kept at once.
    std::array<db::BlobId, 5> noteIds{};
};

constexpr int NoteCount = 5;
