#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

// A picture file's bytes for tests: a PNG of one colour.
inline QByteArray solidPng(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A JPEG written by libjpeg: grey (one component) or colour with full-size chroma (three, no
// subsampling), baseline or progressive with libjpeg's standard scans. A soft gradient, so the
// data is small.
inline QByteArray libjpegFile(QSize size, int components, bool progressive, int quality = 75)
{
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char *buffer = nullptr;
    unsigned long length = 0;
    jpeg_mem_dest(&info, &buffer, &length);
    info.image_width = JDIMENSION(size.width());
    info.image_height = JDIMENSION(size.height());
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (components == 3)
        for (int c = 0; c < 3; ++c)
            info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    QByteArray row(size.width() * components, '\0');
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < row.size(); ++x)
            row[x] = char((x / components + int(info.next_scanline)) / 16 % 256);
        JSAMPROW line = reinterpret_cast<JSAMPROW>(row.data());
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const QByteArray bytes(reinterpret_cast<const char *>(buffer), qsizetype(length));
    std::free(buffer);
    return bytes;
}

// The JPEG with the height and width of its frame header (baseline or progressive) replaced.
inline QByteArray claimingSize(QByteArray jpeg, int width, int height)
{
    qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    if (sof < 0)
        sof = jpeg.indexOf(QByteArray("\xFF\xC2", 2));
    if (sof < 0)
        return {};
    jpeg[sof + 5] = char(height >> 8);
    jpeg[sof + 6] = char(height);
    jpeg[sof + 7] = char(width >> 8);
    jpeg[sof + 8] = char(width);
    return jpeg;
}

// A progressive file of a few hundred bytes whose header claims 65000 x 49000: libjpeg would
// keep gigabytes of coefficients for it before decoding a single row.
inline QByteArray tinyProgressiveClaimingGigapixels()
{
    return claimingSize(libjpegFile({16, 16}, 1, true, 50), 65000, 49000);
}

// A baseline file of a few hundred bytes claiming 63504 x 31664: little memory at 1/8 scale, but
// seconds of work on data that is not there.
inline QByteArray tinyBaselineClaimingGigapixels()
{
    return claimingSize(libjpegFile({16, 16}, 1, false, 50), 63504, 31664);
}
