#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

namespace db {
struct CatalogueSession;
}

class PictureView;

// Size of the picture view and the popup window's frame rectangle for a picture of `picture`
// size shown next to the screen point `pt` within `workArea`.
struct PicturePopupGeometry {
    QSize view;
    QRect window;
};
PicturePopupGeometry PlacePicturePopup(QSize picture, QPoint pt, QRect workArea);

// The full-size picture next to the mouse: a borderless window on top of the others, a one-pixel
// black frame around the picture, hidden when the mouse leaves it or the picture is clicked.
class TFullImgDlg : public QWidget {
    Q_OBJECT
public:
    explicit TFullImgDlg(QWidget *parent = nullptr);

    // `ownSize` as for PictureView::setPicture.
    void setPicture(const QImage &picture, QSize ownSize = QSize());
    // Sizes the view and the window for the picture and places the window next to Pt.
    void UpdateSize();

    PictureView *Image;
    QPoint Pt;

protected:
    void paintEvent(QPaintEvent *event) override;
    void leaveEvent(QEvent *event) override;
};

// Shows the picture `imageId` in the popup next to the screen point `mouse`; nothing happens for
// an id of 0 or less, a missing picture or data that does not decode. Database errors propagate.
void ShowPicturePopup(TFullImgDlg &popup, db::CatalogueSession &session, qint32 imageId,
                      QPoint mouse);
