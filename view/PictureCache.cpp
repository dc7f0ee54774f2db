#include "PictureCache.h"

#include "Picture.h"

#include <QThread>

#include <exception>
#include <memory>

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

PictureCache::PictureCache(Loader loader, qint64 byteBudget, QObject *parent)
    : QObject(parent), m_loader(std::move(loader)), m_entries(byteBudget)
{
    // The user-interface thread keeps one core.
    m_pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
}

PictureCache::~PictureCache()
{
    m_pool.clear();
    m_pool.waitForDone();
}

// Thread-safe: touches nothing but its arguments.
PictureCache::Entry *PictureCache::decodeEntry(const QByteArray &data)
{
    auto *entry = new Entry;
    QImage decoded;
    if (DecodePictureReduced(data, QSize(ShrinkWidth, 1), decoded, &entry->fullSize) &&
        !entry->fullSize.isEmpty()) {
        if (decoded.width() > KeepWidth || entry->fullSize.width() > KeepWidth)
            decoded = decoded.scaledToWidth(ShrinkWidth, Qt::SmoothTransformation);
        entry->base = drawable(std::move(decoded));
    } else {
        entry->fullSize = QSize();
    }
    return entry;
}

PictureCache::Entry *PictureCache::find(qint32 id)
{
    if (Entry *entry = m_entries.object(id))
        return entry;
    if (m_pending.contains(id))
        return nullptr;
    QByteArray data;
    try {
        data = m_loader(id);
    } catch (const std::exception &) {
        // Painting cannot carry an exception through the event loop; the row shows no picture
        // until the read succeeds, and the failure surfaces at the next command.
        return nullptr;
    }
    ++m_reads;
    if (m_background && !data.isEmpty()) {
        request(id, std::move(data));
        return nullptr;
    }
    ++m_decodes;
    put(id, decodeEntry(data));
    return m_entries.object(id);
}

void PictureCache::request(qint32 id, QByteArray data)
{
    const quint64 ticket = ++m_tickets;
    m_pending.insert(id, ticket);
    m_latestTicket.store(ticket);
    m_pool.start([this, id, ticket, data = std::move(data)] {
        // Rows scrolled past long ago: leave the worker to the rows on screen now.
        const bool stale = m_latestTicket.load() - ticket > quint64(MaxQueuedDecodes);
        // Shared, not raw: when the cache is gone before the queued call runs, Qt drops the call
        // and the entry goes with it.
        std::shared_ptr<Entry> entry(stale ? nullptr : decodeEntry(data));
        QMetaObject::invokeMethod(
            this, [this, id, ticket, entry] { finish(id, ticket, entry.get()); },
            Qt::QueuedConnection);
    });
}

void PictureCache::finish(qint32 id, quint64 ticket, const Entry *entry)
{
    // Invalidated, cleared or asked for anew while this one was under way: not the current data.
    const auto pending = m_pending.constFind(id);
    if (pending == m_pending.constEnd() || *pending != ticket)
        return;
    m_pending.erase(pending);
    if (entry) {
        ++m_decodes;
        put(id, new Entry(*entry));
    }
    // A dropped request is read again when its row is painted again, should it still be shown.
    emit pictureReady(id);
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
    auto *updated =
        new Entry{entry->fullSize, entry->base,
                  entry->base.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)};
    const QImage result = updated->fitted;
    put(id, updated);
    return result;
}

void PictureCache::invalidate(qint32 id)
{
    m_entries.remove(id);
    m_pending.remove(id);
}

void PictureCache::clear()
{
    m_entries.clear();
    m_pending.clear();
}
