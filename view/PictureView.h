#pragma once

#include <QImage>
#include <QWidget>

// Shows a picture at its own size when it fits and scaled down to fit, keeping its aspect ratio,
// when it does not; aligned to the top-left corner; resampled nearest neighbour.
class PictureView : public QWidget {
    Q_OBJECT
public:
    explicit PictureView(QWidget *parent = nullptr);

    // `ownSize` is the stored picture's size when `picture` was decoded smaller than that.
    void setPicture(const QImage &picture, QSize ownSize = QSize());
    void clear();
    bool hasPicture() const { return !m_picture.isNull(); }
    const QImage &picture() const { return m_picture; }
    QSize pictureSize() const { return m_ownSize; }

    // Where a picture of `picture` size is drawn in a view of `view` size.
    static QRect PictureRect(QSize picture, QSize view);

    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage m_picture;
    QSize m_ownSize;
    bool m_pressed = false;
};
