// Picture decoding on any bytes, as a thumbnail and at full size: never a crash, never more
// pixels than the budget, and (with -timeout) never long.
#include "Picture.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    for (QSize atLeast : {QSize(208, 1), QSize()}) {
        QImage picture;
        QSize own;
        if (DecodePictureReduced(bytes, atLeast, picture, &own)) {
            if (picture.isNull() || qint64(picture.width()) * picture.height() > PicturePixelBudget)
                std::abort();
        } else if (!picture.isNull() || own.isValid()) {
            std::abort();
        }
    }
    PictureSizeOf(bytes);
    PictureWithinLimits(bytes);
    return 0;
}
