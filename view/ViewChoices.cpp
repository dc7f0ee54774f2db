/*
 * Clamps each view choice to a value its list or range offers, falling back to that choice's
 * default; sanitizeViewChoices runs the per-field checks over a whole ViewChoices.
 */
#include "ViewChoices.h"

#include "CatalogueField.h"

#include <algorithm>

namespace {

// True when `field` is one of the list's values, found by linear search.
template <typename List> bool offers(const List &list, int field)
{
    return std::find(list.begin(), list.end(), field) != list.end();
}

} // namespace

int sanitizeSearchField(int field) { return offers(SearchFields, field) ? field : 0; }
int sanitizeSortField(int field) { return offers(SortFields, field) ? field : 0; }
int sanitizeGroupField(int field) { return offers(GroupFields, field) ? field : NoGroupField; }
// Modes 0 to 2 are kept; 3 or -1 becomes 0 (all).
int sanitizeFilterMode(int mode) { return mode >= 0 && mode <= 2 ? mode : 0; }
int sanitizeDrinkSoonMonths(int months)
{
    // 1500 months is out of range, so the default is used instead.
    return months >= 0 && months <= 1200 ? months : db::DefaultDrinkSoonMonths;
}
int sanitizeDrinkSoonFill(int fill)
{
    return fill >= 0 && fill <= 100 ? fill : db::DefaultDrinkSoonFill;
}

void sanitizeViewChoices(ViewChoices &choices)
{
    choices.SearchField = sanitizeSearchField(choices.SearchField);
    choices.SortField = sanitizeSortField(choices.SortField);
    choices.GroupField = sanitizeGroupField(choices.GroupField);
    choices.bookMode = sanitizeFilterMode(choices.bookMode);
    choices.wishMode = sanitizeFilterMode(choices.wishMode);
    choices.tasteMode = sanitizeFilterMode(choices.tasteMode);
    // Only 1 (drink soon) is kept; any other value means all.
    choices.drinkMode = choices.drinkMode == 1 ? 1 : 0;
    choices.drinkSoonMonths = sanitizeDrinkSoonMonths(choices.drinkSoonMonths);
    choices.drinkSoonFill = sanitizeDrinkSoonFill(choices.drinkSoonFill);
}
