#include "PictureCache.h"

#include "Picture.h"

#include <exception>

namespace {

// What an entry costs beyond its pixels, so that many pictures without data stay bounded too.
constexpr qint64 EntryOverhead = 256;

QImage drawable(QImage image)
{
    const QImage::Format format =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    return image.format() == format ? image : image.convertToFormat(format);
}

} // namespace

PictureCache::PictureCache(Loader loader, qint64 byteBudget, int baseWidth)
    : m_loader(std::move(loader)), m_baseWidth(baseWidth), m_entries(byteBudget)
{
}

PictureCache::Entry *PictureCache::find(qint32 id)
{
    if (Entry *entry = m_entries.object(id))
        return entry;
    QByteArray data;
    try {
        data = m_loader(id);
    } catch (const std::exception &) {
        // Painting cannot carry an exception through the event loop; the row shows no picture
        // until the read succeeds, and the failure surfaces at the next command.
        return nullptr;
    }
    auto *entry = new Entry;
    QImage decoded;
    ++m_decodes;
    if (DecodePictureReduced(data, QSize(m_baseWidth, 1), decoded, &entry->fullSize)
        && !entry->fullSize.isEmpty()) {
        if (decoded.width() > m_baseWidth)
            decoded = decoded.scaledToWidth(m_baseWidth, Qt::SmoothTransformation);
        entry->base = drawable(std::move(decoded));
    } else {
        entry->fullSize = QSize();
    }
    put(id, entry);
    return m_entries.object(id);
}

void PictureCache::put(qint32 id, Entry *entry)
{
    const qint64 cost = EntryOverhead + entry->base.sizeInBytes() + entry->fitted.sizeInBytes();
    m_entries.insert(id, entry, cost);
    m_peakBytes = std::max(m_peakBytes, qint64(m_entries.totalCost()));
}

QSize PictureCache::pictureSize(qint32 id)
{
    const Entry *entry = find(id);
    return entry ? entry->fullSize : QSize();
}

QImage PictureCache::thumbnail(qint32 id, QSize size)
{
    Entry *entry = find(id);
    if (!entry || entry->base.isNull() || size.isEmpty())
        return {};
    if (entry->base.size() == size)
        return entry->base;
    if (entry->fitted.size() == size)
        return entry->fitted;
    // Re-inserting updates the entry's cost; QCache owns the new entry.
    auto *updated = new Entry{entry->fullSize, entry->base,
                              entry->base.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)};
    const QImage result = updated->fitted;
    put(id, updated);
    return result;
}

void PictureCache::invalidate(qint32 id)
{
    m_entries.remove(id);
}

void PictureCache::clear()
{
    m_entries.clear();
}
