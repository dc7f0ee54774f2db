/*
 * Converts list and single-character settings to and from the one-line text a settings value
 * holds. String lists use CSV-like quoting so that commas, quotes and blanks at either end
 * survive. A lone blank character is quoted, and integer lists are plain comma-joined decimals.
 */
#include "IniValues.h"

#include <SplitText.h>

QString EncodeStringList(const QStringList &items)
{
    // Without this case a single empty item would encode as an empty value, which decodes as no
    // items at all.
    if (items.size() == 1 && items[0].isEmpty())
        return QStringLiteral("\"\"");
    QStringList parts;
    for (const QString &item : items) {
        // The items a,b and c encode as "a,b",c, and an item x"y becomes "x""y".
        const bool quote = item.contains(u',') || item.contains(u'"') ||
                           (!item.isEmpty() && (item.front().isSpace() || item.back().isSpace()));
        if (!quote) {
            parts << item;
            continue;
        }
        QString q = item;
        q.replace(u'"', QStringLiteral("\"\""));
        parts << u'"' + q + u'"';
    }
    return parts.join(u',');
}

QStringList DecodeStringList(const QString &value)
{
    QStringList items;
    if (value.isEmpty())
        return items;
    qsizetype i = 0;
    const qsizetype n = value.size();
    while (true) {
        QString item;
        if (i < n && value[i] == u'"') {
            ++i;
            while (i < n) {
                if (value[i] == u'"') {
                    // Inside quotes a doubled quote stands for one quote, and a single quote ends
                    // the quoted part.
                    if (i + 1 < n && value[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += value[i++];
            }
        }
        // Whatever follows a closing quote up to the next "," still belongs to the item.
        while (i < n && value[i] != u',')
            item += value[i++];
        items << item;
        if (i >= n)
            break;
        ++i; // the ","; at the very end it adds a final empty item
        // "a," decodes as "a" followed by an empty item.
        if (i >= n) {
            items << QString();
            break;
        }
    }
    return items;
}

QString EncodeCharValue(QChar c)
{
    if (c.isNull())
        return {};
    if (c.isSpace())
        return u'"' + QString(c) + u'"';
    return QString(c);
}

bool DecodeCharValue(const QString &value, QChar &c)
{
    if (value.isEmpty())
        return false;
    // Never written by a version that stored the character alone, so earlier files read as before.
    if (value.size() == 3 && value[0] == u'"' && value[2] == u'"' && value[1].isSpace())
        c = value[1];
    else
        c = value[0];
    return true;
}

QString EncodeIntegerList(const QList<int> &items)
{
    QStringList parts;
    for (int v : items)
        parts << QString::number(v);
    return parts.join(u',');
}

QList<int> DecodeIntegerList(const QString &value)
{
    QList<int> out;
    for (const QString &item : SplitText(value, QStringLiteral(","))) {
        bool ok = false;
        const int v = item.toInt(&ok, 10);
        // A bad item keeps its place as 0, so later items keep their positions: "3,x,5" gives 3,
        // 0, 5.
        out << (ok ? v : 0);
    }
    return out;
}
