#pragma once

#include "CsvFormat.h"

#include <QString>
#include <optional>

class QWidget;
class TcsvConfigForm;
struct ViewChoices;
namespace db {
struct CatalogueSession;
}

namespace exchange {

// Fills the dialog: CatList with the first `offered` catalogue fields, SelList with the chosen
// ones, the edits and the check box from the settings.
void FillCsvForm(TcsvConfigForm &form, const CsvSettings &settings, int offered);

// Takes the dialog's choices into the settings and returns the file name. Each SelList entry
// becomes its position in CatList; an entry CatList does not offer (a field only the export
// writes) keeps its own catalogue index, so the columns after it still line up, and the import
// ignores its values.
QString ReadCsvForm(const TcsvConfigForm &form, CsvSettings &settings);

// File > Export to CSV file: runs the dialog and writes the current record list. The new settings
// stay even when the export then fails; failures propagate to the application's error handler.
void ExporttoCSVfile1Click(QWidget *parent, db::CatalogueSession &s, const ViewChoices &choices,
                           CsvSettings &settings);

// File > Import from CSV file: runs the dialog and imports the file. The number of records added
// when the import ran, so the caller refreshes the view and the status line; nothing when the user
// cancelled or there was nothing to read. Failures propagate after the whole import has been
// undone.
std::optional<qint64> CSVImportActExecute(QWidget *parent, db::CatalogueSession &s,
                                          CsvSettings &settings);

} // namespace exchange
