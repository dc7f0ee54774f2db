#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// The formats a stored picture is read in, in the order that decides between them.
enum class PictureFormat { Unknown, Bmp, Png, Jpeg, Gif, Tiff };

// No decoded picture may hold more pixels than this (256 MB at four bytes a pixel), whatever its
// file claims; a JPEG above it is decoded at a smaller DCT scale, any other format is refused.
inline constexpr qint64 PicturePixelBudget = 64LL * 1024 * 1024;

// The format whose signature the data begins with.
PictureFormat PictureFormatOf(const QByteArray &data);

// Stored picture bytes to a drawable picture. False, with a null picture, for data that none of
// the readers accepts (empty, text, another format, corrupt, or beyond the pixel budget); nothing
// is reported.
bool DecodePicture(const QByteArray &data, QImage &picture);

// As DecodePicture, but the result may be smaller than the stored picture as long as it is not
// smaller than `atLeast` in either direction (JPEG shrinks while decoding, by whole DCT factors;
// the other formats come at full size). `fullSize` receives the stored picture's own size.
bool DecodePictureReduced(const QByteArray &data, QSize atLeast, QImage &picture,
                          QSize *fullSize = nullptr);

// False for a picture whose header alone shows it would cost too much to decode: more pixels than
// the budget (a JPEG: more than its own limits allow, see PictureJpeg.h). Reads the header only,
// so it is cheap enough for every picture that enters a catalogue; data of no known format passes.
bool PictureWithinLimits(const QByteArray &data);

// The picture's size as its header claims it, without decoding; empty when unreadable.
QSize PictureSizeOf(const QByteArray &data);
