/*
 * Recognises a stored picture's format by its leading bytes and decodes it within a pixel budget.
 * JPEG goes to the libjpeg path in PictureJpeg, which can shrink while decoding. BMP, PNG, GIF and
 * TIFF go to Qt's reader for that one format. The size and limit checks read headers only.
 */
#include "Picture.h"

#include "PictureJpeg.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace {

bool startsWith(const QByteArray &data, const char *signature, int length)
{
    // Data shorter than the signature never matches, so an empty array is Unknown.
    return data.size() >= length && std::equal(signature, signature + length, data.constData());
}

bool hasSignature(const QByteArray &data, PictureFormat format)
{
    switch (format) {
    case PictureFormat::Bmp: return startsWith(data, "BM", 2);
    case PictureFormat::Png: return startsWith(data, "\x89PNG\r\n\x1a\n", 8);
    case PictureFormat::Jpeg: return startsWith(data, "\xFF\xD8", 2);
    case PictureFormat::Gif: return startsWith(data, "GIF87a", 6) || startsWith(data, "GIF89a", 6);
    case PictureFormat::Tiff: return startsWith(data, "II*\0", 4) || startsWith(data, "MM\0*", 4);
    case PictureFormat::Unknown: break;
    }
    return false;
}

// The order PictureFormatOf and DecodePictureReduced try formats in. The signatures differ in
// their first byte, so at most one matches.
constexpr PictureFormat DecodeOrder[] = {PictureFormat::Bmp, PictureFormat::Png,
                                         PictureFormat::Jpeg, PictureFormat::Gif,
                                         PictureFormat::Tiff};

const char *qtFormatName(PictureFormat format)
{
    switch (format) {
    case PictureFormat::Bmp: return "bmp";
    case PictureFormat::Png: return "png";
    case PictureFormat::Gif: return "gif";
    case PictureFormat::Tiff: return "tiff";
    // JPEG has no entry here: decodeAs and PictureSizeOf send it to PictureJpeg instead.
    default: return nullptr;
    }
}

bool withinBudget(QSize size)
{
    // Widened to 64 bits first, so 70000 x 70000 is compared correctly with the 67108864-pixel
    // budget instead of overflowing int.
    return qint64(size.width()) * qint64(size.height()) <= PicturePixelBudget;
}

// Qt's reader for one format, never guessing another from the content. A header that claims more
// than the budget is refused before any pixel is allocated.
bool readWithQt(const QByteArray &data, PictureFormat format, QImage &picture, QSize *fullSize)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, qtFormatName(format));
    reader.setDecideFormatFromContent(false);
    // reader.size() reads only the header. When no size is claimed the read goes ahead, and the
    // decoded size is checked afterwards.
    const QSize claimed = reader.size();
    if (claimed.isValid() && !withinBudget(claimed))
        return false;
    QImage image;
    if (!reader.read(&image) || image.isNull() || !withinBudget(image.size()))
        return false;
    picture = std::move(image);
    if (fullSize)
        *fullSize = picture.size();
    return true;
}

bool decodeAs(PictureFormat format, const QByteArray &data, QSize atLeast, QImage &picture,
              QSize *fullSize)
{
    // Only JPEG uses atLeast, to pick a smaller DCT scale; Qt formats come at full size.
    if (format == PictureFormat::Jpeg)
        return DecodeJpeg(data, atLeast, PicturePixelBudget, picture, fullSize);
    return readWithQt(data, format, picture, fullSize);
}

} // namespace

PictureFormat PictureFormatOf(const QByteArray &data)
{
    for (PictureFormat format : DecodeOrder)
        if (hasSignature(data, format))
            return format;
    return PictureFormat::Unknown;
}

bool DecodePictureReduced(const QByteArray &data, QSize atLeast, QImage &picture, QSize *fullSize)
{
    // Outputs are reset first, so a failed call never leaves an earlier picture behind.
    picture = QImage();
    if (fullSize)
        *fullSize = QSize();
    // Each reader accepts only data with its own signature, so trying the readers in order comes
    // down to trying those whose signature matches.
    for (PictureFormat format : DecodeOrder)
        if (hasSignature(data, format) && decodeAs(format, data, atLeast, picture, fullSize))
            return true;
    // DecodeJpeg may have set fullSize before failing, so both outputs are reset again.
    picture = QImage();
    if (fullSize)
        *fullSize = QSize();
    return false;
}

bool DecodePicture(const QByteArray &data, QImage &picture)
{
    return DecodePictureReduced(data, QSize(), picture, nullptr);
}

QSize PictureSizeOf(const QByteArray &data)
{
    const PictureFormat format = PictureFormatOf(data);
    if (format == PictureFormat::Unknown)
        return {};
    if (format == PictureFormat::Jpeg)
        return JpegSize(data);
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, qtFormatName(format));
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size();
    return size.isValid() ? size : QSize();
}

bool PictureWithinLimits(const QByteArray &data)
{
    switch (PictureFormatOf(data)) {
    // Data of no known format passes here, and it still fails when decoded.
    case PictureFormat::Unknown: return true;
    case PictureFormat::Jpeg: return JpegWithinLimits(data);
    default: {
        const QSize claimed = PictureSizeOf(data);
        return !claimed.isValid() || withinBudget(claimed);
    }
    }
}
