#pragma once

#include <Query.h>
#include <Transaction.h>

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <functional>

namespace db {
class Connection;
}

namespace report {

// Pictures are embedded at this resolution, whatever the device's: enough for a photograph on
// paper, and a 12-megapixel original shrinks to a few hundred pixels a side.
constexpr double PictureDpi = 200;

// The stored bytes of a picture by its id; empty when there is none.
using PictureLoader = std::function<QByteArray(qint32 imageId)>;

// The picture fitted into a box of `inches` (keeping its shape) at PictureDpi, opaque, ready to be
// embedded. Null for data that cannot be decoded. JPEG is decoded already reduced where it can be.
QImage PrintPicture(const QByteArray &data, QSizeF inches);

// Reads pictures in a read snapshot of its own, started by the first read and ended by finish()
// or the destructor, so a report never reads inside the user's pending edits.
class PictureReader final {
public:
    explicit PictureReader(db::Connection &connection);
    ~PictureReader();
    PictureReader(const PictureReader &) = delete;
    PictureReader &operator=(const PictureReader &) = delete;

    QByteArray load(qint32 imageId); // throws db::DbError
    void finish() noexcept;
    PictureLoader loader()
    {
        return [this](qint32 id) { return load(id); };
    }

private:
    db::Transaction m_read;
    db::Query m_query;
};

} // namespace report
