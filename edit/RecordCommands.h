#pragma once

namespace edit {

class RecordHost;

// The add, edit and delete commands of the main window. Database failures propagate (as
// db::DbError) to the caller's error handler after the transaction was rolled back.
void AddActExecute(RecordHost &host);
// On the focused record; a focused group row opens nothing.
void EditActExecute(RecordHost &host);
// Deletes the selected records after one question; selected group rows are left alone.
void DeleteActExecute(RecordHost &host);

} // namespace edit
