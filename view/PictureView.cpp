/*
 * Holds an image together with the size it stands for, lays it out with PictureRect and emits
 * clicked for a left press and release that both land inside the view. A picture decoded smaller
 * than its stored size is still sized (sizeHint) and placed as the stored size, then stretched
 * into that place when painted.
 */
#include "PictureView.h"

#include <QMouseEvent>
#include <QPainter>

PictureView::PictureView(QWidget *parent) : QWidget(parent) {}

void PictureView::setPicture(const QImage &picture, QSize ownSize)
{
    m_picture = picture;
    // A null picture clears the size; an empty `ownSize` falls back to the image's own size.
    m_ownSize = picture.isNull() ? QSize() : (ownSize.isEmpty() ? picture.size() : ownSize);
    updateGeometry();
    update();
}

void PictureView::clear() { setPicture(QImage()); }

QRect PictureView::PictureRect(QSize picture, QSize view)
{
    if (picture.isEmpty() || view.isEmpty())
        return {};
    if (picture.width() <= view.width() && picture.height() <= view.height())
        return QRect(QPoint(0, 0), picture);
    // Fitted to the full height when the width then fits, else to the full width; rounded, so a
    // view sized from the picture's aspect (the popup's) is filled exactly.
    const int W = picture.width();
    const int H = picture.height();
    // Example: a 400 x 300 picture in a 200 x 200 view gives w = round(400 * 200 / 300) = 267, too
    // wide, so w = 200 and h = round(300 * 200 / 400) = 150.
    int w = std::max(1, qRound(double(W) * view.height() / H));
    int h = view.height();
    if (w > view.width()) {
        w = view.width();
        h = std::max(1, qRound(double(H) * view.width() / W));
    }
    return QRect(0, 0, std::min(w, view.width()), std::min(h, view.height()));
}

QSize PictureView::sizeHint() const { return m_ownSize.isEmpty() ? QSize(0, 0) : m_ownSize; }

void PictureView::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Placed by m_ownSize, not the image's size, so a reduced decode fills the same rect, scaled
    // without smoothing.
    painter.drawImage(PictureRect(m_ownSize, size()), m_picture);
}

void PictureView::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void PictureView::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    // Reset on every release, so a later release without its own press emits nothing.
    m_pressed = false;
    QWidget::mouseReleaseEvent(event);
    if (click)
        emit clicked();
}
