#pragma once

#include <QFrame>
#include <QRect>
#include <QString>

struct CatalogueNodeData;
class QLabel;

// What the view says about a record row when the mouse rests on it.

inline constexpr const char *RatingStatusText =
    "Use [+] and [-] buttons on Num pad to change rating";
inline constexpr const char *BfybStatusText = "Bang-For-Your-Buck Rating";

// The description of a seeded type or group value, compared without regard to case; empty for
// any other value.
QString TypeDescription(const QString &type);
QString ClusterDescription(const QString &group);

// The name, the date added, the date tasted (only for a rated record) and the price per litre
// (only when known), one a line.
QString NameHintText(const CatalogueNodeData &node);

// The hint's rectangle for a hint of `size` shown at the screen point `at`: to the right of and
// below the point, flipped to the left or above where it would leave the work area.
QRect PlaceRowHint(QSize size, QPoint at, const QRect &workArea);

// The small window of the name hint: plain text, wrapped within 280 pixels.
class RowHintWindow final : public QFrame {
    Q_OBJECT
public:
    static constexpr int MaxWidth = 280;

    explicit RowHintWindow(QWidget *parent = nullptr);

    // The window's size for `text`.
    QSize hintSize(const QString &text) const;
    QString text() const;
    // Hides the window, then shows it with `text` at `at` (screen coordinates) within the work
    // area of the monitor nearest to `near`.
    void ShowRowHint(QPoint at, const QString &text, const QWidget *near);

private:
    QLabel *m_label;
};
