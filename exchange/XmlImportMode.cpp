/*
 * Gives the import list its display names: bottle positions take the bottle value's name, all
 * others the entry table's, and XmlImportListNames collects them in position order.
 */
#include "XmlImportMode.h"

#include "CatalogueField.h"

namespace exchange {

QString XmlImportEntryName(int position)
{
    if (position >= XmlFirstBottlePosition && position < XmlImportFieldCount)
        return QLatin1String(
            db::bottleValueInfo(db::BottleValue(position - XmlFirstBottlePosition)).displayName);
    return QLatin1String(xmlImportEntryName(position));
}

QStringList XmlImportListNames()
{
    QStringList names;
    for (int i = 0; i < XmlImportFieldCount; ++i)
        names << XmlImportEntryName(i);
    return names;
}

} // namespace exchange
