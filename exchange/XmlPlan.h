#pragma once

#include "BottleState.h"
#include "ImportTally.h"
#include "XmlImportMode.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace exchange {

class XmlRecordMatcher;
struct XmlChild;
struct XmlWhisky;

// One value an element of the file puts into its record, converted as the import stores it.
struct XmlValue {
    int position = 0;   // record value position (FieldTable.h)
    QString literal;    // the checked value; empty for a note, a lookup or a picture
    QString text;       // a note, a lookup's text, or the text of a decimal that is no number
    QByteArray picture; // a picture's bytes
};

// A value of the file the import refuses (its import list position); -1 when it is the record's
// own.
struct XmlFailure {
    int position = -1;
    QString message;
};

// What the import does with one record element. The import carries it out; the preview shows it.
struct XmlRecordPlan {
    enum class Action { Create, Merge, Skip };
    Action action = Action::Create;
    qint32 target = 0;                // the record merged into (the matcher's id)
    bool matchedExisting = false;     // it matched a record the catalogue held before
    QString name;                     // the name a new record gets
    std::vector<XmlValue> values;     // in document order; a repeated element keeps its first place
    std::vector<XmlFailure> failures; // the first one stops the import
    qint64 droppedControls = 0;
    std::optional<db::BottleState> bottle; // the bottle state to store, when the file gives one
};

// Decides the element's fate and converts the values it writes. The record is matched by name,
// age and strength; a match with a record the catalogue held before is handled as `duplicates`
// says, one with a record the file made itself is always merged into it. Of each element only
// what its mode lets through is converted, so a bad value in a field left alone is no failure.
// The bottle values let through are laid over the record's stored state (or the default one) and
// the whole state checked as the record dialog checks it, `today` bounding the dates.
XmlRecordPlan PlanXmlRecord(const XmlWhisky &whisky, const XmlImportModes &modes,
                            DuplicateChoice duplicates, XmlRecordMatcher &matcher,
                            QDate today = QDate::currentDate());

} // namespace exchange
