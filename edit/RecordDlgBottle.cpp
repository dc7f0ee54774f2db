// The bottle row of the record dialog: built, filled, read back and checked.
#include "RecordDlg.h"

#include "RecordWriter.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QSlider>
#include <QSpinBox>

namespace edit {

namespace {

// The date edit's lowest date stands for "no date".
const QDate NoDate(1900, 1, 1);
constexpr int MaxOwned = 9999;

// Builds the label text of a fill level, e.g. 75 gives "75 %".
QString fillText(int fill) { return QStringLiteral("%1 %").arg(fill); }

} // namespace

QWidget *TRecordDlg::buildBottleRow()
{
    OwnedSpin = new QSpinBox;
    OwnedSpin->setRange(0, MaxOwned);
    // A new record starts with the owned count of the default state for a non-wish record.
    OwnedSpin->setValue(db::DefaultBottleState(false).owned);
    StageCombo = new QComboBox;
    for (const auto stage :
         {db::BottleStage::Sealed, db::BottleStage::Open, db::BottleStage::Finished})
        StageCombo->addItem(db::BottleStageName(stage));
    OpenedEdit = new QDateEdit;
    OpenedEdit->setCalendarPopup(true);
    // NoDate is the lowest date the edit allows and shows as "none".
    OpenedEdit->setMinimumDate(NoDate);
    OpenedEdit->setSpecialValueText(QStringLiteral("none"));
    OpenedEdit->setDate(NoDate);
    FillSlider = new QSlider(Qt::Horizontal);
    FillSlider->setRange(0, 100);
    FillSlider->setSingleStep(db::FillStep);
    FillSlider->setPageStep(25);
    FillSlider->setValue(100);
    FillLabel = new QLabel(fillText(100));
    // The label is made as wide as "100 %", so it keeps its width as the value changes.
    FillLabel->setMinimumWidth(FillLabel->fontMetrics().horizontalAdvance(fillText(100)));

    auto *grid = new QGridLayout;
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setVerticalSpacing(2);
    const auto addLine = [this, grid](int row, const QString &caption, QWidget *input) {
        auto *label = new QLabel(caption);
        label->setBuddy(input);
        grid->addWidget(label, row, 0);
        // The fill slider spans one column, leaving column 2 for FillLabel; the other inputs span
        // two.
        grid->addWidget(input, row, 1, 1, input == FillSlider ? 1 : 2);
    };
    addLine(0, QStringLiteral("Owned:"), OwnedSpin);
    addLine(1, QStringLiteral("State:"), StageCombo);
    addLine(2, QStringLiteral("Opened:"), OpenedEdit);
    addLine(3, QStringLiteral("Fill:"), FillSlider);
    grid->addWidget(FillLabel, 3, 2);
    auto *box = new QGroupBox(QStringLiteral("Bottle"));
    box->setLayout(grid);

    connect(OwnedSpin, &QSpinBox::valueChanged, this, &TRecordDlg::bottleEdited);
    connect(OpenedEdit, &QDateEdit::dateChanged, this, &TRecordDlg::bottleEdited);
    connect(StageCombo, &QComboBox::currentIndexChanged, this, [this](int stage) {
        // A bottle opened here was opened today unless the user says otherwise.
        if (!fFillingBottle && stage == int(db::BottleStage::Open) && OpenedEdit->date() == NoDate)
            OpenedEdit->setDate(QDate::currentDate());
        bottleEdited();
    });
    connect(FillSlider, &QSlider::valueChanged, this, [this](int fill) {
        // Rounds to the nearest multiple of FillStep. With a step of 10, 47 gives (47 + 5) / 10 *
        // 10 = 50.
        const int stepped = (fill + db::FillStep / 2) / db::FillStep * db::FillStep;
        if (stepped != fill) {
            FillSlider->setValue(stepped); // comes back here with the stepped value
            return;
        }
        FillLabel->setText(fillText(fill));
        bottleEdited();
    });
    return box;
}

void TRecordDlg::bottleEdited()
{
    // Signals raised while setBottle fills the row are ignored, so only the user's edits set the
    // flag.
    if (!fFillingBottle)
        fBottleChanged = true;
}

void TRecordDlg::setBottle(const db::BottleState &state)
{
    // The flag stays on through every setter below, so none of their signals marks the row
    // changed.
    fFillingBottle = true;
    OwnedSpin->setValue(state.owned);
    StageCombo->setCurrentIndex(int(state.stage));
    OpenedEdit->setDate(state.opened.isValid() ? state.opened : NoDate);
    FillSlider->setValue(state.fill);
    FillLabel->setText(fillText(FillSlider->value()));
    // A finished date has no control of its own, so it is kept here and given back by bottle().
    fFinished = state.finished;
    fFillingBottle = false;
    fBottleChanged = false;
}

db::BottleState TRecordDlg::bottle() const
{
    db::BottleState state;
    state.owned = OwnedSpin->value();
    state.stage = db::BottleStage(StageCombo->currentIndex());
    // NoDate maps back to an invalid date, meaning no opening date.
    state.opened = OpenedEdit->date() == NoDate ? QDate() : OpenedEdit->date();
    state.fill = FillSlider->value();
    if (state.stage == db::BottleStage::Finished)
        state.finished = fFinished.isValid() ? fFinished : QDate::currentDate();
    return state;
}

// A bottle row the catalogue cannot keep is refused with a note naming its box; a stored state
// the user did not touch is left as it is.
bool TRecordDlg::checkBottle()
{
    // An untouched row passes even when the stored state would be refused.
    if (!fBottleChanged)
        return true;
    const QString problem = db::BottleStateProblem(bottle(), QDate::currentDate());
    if (problem.isEmpty())
        return true;
    QMessageBox::warning(this, QGuiApplication::applicationDisplayName(), problem);
    // The focus follows the first word of the problem text: "Opened" focuses the date, "Fill" the
    // slider, and anything else the owned count.
    if (problem.startsWith(QLatin1String("Opened")))
        OpenedEdit->setFocus(Qt::OtherFocusReason);
    else if (problem.startsWith(QLatin1String("Fill")))
        FillSlider->setFocus(Qt::OtherFocusReason);
    else
        OwnedSpin->setFocus(Qt::OtherFocusReason);
    return false;
}

} // namespace edit
