/*
 * Turns QString text into the bytes of a numbered Windows code page through iconv. The text is
 * made UTF-8 first, the number is mapped to an iconv encoding name, and Converter pushes the bytes
 * through one iconv descriptor, collecting output in 256-byte chunks. UTF-8 itself bypasses iconv;
 * a negative number, or a name iconv cannot open, gives an empty array.
 */
#include "CodePage.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace options {

namespace {

struct CodePageName {
    int number;
    const char *iconvName;
};

// Windows numbers whose iconv name is not simply "CP" followed by the number.
constexpr std::array<CodePageName, 23> NamedCodePages{{
    {0, "CP1252"},         {1200, "UTF-16LE"},    {1201, "UTF-16BE"},     {10000, "MACINTOSH"},
    {12000, "UTF-32LE"},   {12001, "UTF-32BE"},   {20127, "US-ASCII"},    {20866, "KOI8-R"},
    {21866, "KOI8-U"},     {28591, "ISO-8859-1"}, {28592, "ISO-8859-2"},  {28593, "ISO-8859-3"},
    {28594, "ISO-8859-4"}, {28595, "ISO-8859-5"}, {28596, "ISO-8859-6"},  {28597, "ISO-8859-7"},
    {28598, "ISO-8859-8"}, {28599, "ISO-8859-9"}, {28605, "ISO-8859-15"}, {50220, "ISO-2022-JP"},
    {51932, "EUC-JP"},     {51949, "EUC-KR"},     {54936, "GB18030"},
}};

// Any number not in the table becomes "CP" plus the number, e.g. 1251 gives "CP1251".
QByteArray IconvName(int codePage)
{
    for (const auto &n : NamedCodePages)
        if (n.number == codePage)
            return n.iconvName;
    return "CP" + QByteArray::number(codePage);
}

// Length of the UTF-8 sequence that starts with this byte (1 for a stray continuation byte).
int Utf8SequenceLength(unsigned char lead)
{
    // Example: 0xE2 starts a 3-byte sequence, 0xC3 a 2-byte one.
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

class Converter {
public:
    // iconv_open returns (iconv_t)-1 on failure; valid() tests for it and the destructor closes
    // only a descriptor that opened.
    explicit Converter(const QByteArray &to) : m_cd(iconv_open(to.constData(), "UTF-8")) {}
    ~Converter()
    {
        if (valid())
            iconv_close(m_cd);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    QByteArray convert(QByteArray in)
    {
        QByteArray out;
        char buffer[256];
        char *src = in.data();
        size_t srcLeft = size_t(in.size());
        while (srcLeft > 0) {
            char *dst = buffer;
            size_t dstLeft = sizeof buffer;
            const size_t rc = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
            // Saved at once, before the append below can touch errno.
            const int error = errno;
            out.append(buffer, qsizetype(dst - buffer));
            // E2BIG only means the buffer filled; its bytes are kept and the loop continues from
            // where iconv stopped.
            if (rc != size_t(-1) || error == E2BIG)
                continue;
            // Any other error ends the conversion, keeping the output so far.
            if (error != EILSEQ && error != EINVAL)
                break;
            // Not representable (or a broken sequence): one replacement byte, then go on.
            out.append('?');
            // Capped by srcLeft so a sequence cut short at the end cannot step past the input.
            // Example: "é" (C3 A9) into US-ASCII fails with EILSEQ at C3, gives one '?' and skips
            // both bytes.
            const size_t skip =
                std::min(srcLeft, size_t(Utf8SequenceLength(static_cast<unsigned char>(*src))));
            src += skip;
            srcLeft -= skip;
        }
        // Flush any shift state (stateful encodings such as ISO-2022-JP).
        char *dst = buffer;
        size_t dstLeft = sizeof buffer;
        // Null input asks iconv to write the bytes that return the encoding to its initial state.
        iconv(m_cd, nullptr, nullptr, &dst, &dstLeft);
        out.append(buffer, qsizetype(dst - buffer));
        return out;
    }

private:
    iconv_t m_cd;
};

} // namespace

QByteArray ToCodePage(const QString &text, int codePage)
{
    if (codePage == Utf8CodePage)
        return text.toUtf8();
    if (codePage < 0)
        return {};
    Converter c(IconvName(codePage));
    if (!c.valid())
        return {};
    return c.convert(text.toUtf8());
}

} // namespace options
