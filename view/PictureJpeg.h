#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// What a JPEG may claim before it is decoded at all. A file holding one scan is decoded a row
// at a time, so its memory stays small whatever it claims, but the work grows with the area it
// claims even when its data ends early.
inline constexpr qint64 JpegDeclaredPixelLimit = 256LL * 1024 * 1024;
// A progressive (or any multi-scan) file makes libjpeg keep the coefficients of the whole picture
// at full size: 128 bytes for each 8 x 8 block of each component.
inline constexpr qint64 JpegCoefficientByteLimit = 256LL * 1024 * 1024;
// All of libjpeg's own memory for one picture: the coefficients plus its row buffers and tables.
inline constexpr long JpegMemoryLimit = long(JpegCoefficientByteLimit) + 64L * 1024 * 1024;
// Work per picture: scans (photographs carry a handful, ten at most as encoders write them), and
// scans times the blocks each of them walks again, which bounds the worst case to a few seconds.
inline constexpr int JpegScanLimit = 100;
inline constexpr qint64 JpegBlockVisitLimit = 32LL * 1024 * 1024;

// JPEG through libjpeg. Decoding shrinks by the smallest DCT factor (n/8) that keeps the result at
// least `atLeast` large in both directions and within `pixelBudget`; an empty `atLeast` asks for
// the full size. False for data libjpeg rejects or a picture that cannot fit the budget.
bool DecodeJpeg(const QByteArray &data, QSize atLeast, qint64 pixelBudget, QImage &picture,
                QSize *fullSize = nullptr);

// False when the header cannot be read or claims more than the limits above allow.
bool JpegWithinLimits(const QByteArray &data);

// The size in the JPEG header; empty when the header cannot be read.
QSize JpegSize(const QByteArray &data);

// Baseline JPEG at the given quality (1 to 100); transparent pixels are laid on white.
// Empty for a null image.
QByteArray EncodeJpeg(const QImage &image, int quality);
