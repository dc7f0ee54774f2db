#pragma once

#include <QString>

namespace db {

// Makes `path` a folder of this user that nobody else can enter (mode 0700). False when the name is
// taken by something else: a file, a link, or a folder of another user.
bool EnsurePrivateFolder(const QString &path);

// The user's folder for sockets and lock files: the runtime folder when it is the user's own and
// closed to others, else "drammery" in the user's cache folder. Empty when neither can be had.
QString PrivateRuntimeFolder();

} // namespace db
