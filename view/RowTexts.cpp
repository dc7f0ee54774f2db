/*
 * Turns a record's raw fields into the strings a row draws, writing fractional numbers through
 * FormatG4 in the user's decimal separator. The numeric helpers return empty strings for zero or
 * negative values, so the row leaves those places blank. DetailText maps an area number to its
 * line's text, and BottleLines joins the bottle's stage and count for the title line.
 */
#include "RowTexts.h"

#include "CatalogueNode.h"
#include "RowArea.h"
#include "SplitText.h"

#include "UserLocale.h"

QString FormatG4(double value)
{
    // %g keeps at most four significant digits and drops trailing zeros: 43.75 stays "43.75" and
    // 12000 becomes "1.2e+04". The dot is then replaced by the user's separator, including the one
    // inside an exponent.
    QString text = QString::asprintf("%1.4g", value);
    text.replace(u'.', db::decimalSeparator());
    return text;
}

QString VolumeSuffix(double volume)
{
    // Volumes come from a two-decimal column; the margin keeps 0.7 itself from counting as more.
    return volume > 0.7 + 1e-9 ? QStringLiteral(" [%1L]").arg(FormatG4(volume)) : QString();
}

QString PriceText(double price)
{
    return price >= 1 ? FormatG4(price) + QStringLiteral(" €") : QString();
}

QString BoxNumberText(int value) { return value >= 1 ? QString::number(value) : QString(); }

QString AgeText(int age, int distilled, int bottled)
{
    QString years;
    if (distilled > 0)
        years = QString::number(distilled);
    if (bottled > 0)
        years += (years.isEmpty() ? QString() : QStringLiteral("/")) + QString::number(bottled);
    const QString ageText = age > 0 ? QString::number(age) : QString();
    if (years.isEmpty())
        return ageText;
    return ageText.isEmpty() ? years : QStringLiteral("%1 (%2)").arg(ageText, years);
}

QString StrengthText(double strength)
{
    return strength > 0 ? FormatG4(strength) + QStringLiteral(" %") : QString();
}

QString UrlHostList(const QString &url)
{
    QStringList hosts;
    for (QString piece : SplitText(url, QStringLiteral(" \r\n"))) {
        for (const QLatin1String scheme :
             {QLatin1String("http://"), QLatin1String("https://"), QLatin1String("ftp://")}) {
            if (piece.startsWith(scheme, Qt::CaseInsensitive)) {
                piece.remove(0, scheme.size());
                break;
            }
        }
        if (piece.startsWith(QStringLiteral("www."), Qt::CaseInsensitive))
            piece.remove(0, 4);
        const qsizetype slash = piece.indexOf(u'/');
        if (slash >= 0)
            piece.truncate(slash);
        hosts << piece;
    }
    return hosts.join(u'\r');
}

QString OpenedAgoText(QDate opened, QDate today)
{
    if (!opened.isValid())
        return QStringLiteral("open");
    // Counts whole months, taking one off when today's day of the month is before the opening day.
    // Opened on 31 January and viewed on 1 March gives 2, then 1 because 1 < 31, so the result is
    // "opened 1 month ago".
    int months = (today.year() - opened.year()) * 12 + today.month() - opened.month();
    if (today.day() < opened.day())
        --months;
    if (months >= 1)
        return months == 1 ? QStringLiteral("opened 1 month ago")
                           : QStringLiteral("opened %1 months ago").arg(months);
    const qint64 days = opened.daysTo(today);
    // A date opened today, or one lying in the future, both read "opened today".
    if (days <= 0)
        return QStringLiteral("opened today");
    return days == 1 ? QStringLiteral("opened yesterday")
                     : QStringLiteral("opened %1 days ago").arg(days);
}

QStringList BottleLines(const CatalogueNodeData &node, QDate today)
{
    QStringList lines;
    if (node.bottle.stage == db::BottleStage::Open)
        lines << OpenedAgoText(node.bottle.opened, today);
    else if (node.bottle.stage == db::BottleStage::Finished)
        lines << QStringLiteral("finished");
    if (node.bottle.owned > 1)
        lines << QStringLiteral("%1 bottles").arg(node.bottle.owned);
    return lines;
}

QString DetailText(const CatalogueNodeData &node, int area, bool rawUrl)
{
    // The int is cast to RowArea; an area outside the listed ones falls to the default and gives
    // an empty string.
    switch (RowArea(area)) {
    case RowArea::Distillery: return node.distillery;
    case RowArea::Bottler: return node.bottler;
    case RowArea::Category: return node.category;
    case RowArea::Type: return node.type;
    case RowArea::Group: return node.group;
    case RowArea::Location: return node.location;
    case RowArea::Age: return AgeText(node.age, node.distilled, node.bottled);
    case RowArea::Strength: return StrengthText(node.strength);
    case RowArea::Color: return node.color;
    case RowArea::Nose: return node.nose;
    case RowArea::Taste: return node.taste;
    case RowArea::Finish: return node.finish;
    case RowArea::Comments: return node.comment;
    case RowArea::URL: return rawUrl ? node.url : UrlHostList(node.url);
    default: return {};
    }
}
