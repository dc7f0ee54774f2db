#include "PictureJpeg.h"

#include <QPainter>
#include <QSysInfo>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {

// libjpeg reports fatal errors through error_exit, which must not return: it jumps back to the
// setjmp of the call in progress. The functions holding a setjmp keep only trivially destructible
// locals, so the jump skips no destructor.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void jumpOnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager *>(info->err)->jump, 1);
}

// Warnings (a truncated file, extra bytes) are not worth a word: the picture shows what was read.
void ignoreMessage(j_common_ptr, int) {}
void ignoreOutput(j_common_ptr) {}

void installErrorManager(jpeg_common_struct &info, ErrorManager &err)
{
    info.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = jumpOnError;
    err.pub.emit_message = ignoreMessage;
    err.pub.output_message = ignoreOutput;
}

// Stops a file whose scans would take far more work than any photograph: each scan of a
// progressive file walks every coefficient block of the picture again.
struct ScanLimit {
    jpeg_progress_mgr pub;
    qint64 blocks;
};

void checkScans(j_common_ptr common)
{
    const auto *info = reinterpret_cast<j_decompress_ptr>(common);
    const auto *limit = reinterpret_cast<const ScanLimit *>(info->progress);
    const qint64 scans = info->input_scan_number;
    if (scans > JpegScanLimit || scans * limit->blocks > JpegBlockVisitLimit)
        common->err->error_exit(common);
}

// Every coefficient block of every component: the work of one scan over the whole picture.
qint64 blockCount(const jpeg_decompress_struct &info)
{
    qint64 blocks = 0;
    for (int c = 0; c < info.num_components; ++c)
        blocks += qint64(info.comp_info[c].width_in_blocks) * info.comp_info[c].height_in_blocks;
    return blocks;
}

// What libjpeg allocates up front for a file with more than one scan: the coefficients of the
// whole picture at full size, whatever scale the output is asked at.
qint64 coefficientBytes(const jpeg_decompress_struct &info)
{
    qint64 bytes = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info &comp = info.comp_info[c];
        const auto roundUp = [](qint64 n, qint64 m) { return (n + m - 1) / m * m; };
        bytes += roundUp(comp.width_in_blocks, comp.h_samp_factor) *
                 roundUp(comp.height_in_blocks, comp.v_samp_factor) * qint64(sizeof(JBLOCK));
    }
    return bytes;
}

bool headerWithinLimits(jpeg_decompress_struct &info)
{
    if (qint64(info.image_width) * qint64(info.image_height) > JpegDeclaredPixelLimit)
        return false;
    return !jpeg_has_multiple_scans(&info) || coefficientBytes(info) <= JpegCoefficientByteLimit;
}

constexpr J_COLOR_SPACE Rgb32Space =
    QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;

qint64 outputPixels(const jpeg_decompress_struct &info)
{
    return qint64(info.output_width) * qint64(info.output_height);
}

// The smallest n/8 whose output covers `atLeast` (n = 8 when it is empty or larger than the
// picture), then smaller while the output exceeds the budget. False when even 1/8 does.
bool chooseScale(jpeg_decompress_struct &info, QSize atLeast, qint64 budget)
{
    info.scale_denom = 8;
    unsigned n = 8;
    if (!atLeast.isEmpty()) {
        for (unsigned k = 1; k <= 8; ++k) {
            info.scale_num = k;
            jpeg_calc_output_dimensions(&info);
            if (int(info.output_width) >= atLeast.width() &&
                int(info.output_height) >= atLeast.height()) {
                n = k;
                break;
            }
        }
    }
    for (;; --n) {
        info.scale_num = n;
        jpeg_calc_output_dimensions(&info);
        if (outputPixels(info) <= budget)
            return true;
        if (n == 1)
            return false;
    }
}

// CMYK and YCCK come out as CMYK; Adobe writes them inverted.
void cmykToRgb32(const JSAMPLE *cmyk, QRgb *out, unsigned width, bool inverted)
{
    for (unsigned x = 0; x < width; ++x, cmyk += 4) {
        int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[x] = qRgb(c * k / 255, m * k / 255, y * k / 255);
    }
}

bool decompress(const QByteArray &data, QSize atLeast, qint64 budget, QImage &picture,
                QSize *fullSize)
{
    jpeg_decompress_struct info;
    ErrorManager err;
    installErrorManager(*reinterpret_cast<jpeg_common_struct *>(&info), err);
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        picture = QImage();
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    if (fullSize)
        *fullSize = QSize(int(info.image_width), int(info.image_height));
    // Refused before anything is allocated; the memory cap is the backstop should a file still
    // find a way to ask libjpeg for more.
    if (!headerWithinLimits(info)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.mem->max_memory_to_use = JpegMemoryLimit;
    ScanLimit scanLimit{};
    scanLimit.pub.progress_monitor = checkScans;
    scanLimit.blocks = blockCount(info);
    info.progress = &scanLimit.pub;
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : Rgb32Space;
    if (!chooseScale(info, atLeast, budget)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    if (info.scale_num < info.scale_denom) {
        // A reduced picture is scaled further anyway: the fast integer transform and plain
        // upsampling cost nothing visible there.
        info.dct_method = JDCT_IFAST;
        info.do_fancy_upsampling = FALSE;
        info.do_block_smoothing = FALSE;
    }
    jpeg_start_decompress(&info);
    picture = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB32);
    if (picture.isNull()) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    JSAMPARRAY cmykRow = cmyk ? (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info),
                                                          JPOOL_IMAGE, info.output_width * 4, 1)
                              : nullptr;
    while (info.output_scanline < info.output_height) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(int(info.output_scanline)));
        if (cmyk) {
            jpeg_read_scanlines(&info, cmykRow, 1);
            cmykToRgb32(cmykRow[0], line, info.output_width, info.saw_Adobe_marker);
        } else {
            JSAMPROW row = reinterpret_cast<JSAMPROW>(line);
            jpeg_read_scanlines(&info, &row, 1);
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool compress(const QImage &rgb888, int quality, unsigned char **buffer, unsigned long *size)
{
    jpeg_compress_struct info;
    ErrorManager err;
    installErrorManager(*reinterpret_cast<jpeg_common_struct *>(&info), err);
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, buffer, size);
    info.image_width = JDIMENSION(rgb888.width());
    info.image_height = JDIMENSION(rgb888.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb888.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

bool DecodeJpeg(const QByteArray &data, QSize atLeast, qint64 pixelBudget, QImage &picture,
                QSize *fullSize)
{
    picture = QImage();
    if (fullSize)
        *fullSize = QSize();
    if (data.isEmpty())
        return false;
    return decompress(data, atLeast, pixelBudget, picture, fullSize);
}

bool JpegWithinLimits(const QByteArray &data)
{
    jpeg_decompress_struct info;
    ErrorManager err;
    installErrorManager(*reinterpret_cast<jpeg_common_struct *>(&info), err);
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    const bool within = headerWithinLimits(info);
    jpeg_destroy_decompress(&info);
    return within;
}

QSize JpegSize(const QByteArray &data)
{
    QImage none;
    QSize size;
    // A budget of 0 stops right after the header.
    if (!data.isEmpty())
        decompress(data, QSize(), 0, none, &size);
    return size;
}

QByteArray EncodeJpeg(const QImage &image, int quality)
{
    if (image.isNull())
        return {};
    QImage opaque = image;
    if (image.hasAlphaChannel()) {
        opaque = QImage(image.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
    }
    const QImage rgb = opaque.convertToFormat(QImage::Format_RGB888);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    const bool ok = compress(rgb, qBound(1, quality, 100), &buffer, &size);
    QByteArray result;
    if (ok)
        result = QByteArray(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    return result;
}
