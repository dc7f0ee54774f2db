#pragma once

#include "ImportTally.h"

#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
namespace db {
struct CatalogueSession;
}

namespace exchange {

class ImportPreview;

// The window between an import's settings and its writing: the first records as they will be
// stored, the summary counting on while the file is read, the choice for records already in the
// catalogue. "Import" is offered once the whole file has been read and nothing in it is refused;
// a file that changed since it was read is read again first.
class TImportPreviewDlg final : public QDialog {
    Q_OBJECT
public:
    static constexpr int BackResult = 2; // "Back": to the settings again

    // Makes the preview for a duplicate choice; a new one whenever the file is read again.
    using MakePreview = std::function<std::unique_ptr<ImportPreview>(DuplicateChoice)>;
    TImportPreviewDlg(MakePreview make, const QList<DuplicateChoice> &choices,
                      QWidget *parent = nullptr);
    ~TImportPreviewDlg() override;

    DuplicateChoice duplicates() const;
    const ImportPreview &preview() const { return *m_preview; }

    QTableView *Table;
    QLabel *SummaryLbl;
    QLabel *DuplicateLbl;
    QComboBox *DuplicateCombo;
    QPushButton *BackBtn;
    QPushButton *ImportBtn;
    QPushButton *CancelBtn;

private slots:
    void ReadOn();
    void ImportBtnClick();
    void ShowSummary();

private:
    void Restart();

    MakePreview m_make;
    std::unique_ptr<ImportPreview> m_preview;
    QTimer m_slices;
    bool m_reread = false; // the file changed and was read again
    int m_sizedRows = -1;  // rows the columns were last sized to
};

// The window's answer, and the duplicate choice with "Import".
struct PreviewAnswer {
    enum Kind { Import, Back, Cancel } kind = Cancel;
    DuplicateChoice duplicates = DuplicateChoice::ImportAnyway;
};
// Shows the preview of an import modally. The preview compares with the catalogue the import
// will write to, so the work pending in MainTransaction is committed first, as the import would
// commit it. `choices` lists the duplicate choices offered, the first one chosen at the start.
PreviewAnswer RunImportPreview(QWidget *parent, db::CatalogueSession &s,
                               const TImportPreviewDlg::MakePreview &make,
                               const QList<DuplicateChoice> &choices);

} // namespace exchange
