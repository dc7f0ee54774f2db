/*
 * Shows an ImportPreview in a dialog and lets the user choose how records already in the catalogue
 * are handled before importing. Changing that choice, or pressing Import after the file has
 * changed on disk, builds a fresh preview through the MakePreview callback and reads the file
 * again from the start. Reading runs in slices of SliceMs on a zero-interval timer, so the window
 * handles input between slices. Each slice refreshes the summary, and Import is enabled only after
 * the whole file has been read with no failing record. RunImportPreview commits the main
 * transaction before the dialog opens, since the preview matches through the session's read
 * transaction.
 */
#include "ImportPreviewDlg.h"

#include "CatalogueSession.h"
#include "ImportPreview.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace exchange {

namespace {

// Short enough that the window answers typing and clicks while the file is read.
constexpr qint64 SliceMs = 30;

QString choiceText(DuplicateChoice c)
{
    switch (c) {
    case DuplicateChoice::ImportAnyway: return QStringLiteral("Import them anyway");
    case DuplicateChoice::Skip: return QStringLiteral("Skip them");
    case DuplicateChoice::Merge: return QStringLiteral("Merge them, field by field");
    }
    return {};
}

} // namespace

TImportPreviewDlg::TImportPreviewDlg(MakePreview make, const QList<DuplicateChoice> &choices,
                                     QWidget *parent)
    : QDialog(parent), m_make(std::move(make))
{
    setWindowTitle(QStringLiteral("Import Preview"));
    resize(900, 560);
    Table = new QTableView(this);
    Table->setObjectName(QStringLiteral("Table"));
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->verticalHeader()->hide();
    Table->setWordWrap(false);
    SummaryLbl = new QLabel(this);
    SummaryLbl->setObjectName(QStringLiteral("SummaryLbl"));
    SummaryLbl->setWordWrap(true);
    SummaryLbl->setTextInteractionFlags(Qt::TextSelectableByMouse);
    DuplicateLbl = new QLabel(QStringLiteral("Records already in the catalogue:"), this);
    DuplicateCombo = new QComboBox(this);
    DuplicateCombo->setObjectName(QStringLiteral("DuplicateCombo"));
    for (DuplicateChoice c : choices)
        DuplicateCombo->addItem(choiceText(c), int(c));
    DuplicateLbl->setBuddy(DuplicateCombo);
    BackBtn = new QPushButton(QStringLiteral("< &Back"), this);
    ImportBtn = new QPushButton(QStringLiteral("&Import"), this);
    ImportBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);

    auto *choice = new QHBoxLayout;
    choice->addWidget(DuplicateLbl);
    choice->addWidget(DuplicateCombo);
    choice->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BackBtn);
    buttons->addWidget(ImportBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Table, 1);
    layout->addWidget(SummaryLbl);
    layout->addLayout(choice);
    layout->addLayout(buttons);

    // Back ends the dialog with its own result code, which RunImportPreview tells apart from
    // accept and reject.
    connect(BackBtn, &QPushButton::clicked, this, [this] { done(BackResult); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ImportBtn, &QPushButton::clicked, this, &TImportPreviewDlg::ImportBtnClick);
    // Connected after the items are added, so filling the combo does not start any preview.
    connect(DuplicateCombo, &QComboBox::currentIndexChanged, this, [this] { Restart(); });
    // An interval of 0 fires as soon as the event loop has handled pending events, so slices
    // follow each other as fast as input allows.
    m_slices.setInterval(0);
    connect(&m_slices, &QTimer::timeout, this, &TImportPreviewDlg::ReadOn);
    Restart();
}

// The view is detached before the dialog's preview, which the view uses as its model, is released.
TImportPreviewDlg::~TImportPreviewDlg() { Table->setModel(nullptr); }

DuplicateChoice TImportPreviewDlg::duplicates() const
{
    return DuplicateChoice(DuplicateCombo->currentData().toInt());
}

void TImportPreviewDlg::Restart()
{
    m_slices.stop();
    // The old model is detached before it is replaced, so the view never holds a released model.
    Table->setModel(nullptr);
    m_preview = m_make(duplicates());
    Table->setModel(m_preview.get());
    // -1 makes the first ShowSummary size the columns.
    m_sizedRows = -1;
    connect(m_preview.get(), &ImportPreview::summaryChanged, this, &TImportPreviewDlg::ShowSummary);
    // The first rows are there when the window opens.
    ReadOn();
}

void TImportPreviewDlg::ReadOn()
{
    // step() returns true while there is more to read; otherwise the timer stops for good.
    if (m_preview->step(SliceMs))
        m_slices.start();
    else
        m_slices.stop();
    ShowSummary();
}

void TImportPreviewDlg::ShowSummary()
{
    const PreviewSummary &s = m_preview->summary();
    QString text = PreviewSummaryText(s, duplicates());
    if (m_reread)
        text.prepend(
            QStringLiteral("The file changed since it was read and has been read again.\n"));
    SummaryLbl->setText(text);
    const bool matches = s.tally.matchedExisting > 0;
    // The choice stays enabled while a non-first choice is selected, so the user can always switch
    // back even when no match has been found yet.
    DuplicateLbl->setEnabled(matches || DuplicateCombo->currentIndex() != 0);
    DuplicateCombo->setEnabled(DuplicateLbl->isEnabled());
    ImportBtn->setEnabled(s.finished && s.failing == 0);
    // Sized to the rows while they come in; later slices only count.
    if (m_preview->rowCount() != m_sizedRows) {
        m_sizedRows = m_preview->rowCount();
        Table->resizeColumnsToContents();
    }
}

void TImportPreviewDlg::ImportBtnClick()
{
    if (m_preview->fileChanged()) {
        // m_reread stays set, so the notice stays at the top of every later summary.
        m_reread = true;
        Restart();
        return;
    }
    accept();
}

PreviewAnswer RunImportPreview(QWidget *parent, db::CatalogueSession &s,
                               const TImportPreviewDlg::MakePreview &make,
                               const QList<DuplicateChoice> &choices)
{
    // Commits pending work so that the preview, reading through the read transaction, sees the
    // catalogue as the import will.
    s.MainTransaction.commit();
    TImportPreviewDlg preview(make, choices, parent);
    const int answer = preview.exec();
    // The duplicate choice is returned with every answer, so a Back keeps the user's choice.
    if (answer == TImportPreviewDlg::BackResult)
        return {PreviewAnswer::Back, preview.duplicates()};
    if (answer != QDialog::Accepted)
        return {PreviewAnswer::Cancel, preview.duplicates()};
    return {PreviewAnswer::Import, preview.duplicates()};
}

} // namespace exchange
