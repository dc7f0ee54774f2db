/*
 * Turns report figures into the report's display texts. Money has two decimals in the user's
 * locale, followed by a euro sign. Record counts choose between singular and plural. Group
 * headings, totals lines and page numbers are built from these pieces and from ReportSum.
 */
#include "ReportText.h"

#include "ReportData.h"

#include <QLocale>

namespace report {

QString MoneyText(double value) { return QLocale().toString(value, 'f', 2) + QStringLiteral(" €"); }

QString RecordCountText(int records)
{
    // Only exactly 1 is singular, so 0 reads "0 records".
    return records == 1 ? QStringLiteral("1 record") : QStringLiteral("%1 records").arg(records);
}

QString GroupSumText(const ReportSum &sum)
{
    QString text = RecordCountText(sum.records);
    // The subtotal is added only when the group has at least one priced record; otherwise the text
    // is just the count, such as "3 records".
    if (sum.priced > 0)
        text += QStringLiteral(", subtotal %1").arg(MoneyText(sum.value));
    return text;
}

QString ContinuedHeading(const QString &label) { return label + QStringLiteral(" (continued)"); }

QStringList TotalsLines(const ReportSum &sum)
{
    return {QStringLiteral("Records: %1").arg(sum.records),
            QStringLiteral("Total value: %1 (%2 with a price)")
                .arg(MoneyText(sum.value), RecordCountText(sum.priced)),
            QStringLiteral("Without a price: %1").arg(RecordCountText(sum.unpriced()))};
}

QString PageNumberText(int page, int pages)
{
    return QStringLiteral("Page %1 of %2").arg(QString::number(page), QString::number(pages));
}

QString EmptyViewText() { return QStringLiteral("No records match the current view."); }

} // namespace report
