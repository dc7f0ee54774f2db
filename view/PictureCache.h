#pragma once

#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QThreadPool>

#include <atomic>
#include <functional>

// Decoded, already scaled thumbnails keyed by picture id, so that painting a row decodes a
// picture only the first time it is shown. A row draws a thumbnail at most 210 wide, and a
// picture wider than that 208 wide: an entry keeps a picture up to 210 wide as it is and shrinks a
// wider one to 208, plus the last other size a row drew; entries are dropped least recently used
// first once their pixels pass the byte budget. A picture that is stored again or deleted
// must be invalidated; opening another catalogue must clear the cache, as ids repeat across files.
//
// Decoding a camera photo takes tens of milliseconds, so by default it runs on a worker thread:
// the bytes are read on the calling thread (the catalogue connection stays there), a picture
// answers "none" until it is decoded, and pictureReady() then asks for a repaint. Requests that
// fall far behind newer ones (rows scrolled past) are dropped before they are decoded.
class PictureCache final : public QObject {
    Q_OBJECT
public:
    // The stored bytes of a picture id (empty when there is no such picture). An exception it
    // throws is not let out: that picture shows as none and is read again when next asked for.
    using Loader = std::function<QByteArray(qint32 id)>;

    static constexpr qint64 DefaultByteBudget = 64LL * 1024 * 1024;
    static constexpr int KeepWidth = 210;
    static constexpr int ShrinkWidth = 208;
    // Decodes waiting beyond this many newer requests are dropped.
    static constexpr int MaxQueuedDecodes = 8;

    explicit PictureCache(Loader loader, qint64 byteBudget = DefaultByteBudget,
                          QObject *parent = nullptr);
    ~PictureCache() override;

    // Off: a picture is decoded on the calling thread when first asked for.
    void setBackgroundDecoding(bool on) { m_background = on; }
    bool backgroundDecoding() const { return m_background; }

    // The picture's own size, reading (and decoding or queuing) it on first use; empty when the id
    // has no picture, its data does not decode (that answer is kept too) or it is still decoding.
    QSize pictureSize(qint32 id);
    // The picture scaled to `size`; null when it has none (yet). Asking again for the same size
    // costs nothing; another size is scaled from the kept copy, never decoded again.
    QImage thumbnail(qint32 id, QSize size);

    void invalidate(qint32 id);
    void clear();
    // True while some picture is read but not yet decoded.
    bool isDecoding() const { return !m_pending.isEmpty(); }

    qint64 bytesUsed() const { return m_entries.totalCost(); }
    qint64 peakBytes() const { return m_peakBytes; }
    qint64 byteBudget() const { return m_entries.maxCost(); }
    int entryCount() const { return int(m_entries.count()); }
    // How many pictures were read, and how many were decoded, so far.
    int readCount() const { return m_reads; }
    int decodeCount() const { return m_decodes; }

signals:
    // A picture decoded in the background is ready to be drawn, or its decoding was dropped and
    // it is to be asked for again if still shown: either way its rows want a repaint.
    void pictureReady(qint32 id);

private:
    struct Entry {
        QSize fullSize;
        QImage base;
        QImage fitted;
    };

    Entry *find(qint32 id);
    void request(qint32 id, QByteArray data);
    // `entry` is null for a request dropped as stale.
    void finish(qint32 id, quint64 ticket, const Entry *entry);
    void put(qint32 id, Entry *entry);
    static Entry *decodeEntry(const QByteArray &data);

    Loader m_loader;
    bool m_background = true;
    QCache<qint32, Entry> m_entries;
    QHash<qint32, quint64> m_pending; // id -> ticket of the request being decoded
    quint64 m_tickets = 0;
    std::atomic<quint64> m_latestTicket{0};
    QThreadPool m_pool;
    qint64 m_peakBytes = 0;
    int m_reads = 0;
    int m_decodes = 0;
};
