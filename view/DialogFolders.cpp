/*
 * Picks and records where file dialogs start, separately for each kind. Remember stores the folder
 * of a chosen file in a per-kind static slot. StartFolder tries that slot, then the desktop's
 * Pictures or Documents location, then the home folder, taking the first that names an existing
 * folder. Prepare uses a given absolute path instead whenever that path's folder exists.
 */
#include "DialogFolders.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace dialogfolders {

namespace {

// Only the file dialogs read and write this; it lives for the run, like the dialogs' own memory.
QString &lastFolder(Kind kind)
{
    static QString pictures, exchange;
    // Every kind other than Pictures shares the exchange slot.
    return kind == Kind::Pictures ? pictures : exchange;
}

} // namespace

QString StartFolder(Kind kind)
{
    const QString last = lastFolder(kind);
    // A remembered folder may have been removed since it was stored; isDir then fails and the next
    // choice is tried.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString user = QStandardPaths::writableLocation(kind == Kind::Pictures
                                                              ? QStandardPaths::PicturesLocation
                                                              : QStandardPaths::DocumentsLocation);
    if (!user.isEmpty() && QFileInfo(user).isDir())
        return user;
    return QDir::homePath();
}

void Remember(Kind kind, const QString &filePath)
{
    if (!filePath.isEmpty())
        lastFolder(kind) = QFileInfo(filePath).absolutePath();
}

void Prepare(QFileDialog &dialog, Kind kind, const QString &current)
{
    const QFileInfo info(current);
    // A relative or bare name, or a path whose folder is gone, falls back to StartFolder.
    if (info.isAbsolute() && info.absoluteDir().exists()) {
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    } else {
        dialog.setDirectory(StartFolder(kind));
    }
}

} // namespace dialogfolders
