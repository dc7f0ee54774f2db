/*
 * Turns an import's tally into the sentence shown when it ends. Counts are formatted in the user's
 * locale, and each optional clause is added only when its count is above zero. The growth of the
 * lookup lists is built by NewLookupsText and appended after a semicolon.
 */
#include "ImportTally.h"

#include <QLocale>

namespace exchange {

namespace {

QString number(qint64 n) { return QLocale().toString(n); }

// "distillery" and "distilleries", from the list's own names.
QString listWord(db::LookupKind kind, qint64 n)
{
    const db::LookupKindInfo &info = db::lookupInfo(kind);
    // A count of exactly 1 takes the list's field name; any other count, 0 included, takes its
    // list name. Both are lowercased.
    return QString::fromLatin1(n == 1 ? info.fieldName : info.listName).toLower();
}

} // namespace

QString NewLookupsText(const std::array<qint64, db::LookupKindCount> &added)
{
    QStringList parts;
    for (int k = 0; k < db::LookupKindCount; ++k)
        if (const qint64 n = added[size_t(k)]; n > 0)
            parts << QStringLiteral("%1 new %2").arg(number(n), listWord(db::LookupKind(k), n));
    return parts.join(QLatin1String(", "));
}

QString ImportedMessage(const ImportTally &tally)
{
    const qint64 n = tally.records();
    QString text = n == 1 ? QStringLiteral("Imported 1 record")
                          : QStringLiteral("Imported %1 records").arg(number(n));
    // The "new" count always appears, even at 0, while merged and skipped appear only when
    // positive. With created 5, merged 0 and skipped 2 the text is "Imported 5 records: 5 new; 2
    // already in the catalogue skipped".
    QStringList counts{QStringLiteral("%1 new").arg(number(tally.created))};
    if (tally.merged > 0)
        counts << QStringLiteral("%1 merged").arg(number(tally.merged));
    text += QStringLiteral(": ") + counts.join(QLatin1String(", "));
    if (tally.skipped > 0)
        text += QStringLiteral("; %1 already in the catalogue skipped").arg(number(tally.skipped));
    if (const QString lookups = NewLookupsText(tally.newLookups); !lookups.isEmpty())
        text += QStringLiteral("; ") + lookups;
    return text;
}

} // namespace exchange
