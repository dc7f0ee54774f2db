#include "XmlImportMode.h"

#include "CatalogueField.h"

namespace exchange {

QStringList XmlImportListNames()
{
    QStringList names;
    for (int i = 0; i < XmlImportFieldCount; ++i)
        names << QString::fromLatin1(xmlImportEntryName(i));
    return names;
}

} // namespace exchange
