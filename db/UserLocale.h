#pragma once

#include <QDate>
#include <QString>

namespace db {

// The user's number and date notation. It follows QLocale's default, which the application sets
// from the system and tests set to the locale they need.
QChar decimalSeparator();
QString shortDateFormat();
QString formatUserDate(const QDate &date);
// Reads a date in the user's short format (also with a two-digit year); invalid when it is not one.
QDate parseUserDate(const QString &text);
// Up to 15 significant digits, no trailing zeros, no group separators.
QString formatShortest(double value, QChar separator = u'.');
// Reads a decimal number written with the given separator (optional sign, digits, exponent).
bool readDecimal(const QString &text, QChar separator, double &value);

} // namespace db
