// The web search value encoder on any text in the code pages a template can name: the result is
// plain URL text (no blank, no "&", "?" or "#" of the value, every "%" starting a two-digit
// escape).
#include "UrlValue.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const int CodePages[] = {0,   65001, 1252, 1250, 1251,  437,  850,
                                    932, 936,   949,  950,  28591, 12345};
    const int codePage = CodePages[data[0] % (sizeof CodePages / sizeof *CodePages)];
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString url = options::EncodeUrlValue(text, codePage);
    const auto hex = [](QChar c) { return c.isDigit() || (c >= u'A' && c <= u'F'); };
    for (qsizetype i = 0; i < url.size(); ++i) {
        const QChar c = url[i];
        if (c.unicode() > 0x7E || c.unicode() <= 0x20 || c == u'&' || c == u'?' || c == u'#')
            std::abort();
        if (c == u'%' && (i + 2 >= url.size() || !hex(url[i + 1]) || !hex(url[i + 2])))
            std::abort();
    }
    return 0;
}
