#pragma once

#include "Engine.h"

#include <QString>
#include <QVariant>
#include <vector>

namespace db {

// Building a statement's input: placeholders and the message that carries bound values.
namespace detail {

inline constexpr unsigned CharSetOctets = 1;
inline constexpr unsigned CharSetUnicodeFss = 3;
inline constexpr unsigned BlobSegment = 32768;

// Turns ":NAME" and "?" outside literals and quoted names into "?" and records their names.
QString splitPlaceholders(const QString &sql, std::vector<QString> &names);

// The statement's own metadata with each bound value's type put in, so the engine converts (a date
// given as text is read by the engine's own literal rules).
struct InputMessage {
    engine::MetadataHolder meta;
    std::vector<unsigned char> buffer;
};

// Fills the message; QString/QByteArray bound to a blob parameter are written as new blobs.
void buildInput(engine::Status &status, Firebird::IAttachment *att, Firebird::ITransaction *tra,
                Firebird::IStatement *stmt, const std::vector<QVariant> &params, InputMessage &msg);

} // namespace detail
} // namespace db
