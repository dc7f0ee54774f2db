#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// JPEG through libjpeg. Decoding shrinks by the smallest DCT factor (n/8) that keeps the result at
// least `atLeast` large in both directions and within `pixelBudget`; an empty `atLeast` asks for
// the full size. False for data libjpeg rejects or a picture that cannot fit the budget.
bool DecodeJpeg(const QByteArray &data, QSize atLeast, qint64 pixelBudget, QImage &picture,
                QSize *fullSize = nullptr);

// The size in the JPEG header; empty when the header cannot be read.
QSize JpegSize(const QByteArray &data);

// Baseline JPEG at the given quality (1 to 100); transparent pixels are laid on white.
// Empty for a null image.
QByteArray EncodeJpeg(const QImage &image, int quality);
