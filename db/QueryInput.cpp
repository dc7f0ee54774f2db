/*
 * Prepares a statement's input in two parts: splitPlaceholders rewrites named parameters to "?"
 * and records a name for each position, and InputMessage turns bound values into the engine's
 * input message. fill() describes the statement's parameters once. On each call it asks fits()
 * whether each non-null, non-blob value suits its slot, rebuilds the layout with layOut() only
 * when a slot changed, then writes null flags and values into the buffer. Blob parameters are
 * written as new blobs in the given transaction, and their ids go into the message.
 */
#include "QueryInput.h"

#include "DbError.h"
#include "Engine.h"

#include <QDate>
#include <algorithm>
#include <cstring>
#include <ibase.h>

using namespace Firebird;

namespace db::detail {

namespace {

bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

} // namespace

// Scans once, tracking whether it is inside a '...' or "..." run; inside one, every character is
// copied and ":" or "?" is left alone. Example: `a = :img_data AND b = ?` becomes `a = ? AND b =
// ?`, with names appended as "IMG_DATA" and then an empty name. A ":" not followed by a letter or
// "_" is copied as it is.
QString splitPlaceholders(const QString &sql, std::vector<QString> &names)
{
    QString out;
    out.reserve(sql.size());
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            out += c;
            // A quote closes only on the character that opened it, so a " inside '...' stays text;
            // a doubled '' closes and at once reopens.
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            out += c;
        } else if (c == u'?') {
            names.emplace_back();
            out += c;
        } else if (c == u':' && i + 1 < sql.size() &&
                   (sql[i + 1].isLetter() || sql[i + 1] == u'_')) {
            qsizetype j = i + 1;
            while (j < sql.size() && isIdentChar(sql[j]))
                ++j;
            names.push_back(sql.mid(i + 1, j - i - 1).toUpper());
            out += u'?';
            // Resumes after the name, since the loop's ++i then moves to j.
            i = j - 1;
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

// Room for a text parameter in steps, so that texts of varying length reuse one layout.
constexpr unsigned TextRoomStep = 64;
constexpr unsigned LongestVarying = 32765;

// Example: size 0 gives 64 and 100 gives 128. 32760 rounds to 32768 and is capped at 32765, while
// 40000 stays 40000 because it is above the cap.
unsigned textRoom(qsizetype size)
{
    const unsigned n = std::max<unsigned>(1, unsigned(size));
    const unsigned rounded = (n + TextRoomStep - 1) / TextRoomStep * TextRoomStep;
    return n > LongestVarying ? n : std::min(rounded, LongestVarying);
}

} // namespace

void InputMessage::reset() noexcept
{
    m_described = false;
    m_meta.reset();
    m_declared.reset();
    m_slots.clear();
    m_texts.clear();
    m_buffer.clear();
}

// Whether the slot's layout can carry the value; if not, the slot is changed to one that can.
bool InputMessage::fits(Slot &slot, const QVariant &value, QByteArray &text) const
{
    // Any value that is not text, floating point, date or bool, integers included, is bound as
    // SQL_INT64.
    unsigned type = SQL_INT64, length = sizeof(ISC_INT64);
    switch (value.typeId()) {
    case QMetaType::QByteArray:
    case QMetaType::QString: {
        const bool isString = value.typeId() == QMetaType::QString;
        text = isString ? value.toString().toUtf8() : value.toByteArray();
        const unsigned charSet = isString ? CharSetUnicodeFss : CharSetOctets;
        // A slot still marked declared never matches, so the first value bound to it always gives
        // it a layout of its own. Shorter texts reuse a longer room: after a 100-byte text gets
        // 128 bytes, a 120-byte one fits and a 130-byte one gets 192.
        if (!slot.declared && slot.type == SQL_VARYING && slot.charSet == charSet &&
            slot.length >= unsigned(text.size()))
            return true;
        slot = {SQL_VARYING, textRoom(text.size()), charSet, false, false, 0, 0};
        return false;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        type = SQL_DOUBLE;
        length = sizeof(double);
        break;
    case QMetaType::QDate:
        type = SQL_TYPE_DATE;
        length = sizeof(ISC_DATE);
        break;
    case QMetaType::Bool:
        type = SQL_SHORT;
        length = sizeof(ISC_SHORT);
        break;
    default: break;
    }
    if (!slot.declared && slot.type == type)
        return true;
    slot = {type, length, 0, false, false, 0, 0};
    return false;
}

void InputMessage::layOut(engine::Status &status)
{
    m_meta.reset(); // a failure below leaves it to be built again
    // The builder starts from the declared metadata, so slots still marked declared keep the
    // statement's own type and only bound types are overridden.
    const engine::Released<IMetadataBuilder> builder(m_declared->getBuilder(status.get()));
    for (unsigned i = 0; i < m_slots.size(); ++i) {
        const Slot &slot = m_slots[i];
        if (slot.declared)
            continue;
        builder->setType(status.get(), i, slot.type);
        builder->setLength(status.get(), i, slot.length);
        if (slot.type == SQL_VARYING)
            builder->setCharSet(status.get(), i, slot.charSet);
        if (slot.type != SQL_TYPE_DATE)
            builder->setScale(status.get(), i, 0);
    }
    m_meta.reset(builder->getMetadata(status.get()));
    // Offsets are read for every slot, declared ones too, since a changed type or length can move
    // them.
    for (unsigned i = 0; i < m_slots.size(); ++i) {
        m_slots[i].offset = m_meta->getOffset(status.get(), i);
        m_slots[i].nullOffset = m_meta->getNullOffset(status.get(), i);
    }
    // The buffer is zeroed at the new message length, and fill() then writes every slot.
    m_buffer.assign(m_meta->getMessageLength(status.get()), 0);
}

void InputMessage::fill(engine::Status &status, IAttachment *att, ITransaction *tra,
                        IStatement *stmt, const std::vector<QVariant> &params)
{
    if (!m_described) {
        m_declared.reset(stmt->getInputMetadata(status.get()));
        const unsigned count = m_declared->getCount(status.get());
        // A count of zero accepts whatever was bound; otherwise the statement's parameter count
        // must equal params.size().
        if (count != 0 && count != params.size()) {
            throw DbError(QStringLiteral("The statement has %1 parameters, %2 were named")
                              .arg(count)
                              .arg(params.size()));
        }
        m_slots.assign(count, Slot());
        for (unsigned i = 0; i < count; ++i) {
            m_slots[i].type = m_declared->getType(status.get(), i);
            m_slots[i].blob = m_slots[i].type == SQL_BLOB;
        }
        m_texts.assign(count, QByteArray());
        m_described = true;
    }
    if (m_slots.empty())
        return;
    // With no layout yet (first use, or after layOut failed), the layout is built even when no
    // value changes a slot.
    bool changed = !m_meta;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        Slot &slot = m_slots[i];
        // A NULL keeps whatever layout the slot has: only its flag is read.
        if (!params[i].isNull() && !slot.blob)
            changed = !fits(slot, params[i], m_texts[i]) || changed;
    }
    if (changed)
        layOut(status);
    unsigned char *buf = m_buffer.data();
    for (size_t i = 0; i < m_slots.size(); ++i) {
        const Slot &slot = m_slots[i];
        const QVariant &v = params[i];
        const short null = v.isNull() ? -1 : 0;
        // The null flag is -1 for NULL and 0 otherwise; a NULL writes nothing else.
        std::memcpy(buf + slot.nullOffset, &null, sizeof null);
        if (v.isNull())
            continue;
        unsigned char *p = buf + slot.offset;
        switch (slot.type) {
        case SQL_BLOB: {
            const QByteArray data =
                v.typeId() == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray();
            ISC_QUAD id{};
            engine::BlobHolder blob(att->createBlob(status.get(), tra, &id, 0, nullptr));
            // Written in pieces of at most BlobSegment bytes: 70000 bytes go as 32768, 32768 and
            // 4464.
            for (qsizetype at = 0; at < data.size(); at += BlobSegment) {
                const unsigned n = unsigned(std::min<qsizetype>(BlobSegment, data.size() - at));
                blob->putSegment(status.get(), n, data.constData() + at);
            }
            blob->close(status.get());
            (void)blob.release();
            std::memcpy(p, &id, sizeof id);
            break;
        }
        case SQL_VARYING: {
            const QByteArray &t = m_texts[i];
            // A VARYING value is a 2-byte length followed by the bytes; fits() has made the room
            // at least t.size().
            const unsigned short len = static_cast<unsigned short>(t.size());
            std::memcpy(p, &len, sizeof len);
            std::memcpy(p + sizeof len, t.constData(), size_t(t.size()));
            break;
        }
        case SQL_DOUBLE: {
            const double d = v.toDouble();
            std::memcpy(p, &d, sizeof d);
            break;
        }
        case SQL_TYPE_DATE: {
            const QDate date = v.toDate();
            const ISC_DATE d = engine::util()->encodeDate(
                unsigned(date.year()), unsigned(date.month()), unsigned(date.day()));
            std::memcpy(p, &d, sizeof d);
            break;
        }
        case SQL_SHORT: {
            // True is stored as -1 and false as 0.
            const ISC_SHORT s = v.toBool() ? -1 : 0;
            std::memcpy(p, &s, sizeof s);
            break;
        }
        default: {
            const ISC_INT64 n = v.toLongLong();
            std::memcpy(p, &n, sizeof n);
            break;
        }
        }
    }
}

} // namespace db::detail
