#pragma once

#include <QString>
#include <optional>

// Server passwords kept in the desktop's keyring (the Secret Service on the session bus), one per
// server catalogue and user. Every call reaches the service anew, so a keyring started or stopped
// while the program runs is seen at the next call.
namespace keyring {

// Whether a Secret Service answers on the session bus.
bool IsAvailable();
// The password kept for `server` (a connection string) and `user`; none when there is none or no
// keyring answers.
std::optional<QString> FindPassword(const QString &server, const QString &user);
// False with `error` (never holding the password) when the keyring did not take it.
bool StorePassword(const QString &server, const QString &user, const QString &password,
                   QString *error = nullptr);
// Forgets what is kept for `server` and `user` (true when nothing was kept); false with `error`
// when the keyring did not answer.
bool RemovePassword(const QString &server, const QString &user, QString *error = nullptr);

} // namespace keyring
