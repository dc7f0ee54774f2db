#pragma once

#include "BottleState.h"

#include <QString>

// The view choices of the main window that the catalogue query is built from. The defaults are
// those of a first start.
struct ViewChoices {
    QString findText;
    int SearchField = 0;
    int bookMode = 0;  // 0 all, 1 bookmarked only, 2 not bookmarked only
    int wishMode = 0;  // 0 all, 1 wished only, 2 owned only
    int tasteMode = 0; // 0 all, 1 not tasted only, 2 tasted only
    int drinkMode = 0; // 0 all, 1 drink soon only
    int drinkSoonMonths = db::DefaultDrinkSoonMonths;
    int drinkSoonFill = db::DefaultDrinkSoonFill;
    bool bottleStates = false; // the catalogue has the bottle table (set by the model)
    int SortField = 0;
    bool sortDescending = false;
    int GroupField = -1;
};

// Values read from a settings file may be anything; a value that its choice does not offer falls
// back to that choice's default, so no index ever leaves the field table.
int sanitizeSearchField(int field);
int sanitizeSortField(int field);
int sanitizeGroupField(int field);
int sanitizeFilterMode(int mode);
int sanitizeDrinkSoonMonths(int months);
int sanitizeDrinkSoonFill(int fill);
void sanitizeViewChoices(ViewChoices &choices);
