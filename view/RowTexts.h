#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

struct CatalogueNodeData;

// The texts a record row shows, in the user's decimal notation.

// "%1.4g": at most four significant digits.
QString FormatG4(double value);
// " [0.75L]" after the name, only for bottles above 0.7 litres.
QString VolumeSuffix(double volume);
// "130 €" from 1 up, else empty.
QString PriceText(double price);
// Rating and BFYB boxes: the number from 1 up, else empty.
QString BoxNumberText(int value);
// "12 (1990/2002)", "12", "2002", "1990/2002" or empty.
QString AgeText(int age, int distilled, int bottled);
// "46 %" when above 0, else empty.
QString StrengthText(double strength);
// The host of every link in the URL field, one a line (carriage returns between them).
QString UrlHostList(const QString &url);

// "opened today", "opened 3 days ago", "opened 14 months ago" for a bottle opened on `opened`.
QString OpenedAgoText(QDate opened, QDate today);
// What the title line says of a record's bottles: how long the open one has been open or that it
// is finished, and how many are owned when more than one. Empty for one sealed bottle.
QStringList BottleLines(const CatalogueNodeData &node, QDate today);

// The text of a detail line (areas 1 to 14), empty when the line is not drawn. With `rawUrl` the
// URL line is the field itself rather than its host list.
QString DetailText(const CatalogueNodeData &node, int area, bool rawUrl = false);
