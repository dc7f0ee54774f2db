#pragma once

#include <QString>
#include <QStringList>

namespace report {

struct ReportSum;

// The report's own texts, in the user's number notation.
QString MoneyText(double value); // two decimals and the currency, as the rows show prices
QString RecordCountText(int records);
// Beside a group's heading: its count and subtotal.
QString GroupSumText(const ReportSum &sum);
QString ContinuedHeading(const QString &label);
// The last page's lines: record count, total value and how many records have no price.
QStringList TotalsLines(const ReportSum &sum);
QString PageNumberText(int page, int pages);
QString EmptyViewText();

} // namespace report
