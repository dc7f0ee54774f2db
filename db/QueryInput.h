#pragma once

#include "EngineHolders.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <vector>

namespace Firebird {
class IStatement;
}

namespace db {

namespace engine {
class Status;
}

// Building a statement's input: placeholders and the message that carries bound values.
namespace detail {

inline constexpr unsigned CharSetOctets = 1;
inline constexpr unsigned CharSetUnicodeFss = 3;
inline constexpr unsigned BlobSegment = 32768;

// Turns ":NAME" and "?" outside literals and quoted names into "?" and records their names.
QString splitPlaceholders(const QString &sql, std::vector<QString> &names);

// A prepared statement's input message, kept from one execution to the next: the statement's own
// metadata with each bound value's type put in, so the engine converts (a date given as text is
// read by the engine's own literal rules). Its layout is built again only when a value needs
// another type or more room than the layout has, so a statement run row after row only writes its
// values.
class InputMessage final {
public:
    // Fills the message; QString/QByteArray bound to a blob parameter are written as new blobs.
    void fill(engine::Status &status, Firebird::IAttachment *att, Firebird::ITransaction *tra,
              Firebird::IStatement *stmt, const std::vector<QVariant> &params);
    Firebird::IMessageMetadata *meta() const { return m_meta.get(); }
    unsigned char *buffer() { return m_buffer.empty() ? nullptr : m_buffer.data(); }
    // Forgets the layout, for a statement freed or prepared again.
    void reset() noexcept;

private:
    struct Slot {
        unsigned type = 0; // as bound; the declared type while no value needed another
        unsigned length = 0;
        unsigned charSet = 0;
        bool declared = true;
        bool blob = false;
        unsigned offset = 0;
        unsigned nullOffset = 0;
    };
    bool fits(Slot &slot, const QVariant &value, QByteArray &text) const;
    void layOut(engine::Status &status);

    bool m_described = false;
    engine::MetadataHolder m_declared;
    engine::MetadataHolder m_meta;
    std::vector<Slot> m_slots;
    std::vector<QByteArray> m_texts;
    std::vector<unsigned char> m_buffer;
};

} // namespace detail
} // namespace db
