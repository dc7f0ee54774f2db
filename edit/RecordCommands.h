#pragma once

#include <QString>

namespace edit {

class RecordHost;

// Shown when a write meets another client's newer or pending change of the same record.
inline const QString UpdateConflictText =
    QStringLiteral("This bottle was changed by someone else; the view has been refreshed");

// The add, edit and delete commands of the main window. A record write that fails is rolled back
// and reopens the dialog with everything typed, after a note naming the inputs; other database
// failures propagate (as db::DbError) to the caller's error handler. A write that meets another
// client's change says so, refreshes the view and reopens the dialog with everything typed.
void AddActExecute(RecordHost &host);
// On the focused record; a focused group row opens nothing.
void EditActExecute(RecordHost &host);
// Deletes the selected records after one question; selected group rows are left alone.
void DeleteActExecute(RecordHost &host);

} // namespace edit
