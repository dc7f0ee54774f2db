#include "RowWrap.h"

#include "TextTable.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <cmath>
#include <memory>
#include <unordered_map>

namespace {

// Widths are kept in quarter pixels: pieces added up stay within a pixel of the line shaped whole.
constexpr int Quarters = 4;
constexpr quint16 ParagraphEnd = 0xFFFF;
constexpr quint16 TextEnd = 0xFFFE;
constexpr int WidestPiece = 0xFFF0;
// Every record keeps its units, so most pieces take one: a word up to 255 pixels wide closed by
// a blank up to 7.5 pixels (a space) is its ink and its blank in one unit under ShortPiece; other
// pieces take their ink (below ShortPiece) and full width, or behind WidePiece both for one wider
// still. A short unit stays below the marks.
constexpr quint16 ShortPiece = 0x8000;
constexpr int ShortInkBits = 10;
constexpr int ShortInkMax = (1 << ShortInkBits) - 1;
constexpr int ShortBlankMax = 30;
constexpr quint16 WidePiece = 0xFFFD;
// Notes repeat their words, so widths are looked up rather than shaped again; the table is
// emptied when it grows past this.
constexpr int RememberedPieces = 50000;

// One place a line may end: the piece's text is text[start, start + length), its width `ink`
// without the blanks that close it and `full` with them (quarter pixels).
struct Piece {
    qsizetype start = 0;
    qsizetype length = 0; // without the closing blanks
    int ink = 0;
    int full = 0;
};

// The widths of one font's pieces.
class PieceWidths {
public:
    explicit PieceWidths(const QFont &font) : m_metrics(font) {}

    int width(QStringView piece)
    {
        if (const auto *found = m_widths.find(piece))
            return found->value;
        if (m_widths.size() >= RememberedPieces)
            m_widths.clear();
        QString key = piece.toString();
        const int w =
            std::min(WidestPiece, int(std::lround(m_metrics.horizontalAdvance(key) * Quarters)));
        m_widths.insert(std::move(key), w);
        return w;
    }

private:
    QFontMetricsF m_metrics;
    TextTable<int> m_widths;
};

// The GUI thread's tables (rows are measured and drawn there only), one per font.
PieceWidths &widthsOf(const QFont &font)
{
    static std::unordered_map<QString, std::unique_ptr<PieceWidths>> tables;
    static QFont last;
    static PieceWidths *lastTable = nullptr;
    if (lastTable && font == last)
        return *lastTable;
    auto &slot = tables[font.key()];
    if (!slot)
        slot = std::make_unique<PieceWidths>(font);
    last = font;
    lastTable = slot.get();
    return *lastTable;
}

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

// The pieces of one paragraph (a text without line breaks), at the places it may break.
std::vector<Piece> piecesOf(QStringView paragraph, const QFont &font)
{
    std::vector<Piece> pieces;
    PieceWidths &widths = widthsOf(font);
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, paragraph.data(), int(paragraph.size()));
    qsizetype start = 0;
    const auto add = [&](qsizetype end) {
        qsizetype length = end - start;
        while (length > 0 && isBlank(paragraph[start + length - 1]))
            --length;
        Piece p;
        p.start = start;
        p.length = length;
        p.ink = length > 0 ? widths.width(paragraph.mid(start, length)) : 0;
        p.full = length == end - start ? p.ink : widths.width(paragraph.mid(start, end - start));
        pieces.push_back(p);
        start = end;
    };
    for (qsizetype end = breaks.toNextBoundary(); end > 0; end = breaks.toNextBoundary())
        if (end > start)
            add(end);
    if (start < paragraph.size()) // the end is a boundary; should the finder not say so
        add(paragraph.size());
    return pieces;
}

// Greedy lines: a piece joins the line when its ink still fits after the line so far with its
// blanks; the first piece of a line always stands, however wide. nextPiece(ink, full) gives the
// pieces in order and false after the last; line(first, last) is called for each line's pieces.
template <typename NextPiece, typename Line>
void breakLines(int width, NextPiece nextPiece, Line line)
{
    const int limit = width * Quarters;
    std::size_t first = 0;
    std::size_t i = 0;
    int used = 0;
    int ink = 0;
    int full = 0;
    for (; nextPiece(ink, full); ++i) {
        if (i > first && used + ink > limit) {
            line(first, i - 1);
            first = i;
            used = 0;
        }
        used += full;
    }
    if (i > 0)
        line(first, i - 1);
}

QStringList paragraphsOf(const QString &text)
{
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(u'\r', u'\n');
    return normalised.split(u'\n');
}

} // namespace

int WrapRowText(const QString &text, const QFont &font, int width, QPainter *painter,
                QPoint topLeft)
{
    if (text.isEmpty())
        return 0;
    const QFontMetrics metrics(font);
    const int lineHeight = metrics.height();
    width = std::max(1, width);
    int y = 0;
    for (const QString &paragraph : paragraphsOf(text)) {
        const std::vector<Piece> pieces = piecesOf(paragraph, font);
        if (pieces.empty()) {
            y += lineHeight;
            continue;
        }
        std::size_t at = 0;
        breakLines(
            width,
            [&](int &ink, int &full) {
                if (at == pieces.size())
                    return false;
                ink = pieces[at].ink;
                full = pieces[at].full;
                ++at;
                return true;
            },
            [&](std::size_t first, std::size_t last) {
                if (painter) {
                    const qsizetype from = pieces[first].start;
                    const qsizetype to = pieces[last].start + pieces[last].length;
                    painter->drawText(QPointF(topLeft.x(), topLeft.y() + y + metrics.ascent()),
                                      paragraph.mid(from, to - from));
                }
                y += lineHeight;
            });
    }
    return y;
}

namespace {

void appendPiece(std::vector<quint16> &units, int ink, int full)
{
    const int blank = full - ink;
    if (ink <= ShortInkMax && blank >= 0 && blank <= ShortBlankMax) {
        units.push_back(quint16(ShortPiece | blank << ShortInkBits | ink));
        return;
    }
    if (ink >= ShortPiece)
        units.push_back(WidePiece);
    units.push_back(quint16(ink));
    units.push_back(quint16(full));
}

// Reads the piece at `at` and moves past it; false at a mark or the array's end.
bool readPiece(const std::vector<quint16> &units, std::size_t &at, int &ink, int &full)
{
    if (at >= units.size() || units[at] == ParagraphEnd || units[at] == TextEnd)
        return false;
    const quint16 unit = units[at];
    if (unit != WidePiece && (unit & ShortPiece)) {
        ink = unit & ShortInkMax;
        full = ink + ((unit & ~ShortPiece) >> ShortInkBits);
        ++at;
        return true;
    }
    const std::size_t from = unit == WidePiece ? at + 1 : at;
    if (from + 2 > units.size())
        return false;
    ink = units[from];
    full = units[from + 1];
    at = from + 2;
    return true;
}

} // namespace

namespace RowWrapUnits {

void append(std::vector<quint16> &units, const QString &text, const QFont &font)
{
    for (const QString &paragraph : paragraphsOf(text)) {
        for (const Piece &p : piecesOf(paragraph, font))
            appendPiece(units, p.ink, p.full);
        units.push_back(ParagraphEnd);
    }
    units.push_back(TextEnd);
}

bool next(const std::vector<quint16> &units, std::size_t &at, int width, int lineHeight,
          int &height)
{
    if (at >= units.size())
        return false;
    width = std::max(1, width);
    height = 0;
    while (at < units.size() && units[at] != TextEnd) {
        if (units[at] == ParagraphEnd) {
            height += lineHeight; // an empty paragraph
        } else {
            breakLines(
                width, [&](int &ink, int &full) { return readPiece(units, at, ink, full); },
                [&](std::size_t, std::size_t) { height += lineHeight; });
            if (at < units.size() && units[at] == TextEnd)
                break;
            if (at >= units.size() || units[at] != ParagraphEnd) {
                at = units.size(); // cut short: not an array append() made
                break;
            }
        }
        ++at; // past ParagraphEnd
    }
    ++at; // past TextEnd
    return true;
}

quint16 fontTag(const QFont &font) { return quint16(qHash(font.key()) % WidestPiece); }

} // namespace RowWrapUnits
