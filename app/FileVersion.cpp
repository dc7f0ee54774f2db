#include "FileVersion.h"

#include <QCoreApplication>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

constexpr unsigned short VersionParts[4] = {DRAMMERY_VERSION_MAJOR, DRAMMERY_VERSION_MINOR,
                                            DRAMMERY_VERSION_PATCH, DRAMMERY_VERSION_TWEAK};

// The version record linked into the program file: a tag, then the four 16-bit parts (little
// endian). The tag is stored reversed here so the reader's own copy of it is not mistaken for one.
struct VersionRecord {
    char tag[16];
    unsigned char parts[8];
};

constexpr VersionRecord makeRecord()
{
    VersionRecord r{};
    const char reversed[] = "NOISREVELIFMRD@";
    for (int i = 0; i < 15; ++i)
        r.tag[i] = reversed[14 - i];
    r.tag[15] = '\0';
    for (int i = 0; i < 4; ++i) {
        r.parts[2 * i] = static_cast<unsigned char>(VersionParts[i] & 0xFF);
        r.parts[2 * i + 1] = static_cast<unsigned char>(VersionParts[i] >> 8);
    }
    return r;
}

[[gnu::used]] const VersionRecord EmbeddedVersion = makeRecord();

QByteArray recordTag()
{
    QByteArray tag = QByteArray("NOISREVELIFMRD@");
    std::reverse(tag.begin(), tag.end());
    tag.append('\0');
    return tag;
}

} // namespace

QString FileVersionString(const QString &filePath)
{
    const QString none = QStringLiteral("0.0.0.0");
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return none;
    const qint64 size = file.size();
    uchar *data = size > 0 ? file.map(0, size) : nullptr;
    if (!data)
        return none;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), size);
    const QByteArray tag = recordTag();
    const qsizetype at = bytes.indexOf(tag);
    QString result = none;
    if (at >= 0 && at + qsizetype(sizeof(VersionRecord)) <= size) {
        const uchar *p = data + at + tag.size();
        result = QStringLiteral("%1.%2.%3.%4")
                     .arg(qFromLittleEndian<quint16>(p))
                     .arg(qFromLittleEndian<quint16>(p + 2))
                     .arg(qFromLittleEndian<quint16>(p + 4))
                     .arg(qFromLittleEndian<quint16>(p + 6));
    }
    file.unmap(data);
    (void)EmbeddedVersion;
    return result;
}

QString ProgramFileVersion()
{
    // The program file does not change while it runs; one scan of it is enough.
    static const QString version = FileVersionString(QCoreApplication::applicationFilePath());
    return version;
}
