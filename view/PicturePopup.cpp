#include "PicturePopup.h"

#include "Picture.h"
#include "PictureView.h"

#include "DataAccess.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace {

QRect workAreaAt(QPoint pt)
{
    QScreen *screen = QGuiApplication::screenAt(pt);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// One axis of the placement: after the point, or before it when the window would pass the far
// edge; then kept inside the area. `end` is one past the area's last pixel.
int placeAlong(int point, int extent, int start, int end)
{
    int pos = point + extent > end ? point - extent - 1 : point + 1;
    if (pos + extent > end)
        pos = end - extent;
    else if (pos < start)
        pos = start;
    return pos;
}

} // namespace

PicturePopupGeometry PlacePicturePopup(QSize picture, QPoint pt, QRect workArea)
{
    const int W = picture.width();
    const int H = picture.height();
    int w = W;
    int h = H;
    if (W > 0 && H > 0) {
        if (h > workArea.height()) {
            h = workArea.height();
            w = int(std::floor(h * (W * 100.0 / H) / 100.0));
        }
        if (w > workArea.width()) {
            w = workArea.width();
            h = int(std::floor(w * (H * 100.0 / W) / 100.0));
        }
    }
    const QSize window(w + 2, h + 2);
    const int left =
        placeAlong(pt.x(), window.width(), workArea.left(), workArea.left() + workArea.width());
    const int top =
        placeAlong(pt.y(), window.height(), workArea.top(), workArea.top() + workArea.height());
    return {QSize(w, h), QRect(QPoint(left, top), window)};
}

TFullImgDlg::TFullImgDlg(QWidget *parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      Image(new PictureView(this))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    Image->move(1, 1);
    connect(Image, &PictureView::clicked, this, &QWidget::hide);
}

void TFullImgDlg::setPicture(const QImage &picture, QSize ownSize)
{
    Image->setPicture(picture, ownSize);
}

void TFullImgDlg::UpdateSize()
{
    const PicturePopupGeometry g = PlacePicturePopup(Image->pictureSize(), Pt, workAreaAt(Pt));
    Image->setGeometry(QRect(QPoint(1, 1), g.view));
    setGeometry(g.window);
}

void TFullImgDlg::paintEvent(QPaintEvent *)
{
    // The frame: black border on white around the picture.
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(Qt::black);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TFullImgDlg::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    hide();
}

void ShowPicturePopup(TFullImgDlg &popup, db::CatalogueSession &session, qint32 imageId,
                      QPoint mouse)
{
    if (imageId <= 0)
        return;
    const QByteArray data = db::LoadPicture(session, imageId);
    // A camera photo is decoded only as large as the screen can show it.
    const QSize own = PictureSizeOf(data);
    const QSize needed =
        own.isEmpty() ? QSize() : PlacePicturePopup(own, mouse, workAreaAt(mouse)).view;
    QImage picture;
    QSize decodedOwn;
    if (!DecodePictureReduced(data, needed, picture, &decodedOwn))
        return;
    popup.setPicture(picture, decodedOwn);
    popup.Pt = mouse;
    // Placed before it is shown, so it never flashes at its last place.
    popup.UpdateSize();
    popup.show();
}
