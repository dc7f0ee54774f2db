#include "CatalogueField.h"

namespace {

constexpr std::array<CatalogueFieldInfo, CatalogueFieldCount> Fields{{
    {"Name", R"("name")", "name", FieldKind::Text},
    {"Age", R"("age")", "age", FieldKind::WholeNumber},
    {"Strength", R"("strength")", "strength", FieldKind::Decimal},
    {"Volume", R"("volume")", "volume", FieldKind::Decimal},
    {"Price", R"("price")", "price", FieldKind::Decimal},
    {"Rating", R"("rating")", "rating", FieldKind::WholeNumber},
    {"Date Added", R"("dateadded")", "dateadded", FieldKind::Date},
    {"Date Tasted", R"("datetasted")", "datetasted", FieldKind::Date},
    {"Distilled", R"("distilled")", "distilled", FieldKind::WholeNumber},
    {"Bottled", R"("bottled")", "bottled", FieldKind::WholeNumber},
    {"Nose", R"("nose")", "nose", FieldKind::Text},
    {"Taste", R"("taste")", "taste", FieldKind::Text},
    {"Finish", R"("finish")", "finish", FieldKind::Text},
    {"Comment", R"("comment")", "comment", FieldKind::Text},
    {"URL", R"("url")", "url", FieldKind::Text},
    {"Location", R"(Locations."value")", "Alocation", FieldKind::Text},
    {"Distillery", R"(Distilleries."value")", "Adistillery", FieldKind::Text},
    {"Category", R"(Categories."value")", "Acategory", FieldKind::Text},
    {"Type", R"(Types."value")", "Atype", FieldKind::Text},
    {"Group", R"(Groups."value")", "Agroup", FieldKind::Text},
    {"Bottler", R"(Bottlers."value")", "Abottler", FieldKind::Text},
    {"Color", R"(Colors."value")", "Acolor", FieldKind::Text},
    {"BFYB Rating", R"("bfyb")", "bfyb", FieldKind::WholeNumber},
    {"Price per Liter", R"("ppl")", "ppl", FieldKind::Decimal},
}};

} // namespace

bool isCatalogueField(int index) { return index >= 0 && index < CatalogueFieldCount; }

const CatalogueFieldInfo &catalogueField(int index)
{
    // Out of range only through a caller's mistake; the first field keeps it inside the table.
    return Fields[std::size_t(isCatalogueField(index) ? index : 0)];
}

bool isTextField(int index) { return catalogueField(index).kind == FieldKind::Text; }

std::optional<db::LookupKind> lookupKindOfField(int index)
{
    if (index < FirstLookupField || index > LastLookupField)
        return std::nullopt;
    return db::LookupKind(index - FirstLookupField);
}

const char *xmlImportEntryName(int position)
{
    if (position >= 0 && position < XmlImportCatalogueFields)
        return catalogueField(position).displayName;
    if (position >= XmlImportCatalogueFields && position < XmlImportEntryCount)
        return XmlImportExtraEntries[std::size_t(position - XmlImportCatalogueFields)];
    return "";
}
