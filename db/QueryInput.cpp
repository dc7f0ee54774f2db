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

QString splitPlaceholders(const QString &sql, std::vector<QString> &names)
{
    QString out;
    out.reserve(sql.size());
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            out += c;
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
            i = j - 1;
        } else {
            out += c;
        }
    }
    return out;
}

void buildInput(engine::Status &status, IAttachment *att, ITransaction *tra, IStatement *stmt,
                const std::vector<QVariant> &params, InputMessage &msg)
{
    const engine::Released<IMessageMetadata> declared(stmt->getInputMetadata(status.get()));
    const unsigned count = declared->getCount(status.get());
    if (count == 0)
        return;
    if (count != params.size()) {
        throw DbError(QStringLiteral("The statement has %1 parameters, %2 were named")
                          .arg(count)
                          .arg(params.size()));
    }
    std::vector<QByteArray> texts(count);
    const engine::Released<IMetadataBuilder> builder(declared->getBuilder(status.get()));
    for (unsigned i = 0; i < count; ++i) {
        const QVariant &v = params[i];
        const bool isBlob = declared->getType(status.get(), i) == SQL_BLOB;
        if (v.isNull() || isBlob)
            continue;
        switch (v.typeId()) {
        case QMetaType::QByteArray:
        case QMetaType::QString:
            texts[i] = v.typeId() == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray();
            builder->setType(status.get(), i, SQL_VARYING);
            builder->setLength(status.get(), i, std::max<unsigned>(1, unsigned(texts[i].size())));
            builder->setCharSet(status.get(), i,
                                v.typeId() == QMetaType::QString ? CharSetUnicodeFss
                                                                 : CharSetOctets);
            builder->setScale(status.get(), i, 0);
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            builder->setType(status.get(), i, SQL_DOUBLE);
            builder->setLength(status.get(), i, sizeof(double));
            builder->setScale(status.get(), i, 0);
            break;
        case QMetaType::QDate:
            builder->setType(status.get(), i, SQL_TYPE_DATE);
            builder->setLength(status.get(), i, sizeof(ISC_DATE));
            break;
        case QMetaType::Bool:
            builder->setType(status.get(), i, SQL_SHORT);
            builder->setLength(status.get(), i, sizeof(ISC_SHORT));
            builder->setScale(status.get(), i, 0);
            break;
        default:
            builder->setType(status.get(), i, SQL_INT64);
            builder->setLength(status.get(), i, sizeof(ISC_INT64));
            builder->setScale(status.get(), i, 0);
            break;
        }
    }
    msg.meta.reset(builder->getMetadata(status.get()));
    msg.buffer.assign(msg.meta->getMessageLength(status.get()), 0);
    unsigned char *buf = msg.buffer.data();
    for (unsigned i = 0; i < count; ++i) {
        const QVariant &v = params[i];
        auto *nullFlag = reinterpret_cast<short *>(buf + msg.meta->getNullOffset(status.get(), i));
        unsigned char *p = buf + msg.meta->getOffset(status.get(), i);
        if (v.isNull()) {
            *nullFlag = -1;
            continue;
        }
        *nullFlag = 0;
        const unsigned type = msg.meta->getType(status.get(), i);
        switch (type) {
        case SQL_BLOB: {
            const QByteArray data =
                v.typeId() == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray();
            ISC_QUAD id{};
            engine::BlobHolder blob(att->createBlob(status.get(), tra, &id, 0, nullptr));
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
            const QByteArray &t = texts[i];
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
