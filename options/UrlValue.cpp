/*
 * Encodes a search value for a URL query. The text is first converted to bytes in the given code
 * page. Each byte is then copied as is, dropped, turned into '+', or written as %XX.
 */
#include "UrlValue.h"

#include "CodePage.h"

namespace options {

namespace {

bool CopiedAsIs(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '\'' || c == ',' || c == '-' || c == '.' || c == '_';
}

} // namespace

QString EncodeUrlValue(const QString &text, int codePage)
{
    static const char Hex[] = "0123456789ABCDEF";
    const QByteArray bytes = ToCodePage(text, codePage);
    QString result;
    result.reserve(bytes.size() * 3);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (CopiedAsIs(c)) {
            result += QLatin1Char(c);
        } else if (c == '&' || c == '?') {
            continue;
        } else if (c == ' ') {
            // "A & B" reads as "A+B", not "A++B".
            if (i >= 2 && bytes[i - 1] == '&' && bytes[i - 2] == ' ')
                continue;
            result += QLatin1Char('+');
        } else {
            // The byte is cast to unsigned first, because a byte above 0x7F is negative as a char
            // and would index Hex wrongly. Example: byte 0xE9 gives "%E9".
            const auto b = static_cast<unsigned char>(c);
            result += QLatin1Char('%');
            result += QLatin1Char(Hex[b >> 4]);
            result += QLatin1Char(Hex[b & 0x0F]);
        }
    }
    return result;
}

} // namespace options
