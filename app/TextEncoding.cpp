/*
 * Maps a settings file's bytes to text and back, and reports the encoding it found so that a save
 * can reproduce it. Detection looks for the Windows-1252 mark line first, then the byte-order
 * marks, then checks for valid UTF-8, and falls back to Windows-1252. Encoding writes the matching
 * mark again.
 */
#include "TextEncoding.h"

#include "Windows1252.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace {

bool isValidUtf8(const QByteArray &bytes)
{
    // Stateless decoding checks the whole array in one pass; the decoded text is discarded, and
    // only the error flag matters.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(decoder(bytes));
    return !decoder.hasError();
}

QString decode(QStringDecoder::Encoding e, const QByteArray &bytes)
{
    QStringDecoder decoder(e, QStringDecoder::Flag::Stateless);
    return decoder(bytes);
}

// A comment line, so readers that do not know it skip it.
const QByteArray Windows1252Mark = "; windows-1252";

bool hasHighBytes(const QByteArray &bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) >= 0x80; });
}

} // namespace

QString DecodeText(const QByteArray &bytes, TextEncoding &encoding)
{
    if (bytes.startsWith(Windows1252Mark + '\n') || bytes.startsWith(Windows1252Mark + "\r\n")) {
        encoding = TextEncoding::Windows1252;
        return db::FromWindows1252(bytes);
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        encoding = TextEncoding::Utf8Bom;
        return decode(QStringDecoder::Utf8, bytes.mid(3));
    }
    if (bytes.startsWith("\xFF\xFE")) {
        encoding = TextEncoding::Utf16LE;
        return decode(QStringDecoder::Utf16LE, bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        encoding = TextEncoding::Utf16BE;
        return decode(QStringDecoder::Utf16BE, bytes.mid(2));
    }
    // Plain ASCII also passes here, so such a file is reported as Utf8.
    if (isValidUtf8(bytes)) {
        encoding = TextEncoding::Utf8;
        return QString::fromUtf8(bytes);
    }
    encoding = TextEncoding::Windows1252;
    return db::FromWindows1252(bytes);
}

QByteArray EncodeText(const QString &text, TextEncoding encoding, bool crlf)
{
    switch (encoding) {
    case TextEncoding::Utf8Bom: return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: {
        const bool le = encoding == TextEncoding::Utf16LE;
        QStringEncoder encoder(le ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE);
        return QByteArray(le ? "\xFF\xFE" : "\xFE\xFF") + QByteArray(encoder(text));
    }
    case TextEncoding::Windows1252: {
        QByteArray out;
        if (!db::ToWindows1252(text, out))
            return text.toUtf8();
        // Only output that has a high byte and still reads as valid UTF-8 gets the mark. Without
        // it, the next read would take those bytes as UTF-8, while other Windows-1252 bytes
        // already fail the UTF-8 check. Pure ASCII output gets no mark.
        if (hasHighBytes(out) && isValidUtf8(out))
            out.prepend(Windows1252Mark + (crlf ? "\r\n" : "\n"));
        return out;
    }
    case TextEncoding::Utf8: break;
    }
    return text.toUtf8();
}
