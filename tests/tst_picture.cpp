/*
 * Unit tests for the picture functions: detecting a picture's format from its bytes, reading its
 * size, decoding it in full or reduced, judging a JPEG from its header alone, and encoding JPEG.
 * Sample pictures are built in memory, either written by Qt, encoded with EncodeJpeg, or assembled
 * byte by byte, and some are then altered to claim sizes or scans they lack. Data-driven slots
 * pair each _data table with the slot that fetches its columns. The hostile cases also check
 * elapsed time and growth of the process's peak memory, so a refusal has to be fast as well as
 * correct.
 */
#include "Picture.h"
#include "PictureJpeg.h"

#include "DataAccess.h"
#include "TestCatalogue.h"
#include "TestPictures.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QTest>

#include <sys/resource.h>

namespace {

// The most memory the process has held so far, in bytes.
qint64 peakResident()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Treats ru_maxrss as kilobytes. The value is a high-water mark, so it only rises when a step
    // reaches past every earlier peak.
    return qint64(usage.ru_maxrss) * 1024;
}

// The same JPEG with all of its scans (each with its tables) repeated: libjpeg warns about the
// repeated progression and reads every scan again.
QByteArray withScansRepeated(const QByteArray &jpeg, int times)
{
    // Looks only for a progressive frame marker. The repeated stretch runs from the first table
    // after that frame up to the end marker, so the frame header is kept once and the end marker
    // is written once after the copies.
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC2", 2));
    const qsizetype first = jpeg.indexOf(QByteArray("\xFF\xC4", 2), sof);
    const qsizetype end = jpeg.lastIndexOf(QByteArray("\xFF\xD9", 2));
    // An empty result makes the caller's isEmpty check fail instead of feeding a malformed file to
    // the decoder.
    if (sof < 0 || first < 0 || end < first)
        return {};
    return jpeg.left(first) + jpeg.mid(first, end - first).repeated(times) + jpeg.mid(end);
}

// Left half red, right half blue: a wrong channel order or a mirrored decode shows.
QImage twoColours(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, x < w / 2 ? qRgb(220, 20, 20) : qRgb(20, 20, 220));
    return image;
}

// Writes through an in-memory QBuffer. On failure it only warns and returns whatever was written,
// possibly nothing, which the tests catch with isEmpty.
QByteArray writeWithQt(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
        qWarning("cannot write %s: %s", format, qPrintable(writer.errorString()));
    return bytes;
}

// Qt writes no GIF, so this one is made by hand: 2 x 1, red then blue, LZW codes clear, 0, 1, end.
QByteArray gifRedBlue()
{
    static const unsigned char bytes[] = {
        'G',  'I',  'F',  '8',  '9',  'a',  2, 0, 1, 0,
        0x80, 0,    0,                                  // header, screen, 2-colour table
        0xDC, 0x14, 0x14, 0x14, 0x14, 0xDC,             // red, blue
        0x2C, 0,    0,    0,    0,    2,    0, 1, 0, 0, // image descriptor
        2,    2,    0x44, 0x0A, 0,                      // LZW size 2, one sub-block
        0x3B};
    return QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes);
}

// An uncompressed true-colour Targa picture, 2 x 1: a format that is stored but never shown.
QByteArray targa()
{
    // Builds an 18-byte header with four fields set, then two 3-byte pixels for the 2 x 1 picture.
    QByteArray bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = 2;
    bytes[14] = 1;
    bytes[16] = 24;
    bytes += QByteArray("\x14\x14\xDC\xDC\x14\x14", 6);
    return bytes;
}

// Most significant byte first. For example, 20000 (0x00004E20) becomes 00 00 4E 20.
QByteArray bigEndian32(quint32 v)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(v >> (24 - 8 * i));
    return bytes;
}

// Computes the CRC bit by bit. The mask 0u - (crc & 1u) is all ones when the low bit is set and
// zero otherwise, so the constant is XORed in only on a set bit, without a branch. The register
// starts at all ones and is inverted at the end.
quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char c : data) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray pngChunk(const char *type, const QByteArray &payload)
{
    QByteArray body = QByteArray(type, 4) + payload;
    // A chunk is its payload length, then type and payload, then a checksum over type and payload
    // only, not over the length.
    return bigEndian32(quint32(payload.size())) + body + bigEndian32(crc32(body));
}

// A well-formed PNG header that claims 20,000 x 20,000 pixels, followed by almost no data.
QByteArray hugePngHeader()
{
    QByteArray ihdr;
    ihdr += bigEndian32(20000) + bigEndian32(20000);
    // These five bytes complete the fixed 13-byte IHDR payload after the two 4-byte sizes.
    ihdr += QByteArray("\x08\x02\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) +
           pngChunk("IDAT", QByteArray("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9)) +
           pngChunk("IEND", QByteArray());
}

// The JPEG with its frame header's height and width replaced.
QByteArray withJpegSize(QByteArray jpeg, int width, int height)
{
    // Finds only a baseline frame (FF C0), so a progressive file yields an empty result. Height
    // sits at marker offset 5, after the 2-byte length and 1-byte precision, with width right
    // after. The char casts keep the low 16 bits of each value.
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    if (sof < 0)
        return {};
    jpeg[sof + 5] = char(height >> 8);
    jpeg[sof + 6] = char(height);
    jpeg[sof + 7] = char(width >> 8);
    jpeg[sof + 8] = char(width);
    return jpeg;
}

// Compares the red, green and blue channels separately and ignores alpha.
bool near(QRgb a, QRgb b, int tolerance)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace

class TestPicture : public QObject {
    Q_OBJECT
private slots:
    void decodesEachFormat_data();
    void decodesEachFormat();
    void refusesQuietly_data();
    void refusesQuietly();
    void hugeJpegStaysWithinBudget();
    void hostileJpegRefusedQuickly_data();
    void hostileJpegRefusedQuickly();
    void jpegWithinLimitsDecodes_data();
    void jpegWithinLimitsDecodes();
    void jpegShrinksByDctFactor_data();
    void jpegShrinksByDctFactor();
    void jpegUnderAnotherNameThroughTheCatalogue();
    void encoderWritesBaselineAtQuality();
    void encoderLaysTransparencyOnWhite();
};

void TestPicture::decodesEachFormat_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("tolerance");
    const QImage image = twoColours(16, 8);
    QTest::newRow("bmp") << writeWithQt(image, "bmp") << int(PictureFormat::Bmp) << QSize(16, 8)
                         << 0;
    QTest::newRow("png") << writeWithQt(image, "png") << int(PictureFormat::Png) << QSize(16, 8)
                         << 0;
    // JPEG is lossy, so its corner pixels are allowed to drift by 40 per channel.
    QTest::newRow("jpeg") << EncodeJpeg(image, 95) << int(PictureFormat::Jpeg) << QSize(16, 8)
                          << 40;
    QTest::newRow("gif") << gifRedBlue() << int(PictureFormat::Gif) << QSize(2, 1) << 0;
    QTest::newRow("tiff") << writeWithQt(image, "tiff") << int(PictureFormat::Tiff) << QSize(16, 8)
                          << 0;
    // A tolerance of 255 marks the grey row. Colours cannot be compared there, so the test only
    // checks that the left and right halves still differ.
    QImage gray = twoColours(16, 8).convertToFormat(QImage::Format_Grayscale8);
    QTest::newRow("grey jpeg") << EncodeJpeg(gray, 95) << int(PictureFormat::Jpeg) << QSize(16, 8)
                               << 255;
}

void TestPicture::decodesEachFormat()
{
    QFETCH(QByteArray, data);
    QFETCH(int, format);
    QFETCH(QSize, size);
    QFETCH(int, tolerance);
    QVERIFY(!data.isEmpty());
    // The format is detected from the bytes themselves. The enum is compared as an int because the
    // table column holds an int.
    QCOMPARE(int(PictureFormatOf(data)), format);
    QImage picture;
    QVERIFY(DecodePicture(data, picture));
    QCOMPARE(picture.size(), size);
    // The size read without decoding must match the decoded size.
    QCOMPARE(PictureSizeOf(data), size);
    if (tolerance < 255) {
        QVERIFY2(near(picture.pixel(0, 0), qRgb(220, 20, 20), tolerance),
                 qPrintable(QString::number(picture.pixel(0, 0), 16)));
        QVERIFY2(
            near(picture.pixel(size.width() - 1, size.height() - 1), qRgb(20, 20, 220), tolerance),
            qPrintable(QString::number(picture.pixel(size.width() - 1, 0), 16)));
    } else {
        QVERIFY(qGray(picture.pixel(0, 0)) != qGray(picture.pixel(size.width() - 1, 0)));
    }
}

void TestPicture::refusesQuietly_data()
{
    QTest::addColumn<QByteArray>("data");
    const QByteArray png = writeWithQt(twoColours(64, 64), "png");
    const QByteArray jpeg = EncodeJpeg(twoColours(64, 64), 90);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("Lagavulin 16, a gift from Islay\r\n");
    QTest::newRow("targa") << targa();
    QTest::newRow("png signature only") << png.left(8);
    // 20 bytes cover the 8-byte signature, the IHDR length and type, and only the first 4 bytes of
    // its data.
    QTest::newRow("png cut in its header") << png.left(20);
    QTest::newRow("bmp signature, then noise")
        << QByteArrayLiteral("BM\x01\x02\x03\x04 not a bitmap");
    QTest::newRow("jpeg start, then noise") << QByteArray("\xFF\xD8\xFF\xE0 no frame", 13);
    // Cut just before the first start-of-scan marker, so the headers are complete but no image
    // data follows.
    QTest::newRow("jpeg without scans") << jpeg.left(jpeg.indexOf(QByteArray("\xFF\xDA", 2)));
    QTest::newRow("png claiming 20000 x 20000") << hugePngHeader();
}

void TestPicture::refusesQuietly()
{
    QFETCH(QByteArray, data);
    QElapsedTimer timer;
    timer.start();
    // Both outputs start out non-null and valid, so the checks below prove that a failed decode
    // clears them rather than just leaving them untouched.
    QImage picture(4, 4, QImage::Format_RGB32);
    QSize own(1, 1);
    // An invalid QSize asks for no reduction.
    QVERIFY(!DecodePictureReduced(data, QSize(), picture, &own));
    QVERIFY(picture.isNull());
    QVERIFY(!own.isValid());
    QVERIFY2(timer.elapsed() < 2000, "refusing bad data must not take long");
}

void TestPicture::hugeJpegStaysWithinBudget()
{
    // The header claims 16,384 x 12,288 (201 megapixels, within what a header may claim); only a
    // 4/8 decode fits the budget.
    const QByteArray data = withJpegSize(EncodeJpeg(twoColours(64, 48), 80), 16384, 12288);
    QVERIFY(!data.isEmpty());
    QCOMPARE(PictureSizeOf(data), QSize(16384, 12288));
    QImage picture;
    QSize own;
    QVERIFY(DecodePictureReduced(data, QSize(), picture, &own));
    // The reported own size is the header's, not the reduced one.
    QCOMPARE(own, QSize(16384, 12288));
    QCOMPARE(picture.size(), QSize(8192, 6144));
    QVERIFY(qint64(picture.width()) * picture.height() <= PicturePixelBudget);
}

void TestPicture::hostileJpegRefusedQuickly_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QSize>("atLeast");
    // Whether its header alone gives it away, as where pictures enter a catalogue.
    QTest::addColumn<bool>("headerRefused");
    const QByteArray progressive = tinyProgressiveClaimingGigapixels();
    const QByteArray baseline = tinyBaselineClaimingGigapixels();
    QTest::newRow("tiny progressive claiming 65000 x 49000") << progressive << QSize() << true;
    QTest::newRow("the same as a thumbnail") << progressive << QSize(208, 1) << true;
    QTest::newRow("tiny baseline claiming 63504 x 31664") << baseline << QSize() << true;
    // The trailing space keeps this row's name distinct from the row two above.
    QTest::newRow("the same as a thumbnail ") << baseline << QSize(208, 1) << true;
    QTest::newRow("one row more than a header may claim")
        << claimingSize(libjpegFile({16, 16}, 1, false), 16384, 16385) << QSize(208, 1) << true;
    // 64 megapixels is fine one row at a time, but 384 MB of coefficients is not.
    QTest::newRow("progressive colour claiming 8000 x 8000")
        << claimingSize(libjpegFile({16, 16}, 3, true), 8000, 8000) << QSize(208, 1) << true;
    // These two rows pass the header check, so only the decoder itself can refuse them.
    QTest::newRow("600 scans") << withScansRepeated(libjpegFile({16, 16}, 1, true), 100) << QSize()
                               << false;
    // Each scan walks all of its blocks again, so every scan beyond the limit would cost as much.
    QTest::newRow("600 scans over 1024 x 1024")
        << withScansRepeated(libjpegFile({1024, 1024}, 1, true), 100) << QSize(208, 1) << false;
}

void TestPicture::hostileJpegRefusedQuickly()
{
    QFETCH(QByteArray, data);
    QFETCH(QSize, atLeast);
    QFETCH(bool, headerRefused);
    QVERIFY(!data.isEmpty());
    const qint64 peakBefore = peakResident();
    QElapsedTimer timer;
    timer.start();
    QImage picture;
    QSize own;
    QVERIFY(!DecodePictureReduced(data, atLeast, picture, &own));
    QVERIFY(picture.isNull());
    const qint64 elapsed = timer.elapsed();
    QVERIFY2(elapsed < 1000, qPrintable(QStringLiteral("took %1 ms").arg(elapsed)));
    // Loose: far below the gigabytes such a file asked for before.
    const qint64 grown = peakResident() - peakBefore;
    QVERIFY2(grown < 400LL * 1024 * 1024,
             qPrintable(QStringLiteral("grew %1 MB").arg(grown >> 20)));
    // Where headerRefused is false, the header alone is accepted and the refusal above comes from
    // decoding.
    QCOMPARE(PictureWithinLimits(data), !headerRefused);
}

void TestPicture::jpegWithinLimitsDecodes_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QSize>("decoded");
    QTest::newRow("progressive grey") << libjpegFile({1200, 900}, 1, true) << QSize(1200, 900);
    QTest::newRow("progressive colour") << libjpegFile({3000, 2000}, 3, true) << QSize(3000, 2000);
    QTest::newRow("baseline colour") << libjpegFile({2000, 3000}, 3, false) << QSize(2000, 3000);
}

void TestPicture::jpegWithinLimitsDecodes()
{
    QFETCH(QByteArray, data);
    QFETCH(QSize, decoded);
    // These sizes must pass the header check and then decode at full size.
    QVERIFY(PictureWithinLimits(data));
    QImage picture;
    QVERIFY(DecodePicture(data, picture));
    QCOMPARE(picture.size(), decoded);
}

void TestPicture::jpegShrinksByDctFactor_data()
{
    QTest::addColumn<QSize>("atLeast");
    QTest::addColumn<QSize>("decoded");
    // The picture is 1600 x 1200, and reductions come in eighths. 1/8 gives 200 x 150, 2/8 gives
    // 400 x 300, 3/8 gives 600 x 450 and 4/8 gives 800 x 600. The smallest eighth that reaches
    // both atLeast sides is chosen.
    QTest::newRow("full size when none asked") << QSize() << QSize(1600, 1200);
    QTest::newRow("1/8 is 200 wide, too narrow: 2/8") << QSize(210, 1) << QSize(400, 300);
    QTest::newRow("exactly a factor") << QSize(800, 600) << QSize(800, 600);
    // The width is met already at 1/8. Height 150 and then 300 fall short of 301, so 3/8 gives 600
    // x 450.
    QTest::newRow("height decides") << QSize(10, 301) << QSize(600, 450);
    // A request larger than the picture still gets full size, never an enlarged one.
    QTest::newRow("larger than the picture") << QSize(2000, 2000) << QSize(1600, 1200);
}

void TestPicture::jpegShrinksByDctFactor()
{
    QFETCH(QSize, atLeast);
    QFETCH(QSize, decoded);
    // Static, so the 1600 x 1200 picture is encoded once for all rows.
    static const QByteArray data = EncodeJpeg(twoColours(1600, 1200), 85);
    QImage picture;
    QSize own;
    QVERIFY(DecodePictureReduced(data, atLeast, picture, &own));
    QCOMPARE(own, QSize(1600, 1200));
    QCOMPARE(picture.size(), decoded);
    QVERIFY(near(picture.pixel(0, 0), qRgb(220, 20, 20), 40));
    // The right-hand pixel still being blue shows that the reduced decode is not mirrored or
    // cropped.
    QVERIFY(near(picture.pixel(decoded.width() - 1, 0), qRgb(20, 20, 220), 40));
}

void TestPicture::jpegUnderAnotherNameThroughTheCatalogue()
{
    TestCatalogue catalogue;
    // The .png name is misleading: the file holds JPEG bytes, and the checks below show that the
    // format comes from the content after a round trip through the catalogue.
    const QString path = catalogue.folder() + QStringLiteral("/bottle.png");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(EncodeJpeg(twoColours(40, 30), 90));
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    const qint32 id = db::StorePicture(catalogue.session(), file.readAll(), false, -1);
    // The store is committed before loading, as in the other catalogue tests.
    catalogue.session().MainTransaction.commit();
    const QByteArray stored = db::LoadPicture(catalogue.session(), id);
    QCOMPARE(PictureFormatOf(stored), PictureFormat::Jpeg);
    QImage picture;
    QVERIFY(DecodePicture(stored, picture));
    QCOMPARE(picture.size(), QSize(40, 30));
}

void TestPicture::encoderWritesBaselineAtQuality()
{
    const QImage image = twoColours(64, 64);
    const QByteArray fine = EncodeJpeg(image, 90);
    const QByteArray coarse = EncodeJpeg(image, 10);
    QVERIFY(fine.startsWith(QByteArray("\xFF\xD8", 2)));
    QVERIFY(fine.contains(QByteArray("\xFF\xC0", 2)));  // baseline frame
    QVERIFY(!fine.contains(QByteArray("\xFF\xC2", 2))); // not progressive
    // A lower quality must give fewer bytes for the same image.
    QVERIFY(coarse.size() < fine.size());
    // A null image gives no bytes at all.
    QVERIFY(EncodeJpeg(QImage(), 90).isEmpty());
}

void TestPicture::encoderLaysTransparencyOnWhite()
{
    QImage image(8, 8, QImage::Format_ARGB32);
    // Every pixel except the opaque black one at (7, 7) is fully transparent, so a transparent
    // corner must come out close to white.
    image.fill(Qt::transparent);
    image.setPixel(7, 7, qRgba(0, 0, 0, 255));
    QImage picture;
    QVERIFY(DecodePicture(EncodeJpeg(image, 95), picture));
    QVERIFY(near(picture.pixel(0, 0), qRgb(255, 255, 255), 8));
}

QTEST_GUILESS_MAIN(TestPicture)
#include "tst_picture.moc"
