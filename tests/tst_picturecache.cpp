/*
 * Tests for PictureCache, which fetches picture bytes through a loader callable given at
 * construction and answers size and thumbnail queries from what it keeps. Each test stores
 * pictures in a TestCatalogue, committing after each store, and then counts loader reads and
 * decodes to show when the cache goes back to the catalogue. Most tests switch background decoding
 * off so that answers are immediate. The background tests instead wait for pictureReady, which
 * carries the id, and check that invalidate and destruction drop decodes already in flight.
 */
#include "PictureCache.h"
#include "PictureJpeg.h"

#include "DataAccess.h"
#include "DbError.h"
#include "TestCatalogue.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QSignalSpy>
#include "TestPictures.h"

#include <QTest>

#include <memory>

namespace {

// Reads through the catalogue and counts the reads, so a test sees when the cache goes to it.
struct CountingLoader {
    TestCatalogue &catalogue;
    int reads = 0;
    PictureCache::Loader loader()
    {
        // The lambda captures this, so the counter has to outlive any cache that holds the loader.
        // Each test declares it before the cache for that reason.
        return [this](qint32 id) {
            ++reads;
            return db::LoadPicture(catalogue.session(), id);
        };
    }
};

qint32 store(TestCatalogue &c, const QByteArray &data, qint32 id = -1)
{
    // An id of -1 stores a new picture. An existing id replaces that picture in place and returns
    // the same id. The commit makes the data visible to the loader's reads.
    const qint32 stored = db::StorePicture(c.session(), data, false, id);
    c.session().MainTransaction.commit();
    return stored;
}

} // namespace

class TestPictureCache : public QObject {
    Q_OBJECT
private slots:
    void repaintsNeitherReadNorDecode();
    void keepsAJpegOnlyAsWideAsAThumbnail();
    void invalidatedPictureIsReadAgain();
    void missingAndUndecodableAreRememberedAsNone();
    void staysWithinItsBudget();
    void failingReadIsNotRemembered();
    void decodesInTheBackground();
    void invalidatedWhileDecodingIsDropped();
    void destroyedWhileDecodingLeavesNothing();
    void hostilePictureIsNoneAtOnce();
};

void TestPictureCache::repaintsNeitherReadNorDecode()
{
    TestCatalogue c;
    const qint32 id = store(c, solidPng({600, 300}, Qt::red));
    CountingLoader counter{c};
    PictureCache cache(counter.loader());
    cache.setBackgroundDecoding(false);
    QCOMPARE(cache.pictureSize(id), QSize(600, 300));
    const QImage first = cache.thumbnail(id, {208, 104});
    QCOMPARE(first.size(), QSize(208, 104));
    // The mask drops alpha so that only the colour is compared.
    QCOMPARE(first.pixel(100, 50) & 0xFFFFFF, QRgb(0xFF0000));
    for (int paint = 0; paint < 5; ++paint) {
        QCOMPARE(cache.pictureSize(id), QSize(600, 300));
        QCOMPARE(cache.thumbnail(id, {208, 104}).size(), QSize(208, 104));
    }
    // Another row height asks for another size: scaled from the kept copy, not decoded again.
    QCOMPARE(cache.thumbnail(id, {150, 75}).size(), QSize(150, 75));
    QCOMPARE(counter.reads, 1);
    QCOMPARE(cache.decodeCount(), 1);
}

void TestPictureCache::keepsAJpegOnlyAsWideAsAThumbnail()
{
    TestCatalogue c;
    QImage photo(2400, 1800, QImage::Format_RGB32);
    photo.fill(QColor(30, 120, 200));
    const qint32 id = store(c, EncodeJpeg(photo, 90));
    PictureCache cache([&c](qint32 i) { return db::LoadPicture(c.session(), i); });
    cache.setBackgroundDecoding(false);
    QCOMPARE(cache.pictureSize(id), QSize(2400, 1800));
    // A landscape photo is drawn 208 wide in every row: the entry holds that one copy only.
    QCOMPARE(cache.thumbnail(id, {208, 156}).size(), QSize(208, 156));
    // 208 x 156 at 4 bytes is 129,792 bytes, and 4096 bytes of slack are allowed for bookkeeping.
    QVERIFY2(cache.bytesUsed() <= 208 * 156 * 4 + 4096,
             qPrintable(QString::number(cache.bytesUsed())));
    // A picture up to 210 wide is kept as it is, so drawing it at its own size loses nothing.
    QImage small(210, 90, QImage::Format_RGB32);
    // Alternating black and white columns blur under any resampling, so an exact match below
    // proves the picture was kept unscaled.
    for (int x = 0; x < 210; ++x)
        for (int y = 0; y < 90; ++y)
            small.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "PNG");
    const qint32 sharp = store(c, buffer.data());
    QCOMPARE(cache.thumbnail(sharp, {210, 90}), small);
}

void TestPictureCache::invalidatedPictureIsReadAgain()
{
    TestCatalogue c;
    const qint32 id = store(c, solidPng({300, 200}, Qt::red));
    PictureCache cache([&c](qint32 i) { return db::LoadPicture(c.session(), i); });
    cache.setBackgroundDecoding(false);
    QCOMPARE(cache.thumbnail(id, {150, 100}).pixel(10, 10) & 0xFFFFFF, QRgb(0xFF0000));

    QCOMPARE(store(c, solidPng({400, 200}, Qt::blue), id), id); // replaced in place, same id
    // The cache still answers from its stale entry because nothing told it about the replacement.
    QCOMPARE(cache.pictureSize(id), QSize(300, 200));           // not seen until invalidated
    cache.invalidate(id);
    QCOMPARE(cache.pictureSize(id), QSize(400, 200));
    QCOMPARE(cache.thumbnail(id, {200, 100}).pixel(10, 10) & 0xFFFFFF, QRgb(0x0000FF));

    db::DeletePicture(c.session(), id);
    c.session().MainTransaction.commit();
    cache.invalidate(id);
    // After deletion and invalidation, the empty answer comes from the missing data and not from
    // the old entry.
    QVERIFY(cache.pictureSize(id).isEmpty());
    QVERIFY(cache.thumbnail(id, {200, 100}).isNull());

    const qint32 other = store(c, solidPng({100, 100}, Qt::green));
    QCOMPARE(cache.pictureSize(other), QSize(100, 100));
    cache.clear();
    // clear drops every entry, but the next query simply reads the picture again.
    QCOMPARE(cache.entryCount(), 0);
    QCOMPARE(cache.pictureSize(other), QSize(100, 100));
}

void TestPictureCache::missingAndUndecodableAreRememberedAsNone()
{
    TestCatalogue c;
    const qint32 text = store(c, QByteArray("not a picture at all"));
    CountingLoader counter{c};
    PictureCache cache(counter.loader());
    cache.setBackgroundDecoding(false);
    for (int paint = 0; paint < 3; ++paint) {
        QVERIFY(cache.pictureSize(text).isEmpty());
        QVERIFY(cache.pictureSize(9999).isEmpty());
        QVERIFY(cache.thumbnail(9999, {100, 100}).isNull());
    }
    // One read for the text and one for id 9999, across three paints and the extra thumbnail
    // query. A failed or missing picture is kept as none instead of being fetched again.
    QCOMPARE(counter.reads, 2);
}

void TestPictureCache::staysWithinItsBudget()
{
    TestCatalogue c;
    std::vector<qint32> ids;
    for (int i = 0; i < 40; ++i)
        ids.push_back(store(c, solidPng({400, 300}, QColor::fromHsv(i * 9, 200, 200))));
    CountingLoader counter{c};
    // Forty 200 x 150 thumbnails cannot all fit in 1 MiB, so older entries have to be evicted
    // along the way.
    constexpr qint64 budget = 1024 * 1024;
    PictureCache cache(counter.loader(), budget);
    cache.setBackgroundDecoding(false);
    for (qint32 id : ids) {
        QCOMPARE(cache.thumbnail(id, {200, 150}).size(), QSize(200, 150));
        QVERIFY(cache.bytesUsed() <= budget);
    }
    QVERIFY(cache.peakBytes() <= budget);
    // A peak above half the budget shows the cache actually fills up to its limit rather than
    // evicting early.
    QVERIFY(cache.peakBytes() > budget / 2);
    QVERIFY(cache.entryCount() < 40);
    // The most recent ones are still there; the first was dropped and is read again.
    const int reads = counter.reads;
    cache.thumbnail(ids.back(), {200, 150});
    QCOMPARE(counter.reads, reads);
    cache.thumbnail(ids.front(), {200, 150});
    QCOMPARE(counter.reads, reads + 1);
}

void TestPictureCache::failingReadIsNotRemembered()
{
    TestCatalogue c;
    const qint32 id = store(c, solidPng({100, 50}, Qt::red));
    bool broken = true;
    PictureCache cache([&](qint32 i) {
        if (broken)
            throw db::DbError(QStringLiteral("connection lost"));
        return db::LoadPicture(c.session(), i);
    });
    cache.setBackgroundDecoding(false);
    QVERIFY(cache.pictureSize(id).isEmpty());
    broken = false;
    // A successful answer after the failure proves the failed read was not remembered as none.
    QCOMPARE(cache.pictureSize(id), QSize(100, 50));
}

void TestPictureCache::decodesInTheBackground()
{
    TestCatalogue c;
    QImage photo(1600, 1200, QImage::Format_RGB32);
    photo.fill(QColor(200, 30, 30));
    const qint32 id = store(c, EncodeJpeg(photo, 90));
    const qint32 missing = 777;
    CountingLoader counter{c};
    PictureCache cache(counter.loader());
    QVERIFY(cache.backgroundDecoding());
    QSignalSpy ready(&cache, &PictureCache::pictureReady);
    // Until decoded the picture shows as none, and painting again does not read it again.
    QVERIFY(cache.pictureSize(id).isEmpty());
    QVERIFY(cache.thumbnail(id, {208, 156}).isNull());
    QVERIFY(cache.isDecoding());
    QVERIFY(ready.wait(5000));
    // The first argument of the first emission is the id that was decoded.
    QCOMPARE(ready.first().first().toInt(), id);
    QVERIFY(!cache.isDecoding());
    QCOMPARE(cache.pictureSize(id), QSize(1600, 1200));
    QVERIFY(qRed(cache.thumbnail(id, {208, 156}).pixel(100, 70)) > 150);
    QCOMPARE(counter.reads, 1);
    // The query that queued the decode, the thumbnail query and the query after it together cost
    // one read and one decode.
    QCOMPARE(cache.decodeCount(), 1);
    // No data: answered at once, nothing queued.
    QVERIFY(cache.pictureSize(missing).isEmpty());
    QVERIFY(!cache.isDecoding());
}

void TestPictureCache::invalidatedWhileDecodingIsDropped()
{
    TestCatalogue c;
    QImage photo(2400, 1800, QImage::Format_RGB32);
    photo.fill(Qt::red);
    const qint32 id = store(c, EncodeJpeg(photo, 90));
    PictureCache cache([&c](qint32 i) { return db::LoadPicture(c.session(), i); });
    QSignalSpy ready(&cache, &PictureCache::pictureReady);
    QVERIFY(cache.pictureSize(id).isEmpty());
    // Replaced while the old picture is decoding: the old result must not land in the cache.
    store(c, solidPng({300, 100}, Qt::blue), id);
    cache.invalidate(id);
    // invalidate stops counting the in-flight decode at once.
    QVERIFY(!cache.isDecoding());
    QTest::qWait(300);
    // No signal is emitted for the dropped result, even after 300 ms in which it could have
    // arrived.
    QCOMPARE(ready.count(), 0);
    QCOMPARE(cache.entryCount(), 0);
    // This query reads the replacement and queues its decode, and the wait below sees it finish.
    QVERIFY(cache.pictureSize(id).isEmpty());
    QVERIFY(ready.wait(5000));
    QCOMPARE(cache.pictureSize(id), QSize(300, 100));
}

void TestPictureCache::destroyedWhileDecodingLeavesNothing()
{
    TestCatalogue c;
    QImage photo(1600, 1200, QImage::Format_RGB32);
    photo.fill(Qt::green);
    const qint32 id = store(c, EncodeJpeg(photo, 90));
    auto cache =
        std::make_unique<PictureCache>([&c](qint32 i) { return db::LoadPicture(c.session(), i); });
    QVERIFY(cache->pictureSize(id).isEmpty());
    QVERIFY(cache->isDecoding());
    // The worker already holds the request; the cache waits for it and goes before its result
    // is delivered. The leak checker of the sanitizer build sees a result left behind.
    cache.reset();
    // Runs any events still queued after the cache is gone.
    QCoreApplication::processEvents();
}

void TestPictureCache::hostilePictureIsNoneAtOnce()
{
    TestCatalogue c;
    const qint32 progressive = store(c, tinyProgressiveClaimingGigapixels());
    const qint32 baseline = store(c, tinyBaselineClaimingGigapixels());
    PictureCache cache([&c](qint32 i) { return db::LoadPicture(c.session(), i); });
    cache.setBackgroundDecoding(false);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(cache.pictureSize(progressive).isEmpty());
    QVERIFY(cache.thumbnail(baseline, {208, 156}).isNull());
    // Both refusals together must take under 2 seconds.
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QStringLiteral("took %1 ms").arg(timer.elapsed())));
    // Refused pictures still count as decodes: one each.
    QCOMPARE(cache.decodeCount(), 2);
}

QTEST_GUILESS_MAIN(TestPictureCache)
#include "tst_picturecache.moc"
