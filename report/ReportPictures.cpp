#include "ReportPictures.h"

#include <DataAccess.h>
#include <Picture.h>

#include <QPainter>

#include <cmath>

namespace report {

QImage PrintPicture(const QByteArray &data, QSizeF inches)
{
    const QSize box(qMax(1, int(std::lround(inches.width() * PictureDpi))),
                    qMax(1, int(std::lround(inches.height() * PictureDpi))));
    // The stored size tells how far a JPEG may shrink while it is decoded.
    const QSize stored = PictureSizeOf(data);
    const QSize wanted = stored.isEmpty() ? box : stored.scaled(box, Qt::KeepAspectRatio);
    QImage picture;
    if (!DecodePictureReduced(data, wanted, picture) || picture.isNull())
        return {};
    const bool fits = picture.width() <= box.width() && picture.height() <= box.height();
    const QSize fitted = fits ? picture.size() : picture.size().scaled(box, Qt::KeepAspectRatio);
    QImage out(fitted.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    // Transparent parts lie on white paper; an opaque picture is what the PDF writer compresses.
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(out.rect(), picture);
    return out;
}

PictureReader::PictureReader(db::Connection &connection) : m_read(connection), m_query(m_read) {}

PictureReader::~PictureReader() { finish(); }

QByteArray PictureReader::load(qint32 imageId)
{
    m_read.start();
    return db::LoadPicture(m_query, imageId);
}

void PictureReader::finish() noexcept
{
    m_query.close();
    m_read.rollbackQuietly();
}

} // namespace report
