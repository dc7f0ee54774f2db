// The exchange file reader on any bytes: every record it hands out or an XmlError, never a crash.
#include "XmlError.h"
#include "XmlReader.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    try {
        exchange::XmlWhiskyReader reader(buffer);
        exchange::XmlWhisky whisky;
        qsizetype records = 0;
        while (reader.next(whisky))
            if (++records > qsizetype(size))
                std::abort();
    } catch (const exchange::XmlError &) {
    }
    return 0;
}
