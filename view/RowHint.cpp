/*
 * Supplies the texts shown when the mouse rests on a record row, and the small tooltip window that
 * shows them. Type and cluster descriptions come from fixed tables. NameHintText builds a
 * multi-line summary. RowHintWindow sizes itself from the wrapped text, and PlaceRowHint flips it
 * around the pointer so it stays inside the screen's work area.
 */
#include "RowHint.h"

#include "CatalogueNode.h"
#include "RowTexts.h"

#include "UserLocale.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include <utility>

namespace {

using Description = std::pair<const char *, const char *>;

constexpr Description TypeDescriptions[] = {
    {"Blended", "A mix of one or more malt whiskys with one or more grain whiskys (usually ca. 40% "
                "Malt, 60% Grain)"},
    {"Single Grain", "Made of grain, can be a mix of several casks of the same whisky"},
    {"Single Malt", "Made of malt (dryed grain), can be a mix of several casks of the same whisky"},
    {"Vatted", "A mix of different malt whiskys"},
};

constexpr Description ClusterDescriptions[] = {
    {"Cluster A",
     "Full-Bodied, Medium-Sweet, Pronounced Sherry with Fruity, Spicy, Malty Notes and "
     "Nutty, Smoky Hints"},
    {"Cluster B", "Medium-Bodied, Medium-Sweet, with Nutty, Malty, Floral, Honey and Fruity Notes"},
    {"Cluster C", "Medium-Bodied, Medium-Sweet, with Fruity, Floral, Honey, Malty Notes and Spicy "
                  "Hints"},
    {"Cluster D", "Light, Medium-Sweet, Low or No Peat, with Fruity, Floral, Malty Notes and Nutty "
                  "Hints"},
    {"Cluster E",
     "Light, Medium-Sweet, Low Peat, with Floral, Malty Notes and Fruity, Spicy, Honey "
     "Hints"},
    {"Cluster F",
     "Medium-Bodied, Medium-Sweet, Low Peat, Malty Notes and Sherry, Honey, Spicy Hints"},
    {"Cluster G", "Medium-Bodied, Sweet, Low Peat and Floral Notes"},
    {"Cluster H", "Medium-Bodied, Medium-Sweet, with Smoky, Fruity, Spicy Notes and Floral, Nutty "
                  "Hints"},
    {"Cluster I", "Medium-Light, Dry, with Smoky, Spicy, Honey Notes and Nutty, Floral Hints"},
    {"Cluster J", "Full-Bodied, Dry, Pungent, Peaty and Medicinal, with Spicy, Feinty Notes"},
};

// A linear scan where the first case-insensitive match wins; a value matching no entry gives an
// empty string.
template <std::size_t N> QString lookUp(const Description (&table)[N], const QString &value)
{
    for (const auto &[name, description] : table) {
        if (value.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(description);
    }
    return {};
}

constexpr int HintPadding = 3;

} // namespace

QString TypeDescription(const QString &type) { return lookUp(TypeDescriptions, type); }

QString ClusterDescription(const QString &group) { return lookUp(ClusterDescriptions, group); }

QString NameHintText(const CatalogueNodeData &node)
{
    QString text = node.name;
    text += QStringLiteral("\nAdded: %1").arg(db::formatUserDate(node.dateadded));
    // The tasted date appears only when the record has a rating above 0 and a valid tasted date.
    if (node.rating > 0 && node.datetasted.isValid())
        text += QStringLiteral("\nTasted: %1").arg(db::formatUserDate(node.datetasted));
    if (node.ppl > 0)
        text += QStringLiteral("\nPrice per Liter: %1 €").arg(FormatG4(node.ppl));
    return text;
}

QRect PlaceRowHint(QSize size, QPoint at, const QRect &workArea)
{
    const int workRight = workArea.x() + workArea.width();
    const int workBottom = workArea.y() + workArea.height();
    // A side flips only when the hint would pass the work area's edge. With the work area spanning
    // x 0 to 1920 and a hint 200 wide, a point at x 1800 gives 2000 > 1920, so left becomes 1600.
    // A point at 1720 ends exactly at 1920 and stays where it is.
    const int left = at.x() + size.width() > workRight ? at.x() - size.width() : at.x();
    const int top = at.y() + size.height() > workBottom ? at.y() - size.height() : at.y();
    return QRect(QPoint(left, top), size);
}

RowHintWindow::RowHintWindow(QWidget *parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint), m_label(new QLabel(this))
{
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setAutoFillBackground(true);
    // A palette built from this one colour sets the window background that setAutoFillBackground
    // fills.
    setPalette(QPalette(QColor(0xFFFFE1)));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(HintPadding, HintPadding, HintPadding, HintPadding);
    layout->addWidget(m_label);
}

QSize RowHintWindow::hintSize(const QString &text) const
{
    // The padding and the frame are counted on both sides. The text is wrapped to MaxWidth minus
    // these margins. The 100000-pixel height lets the bounding rectangle take the full height of
    // the wrapped text.
    const int margins = 2 * (HintPadding + frameWidth());
    const QRect bounds = m_label->fontMetrics().boundingRect(
        QRect(0, 0, MaxWidth - margins, 100000), Qt::TextWordWrap, text);
    return QSize(bounds.width() + margins, bounds.height() + margins);
}

QString RowHintWindow::text() const { return m_label->text(); }

void RowHintWindow::ShowRowHint(QPoint at, const QString &text, const QWidget *near)
{
    hide();
    // Falls back to the primary screen when `near` is null or reports no screen. With no screen at
    // all the work area is an empty QRect, whose right edge is 0, so any hint of positive size
    // flips left and up.
    const QScreen *screen = near ? near->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect workArea = screen ? screen->availableGeometry() : QRect();
    m_label->setText(text);
    setGeometry(PlaceRowHint(hintSize(text), at, workArea));
    show();
}
