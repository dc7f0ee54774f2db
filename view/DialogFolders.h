#pragma once

#include <QString>

class QFileDialog;

// Where the file dialogs start: in the folder of the last file chosen in a dialog of the same kind
// during this run, otherwise in the user's Pictures or Documents folder (as the desktop names
// them), otherwise in the home folder.
namespace dialogfolders {

enum class Kind {
    Pictures, // picture open and save dialogs
    Exchange, // CSV and XML files
};

QString StartFolder(Kind kind);
// Remembers the folder of `filePath` for the next dialog of `kind`.
void Remember(Kind kind, const QString &filePath);
// Points `dialog` at `current` (a full path whose folder exists) with its name filled in, otherwise
// at StartFolder(kind).
void Prepare(QFileDialog &dialog, Kind kind, const QString &current = QString());

} // namespace dialogfolders
