#pragma once

#include "CsvFormat.h"
#include "ImportTally.h"

#include <QString>
#include <optional>

class QWidget;
struct ViewChoices;
namespace db {
struct CatalogueSession;
}

namespace exchange {

// File > Export to CSV file: runs the dialog and writes the current record list. The new settings
// stay even when the export then fails; failures propagate to the application's error handler.
void ExporttoCSVfile1Click(QWidget *parent, db::CatalogueSession &s, const ViewChoices &choices,
                           CsvSettings &settings);

// File > Import from CSV file: runs the dialog, shows the preview of what the import will do and
// imports the file when the user says so ("Back" returns to the dialog). What the import did when
// it ran, so the caller refreshes the view and tells the user; nothing when the user cancelled or
// there was nothing to read. Failures propagate after the whole import has been undone.
std::optional<ImportTally> CSVImportActExecute(QWidget *parent, db::CatalogueSession &s,
                                               CsvSettings &settings);

} // namespace exchange
