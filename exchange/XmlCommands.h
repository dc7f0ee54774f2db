#pragma once

#include "ImportTally.h"
#include "XmlImportMode.h"

#include <QString>
#include <optional>

class QWidget;
struct ViewChoices;
namespace db {
struct CatalogueSession;
}

namespace exchange {

// The save dialog of the XML export. The main window keeps one for the run, so the dialog offers
// the last chosen name again.
class XmlExportDialog {
public:
    // True when the user chose a file; it is then in FileName.
    bool execute(QWidget *parent);
    QString FileName;
};

// File > Export to XML file: asks for the file, then writes the current record list to it, with
// the bottle states when `bottles` ("Include bottle state") is on. Failures propagate to the
// application's error handler.
void ExporttoXML1Click(QWidget *parent, db::CatalogueSession &s, const ViewChoices &choices,
                       XmlExportDialog &ExportDialog, bool bottles = false);

// File > Import from XML file: runs the import dialog, keeps its modes in `xmlFields`, shows the
// preview of what the import will do and merges the file when the user says so ("Back" returns to
// the dialog). What the import did when the catalogue was changed, so the caller refreshes the
// view and tells the user; nothing when the user cancelled. Failures propagate after everything
// has been undone.
std::optional<ImportTally> ImportfromXMLfile1Click(QWidget *parent, db::CatalogueSession &s,
                                                   XmlFieldValues &xmlFields);

} // namespace exchange
