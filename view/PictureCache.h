#pragma once

#include <QByteArray>
#include <QCache>
#include <QImage>
#include <QSize>

#include <functional>

// Decoded, already scaled thumbnails keyed by picture id, so that painting a row decodes a
// picture only the first time it is shown. Each entry keeps the picture shrunk to the widest
// thumbnail a row can draw (plus the last size actually drawn); entries are dropped least recently
// used first once their pixels pass the byte budget. A picture that is stored again or deleted
// must be invalidated; opening another catalogue must clear the cache, as ids repeat across files.
class PictureCache final {
public:
    // The stored bytes of a picture id (empty when there is no such picture). An exception it
    // throws is not let out: that picture shows as none and is read again when next asked for.
    using Loader = std::function<QByteArray(qint32 id)>;

    static constexpr qint64 DefaultByteBudget = 64LL * 1024 * 1024;
    static constexpr int DefaultBaseWidth = 210;

    explicit PictureCache(Loader loader, qint64 byteBudget = DefaultByteBudget,
                          int baseWidth = DefaultBaseWidth);

    // The picture's own size, loading and decoding it on first use; empty when the id has no
    // picture or its data does not decode (that answer is kept too).
    QSize pictureSize(qint32 id);
    // The picture scaled to `size`; null when it has none. Asking again for the same size costs
    // nothing; another size is scaled from the kept copy, never decoded again.
    QImage thumbnail(qint32 id, QSize size);

    void invalidate(qint32 id);
    void clear();

    qint64 bytesUsed() const { return m_entries.totalCost(); }
    qint64 peakBytes() const { return m_peakBytes; }
    qint64 byteBudget() const { return m_entries.maxCost(); }
    int entryCount() const { return int(m_entries.count()); }
    // How many pictures were loaded and decoded so far.
    int decodeCount() const { return m_decodes; }

private:
    struct Entry {
        QSize fullSize;
        QImage base;
        QImage fitted;
    };

    Entry *find(qint32 id);
    void put(qint32 id, Entry *entry);

    Loader m_loader;
    int m_baseWidth;
    QCache<qint32, Entry> m_entries;
    qint64 m_peakBytes = 0;
    int m_decodes = 0;
};
