#include "CatalogueField.h"

bool isCatalogueField(int index) { return db::fieldOf(index).has_value(); }

const CatalogueFieldInfo &catalogueField(int index)
{
    // Out of range only through a caller's mistake; the first field keeps it inside the table.
    return db::fieldInfo(db::fieldOf(index).value_or(db::Field::Name));
}

bool isTextField(int index) { return db::isTextKind(catalogueField(index).kind); }

std::optional<db::LookupKind> lookupKindOfField(int index)
{
    if (!isCatalogueField(index))
        return std::nullopt;
    return catalogueField(index).lookup;
}

const char *xmlImportEntryName(int position)
{
    if (position < 0 || position >= XmlImportEntryCount)
        return "";
    return db::recordValueInfo(position).displayName;
}
