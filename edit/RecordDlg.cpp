/*
 * The record dialog: its controls are filled from a RecordInput, read back into one, and checked
 * when OK is pressed. The constructor builds the controls and wires their signals. FormCreate
 * fills the lookup combos through the session's read query, and limitInputs sets validators and
 * lengths from the column limits the schema declares. setInput and input go through DialogFields,
 * and fieldControl maps each field to its control. accept runs three checks in a fixed order. The
 * picture flags set by the open and delete buttons are handed out by input(), and web searches run
 * through a hook the caller supplies.
 */
#include "RecordDlg.h"

#include "NumberBox.h"
#include "PictureFiles.h"
#include "PictureView.h"
#include "RecordWriter.h"

#include "CatalogueSession.h"
#include "ColumnLimits.h"
#include "DataAccess.h"
#include "SqlText.h"
#include "TextInput.h"
#include "UserLocale.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QToolButton>

namespace edit {

namespace {

// Any mouse button on the web button opens its menu, not only the left one.
class AnyButtonRelease final : public QObject {
public:
    // The filter is parented to the given object, so Qt deletes it together with that object.
    AnyButtonRelease(QObject *parent, std::function<void()> action)
        : QObject(parent), m_action(std::move(action))
    {
    }

protected:
    // Releases of the left button pass on, so the button's own clicked signal handles them. A
    // release of any other button runs the action, and returning true stops the event there, so a
    // right click opens the menu exactly once.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton) {
            m_action();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};

// A box whose trimmed text does not read as a 32-bit integer counts as year 0.
int yearOf(const QLineEdit *edit)
{
    qint32 v = 0;
    return db::ReadInt32(edit->text().trimmed(), v) ? v : 0;
}

// Without a catalogue no limits can be read; nothing can be stored then either.
constexpr double UnknownWholeMax = 2147483647;
constexpr double UnknownDecimalMax = 1e15;
// These fallbacks apply only when a column's limit is not numeric: whole numbers get scale 0 and
// an int32 maximum, decimals get two places and 1e15.
constexpr int UnknownScale = 2;

void showNote(QWidget *parent, const QString &text)
{
    QMessageBox::warning(parent, QGuiApplication::applicationDisplayName(), text);
}

QString memoText(const QPlainTextEdit *memo)
{
    QString text = memo->toPlainText();
    db::NormalizeLineBreaks(text);
    return text;
}

// Reads whichever of the three control kinds a field uses; any other widget, or a null pointer
// from fieldControl, gives an empty string.
QString controlText(const QWidget *control)
{
    if (const auto *edit = qobject_cast<const QLineEdit *>(control))
        return edit->text();
    if (const auto *combo = qobject_cast<const QComboBox *>(control))
        return combo->currentText();
    if (const auto *memo = qobject_cast<const QPlainTextEdit *>(control))
        return memoText(memo);
    return {};
}

// Combos get edit text rather than an index, so a value missing from their list still shows. Memos
// go through setMemoText, and other widgets are left as they are.
void setControlText(QWidget *control, const QString &text)
{
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->setText(text);
    else if (auto *combo = qobject_cast<QComboBox *>(control))
        combo->setEditText(text);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
        TRecordDlg::setMemoText(memo, text);
}

using F = db::Field;

} // namespace

TRecordDlg::TRecordDlg(db::CatalogueSession &session, QWidget *parent) : QDialog(parent)
{
    // The controls must exist before they are connected. Both year boxes feed DistEditChange, so
    // changing either one recomputes the age. The limits are applied last, after the combos are
    // filled.
    buildControls();
    connect(DistEdit, &QLineEdit::textChanged, this, &TRecordDlg::DistEditChange);
    connect(BotEdit, &QLineEdit::textChanged, this, &TRecordDlg::DistEditChange);
    connect(OpenBtn, &QToolButton::clicked, this, &TRecordDlg::OpenBtnClick);
    connect(SaveBtn, &QToolButton::clicked, this, &TRecordDlg::SaveBtnClick);
    connect(DelBtn, &QToolButton::clicked, this, &TRecordDlg::DelBtnClick);
    connect(ClearBtn, &QPushButton::clicked, this, &TRecordDlg::ClearBtnClick);
    connect(WebBtn, &QToolButton::clicked, this, &TRecordDlg::WebBtnMouseUp);
    // Left clicks reach WebBtnMouseUp through clicked, other buttons reach it through this filter,
    // which WebBtn owns.
    WebBtn->installEventFilter(new AnyButtonRelease(WebBtn, [this] { WebBtnMouseUp(); }));
    connect(WebPopup2, &QMenu::triggered, this, &TRecordDlg::WebPopup2ItemClick);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate(session);
    limitInputs(session);
}

// Boxes take only what their columns hold, as the catalogue's schema declares them.
void TRecordDlg::limitInputs(db::CatalogueSession &session)
{
    // Limits are keyed by "TABLE.column": record columns sit under "WHISKY.", and each lookup
    // table's text under "<table>.value".
    const db::ColumnLimits limits = db::ReadColumnLimits(session);
    const auto whisky = [&limits](const char *column) {
        return limits.value(QStringLiteral("WHISKY.") + QLatin1String(column));
    };
    for (const F field : PlainFields) {
        const db::FieldInfo &info = db::fieldInfo(field);
        if (info.kind != db::FieldKind::Number && info.kind != db::FieldKind::Decimal)
            continue;
        auto *box = static_cast<QLineEdit *>(fieldControl(field));
        const db::ColumnLimit limit = whisky(info.recordColumn);
        const bool whole = info.kind == db::FieldKind::Number;
        // Example: a Decimal field whose column reports no numeric limit gets a validator with
        // scale 2 and maximum 1e15.
        const int scale = limit.number ? limit.scale : (whole ? 0 : UnknownScale);
        const double max = limit.number ? limit.max : (whole ? UnknownWholeMax : UnknownDecimalMax);
        box->setValidator(new NumberValidator(scale, max, box));
    }
    // A name or lookup value is kept to its first LookupValueLength characters when stored.
    const auto textLength = [](const db::ColumnLimit &limit) {
        // A declared length below LookupValueLength caps the box at that length; no declared
        // length (0 or less) gives LookupValueLength.
        return limit.characters > 0 ? std::min(limit.characters, db::LookupValueLength)
                                    : db::LookupValueLength;
    };
    NameEdit->setMaxLength(textLength(whisky(db::fieldInfo(F::Name).recordColumn)));
    for (const F field : LookupFields) {
        const auto *combo = static_cast<QComboBox *>(fieldControl(field));
        const db::ColumnLimit limit =
            limits.value(QLatin1String(db::lookupInfo(*db::fieldInfo(field).lookup).table) +
                         QStringLiteral(".value"));
        combo->lineEdit()->setMaxLength(textLength(limit));
    }
}

// A field without a control here gives nullptr, which controlText reads as empty and
// setControlText ignores.
QWidget *TRecordDlg::fieldControl(db::Field field) const
{
    switch (field) {
    case F::Name: return NameEdit;
    case F::Age: return AgeEdit;
    case F::Strength: return StrengthEdit;
    case F::Volume: return VolumeEdit;
    case F::Price: return PriceEdit;
    case F::Rating: return RatingEdit;
    case F::Distilled: return DistEdit;
    case F::Bottled: return BotEdit;
    case F::Nose: return NoseMemo;
    case F::Taste: return TasteMemo;
    case F::Finish: return FinishMemo;
    case F::Comment: return CommentMemo;
    case F::Url: return URLMemo;
    case F::Location: return LocationCombo;
    case F::Distillery: return DistCombo;
    case F::Category: return CatCombo;
    case F::Type: return TypeCombo;
    case F::Group: return GroupCombo;
    case F::Bottler: return BottlerCombo;
    case F::Color: return ColorCombo;
    default: return nullptr;
    }
}

// The wish, picture and bottle inputs have their own controls; any other input is looked up as a
// field by its integer value, and one that is no field gives nullptr, so focusInput does nothing
// for it.
QWidget *TRecordDlg::inputControl(Input input) const
{
    if (input == Input::Wish)
        return WishCheck;
    if (input == Input::Picture)
        return OpenBtn;
    if (input == Input::Bottle)
        return OwnedSpin;
    const std::optional<db::Field> field = db::fieldOf(int(input));
    return field ? fieldControl(*field) : nullptr;
}

void TRecordDlg::setInput(const RecordInput &in)
{
    // The age comes before the years: filling them may replace it, as typing them would.
    for (const F field : DialogFields)
        setControlText(fieldControl(field), in[field]);
    WishCheck->setChecked(in.wish);
    TransparentCheck->setChecked(in.transparent);
    // setBottle clears fBottleChanged, so filling the row does not count as the user's change.
    setBottle(in.bottle);
    // A null picture leaves the picture view as it is.
    if (!in.picture.isNull())
        showPicture(in.picture);
}

RecordInput TRecordDlg::input() const
{
    // The picture image itself is not filled in, only the choices made about it.
    RecordInput in;
    for (const F field : DialogFields)
        in[field] = controlText(fieldControl(field));
    in.wish = WishCheck->isChecked();
    in.transparent = TransparentCheck->isChecked();
    in.imageChanged = fImageChanged;
    in.imagePath = fImagePath;
    in.imageRemoved = fImageRemoved;
    in.hasPicture = hasPicture();
    in.bottle = bottle();
    in.bottleChanged = fBottleChanged;
    return in;
}

void TRecordDlg::focusInput(Input input)
{
    if (QWidget *control = inputControl(input)) {
        control->setFocus(Qt::OtherFocusReason);
        // All of the text is selected, so typing replaces the refused value.
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            edit->selectAll();
    }
}

void TRecordDlg::accept()
{
    // The && stops at the first check that fails, so only one note shows per press of OK.
    if (dropControlCharacters() && readNumberBoxes() && checkBottle())
        QDialog::accept();
}

// Control characters (other than tab and line breaks) pasted into a text are taken out; the
// user sees the result before anything is stored.
bool TRecordDlg::dropControlCharacters()
{
    QStringList changed;
    std::optional<F> first;
    // In the order they are laid out.
    for (const F field :
         {F::Name, F::Distillery, F::Bottler, F::Category, F::Type, F::Group, F::Location, F::Color,
          F::Nose, F::Taste, F::Finish, F::Comment, F::Url}) {
        QWidget *control = fieldControl(field);
        if (auto *edit = qobject_cast<QLineEdit *>(control)) {
            QString text = edit->text();
            // A zero result means nothing was dropped, and the control is left untouched.
            if (db::DropRefusedControls(text) == 0)
                continue;
            edit->setText(text);
        } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
            QString text = combo->currentText();
            if (db::DropRefusedControls(text) == 0)
                continue;
            combo->setEditText(text);
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(control)) {
            QString text = memo->toPlainText();
            if (db::DropRefusedControls(text) == 0)
                continue;
            memo->setPlainText(text);
        }
        // Names are gathered in layout order, and the first changed field gets the focus. For
        // example, if Nose and Comment both lost characters, both are named and Nose is focused.
        changed << InputName(inputOf(field));
        if (!first)
            first = field;
    }
    if (changed.isEmpty())
        return true;
    showNote(this, QStringLiteral("Control characters were removed from %1. Check the text, then "
                                  "press OK again.")
                       .arg(changed.join(QLatin1String(", "))));
    focusInput(inputOf(*first));
    return false;
}

// Every number box must read as a number its column holds; one typed with the other decimal mark
// is rewritten in the user's notation, so what is stored is what the box shows.
bool TRecordDlg::readNumberBoxes()
{
    using State = NumberReading::State;
    for (const F field :
         {F::Age, F::Distilled, F::Bottled, F::Strength, F::Volume, F::Price, F::Rating}) {
        auto *box = static_cast<QLineEdit *>(fieldControl(field));
        // The scale and maximum come from the NumberValidator that limitInputs set on the box.
        const auto *validator = static_cast<const NumberValidator *>(box->validator());
        const QString text = box->text().trimmed();
        const NumberReading r = ReadNumberBox(text, validator->scale(), validator->max());
        if (r.state == State::Empty)
            continue;
        if (r.state == State::Number) {
            // Setting a year box emits textChanged and so reruns the age rule.
            if (r.text != box->text())
                box->setText(r.text);
            continue;
        }
        const QChar separator = db::decimalSeparator();
        QString note;
        // Example with "," as the separator: "1.234" gives whole "1234" and decimal "1,234", and
        // the note offers both readings.
        if (r.state == State::Ambiguous) {
            QString whole = text, decimal = text;
            whole.remove(QRegularExpression(QStringLiteral("[.,]")));
            decimal.replace(QRegularExpression(QStringLiteral("[.,]")), QString(separator));
            note =
                QStringLiteral("%1: \"%2\" could mean %3 or %4. Type it without group separators, "
                               "with \"%5\" before decimals.")
                    .arg(InputName(inputOf(field)), text, whole, decimal, QString(separator));
        } else {
            // Decimal boxes show their maximum in the shortest decimal form, and whole boxes as an
            // integer, e.g. 2147483647.
            const QString max = validator->scale() > 0
                                    ? db::formatShortest(validator->max(), separator)
                                    : QString::number(qint64(validator->max()));
            note = QStringLiteral("%1: \"%2\" is not a %3 from 0 to %4.")
                       .arg(InputName(inputOf(field)), text,
                            validator->scale() > 0 ? QStringLiteral("number")
                                                   : QStringLiteral("whole number"),
                            max);
        }
        showNote(this, note);
        focusInput(inputOf(field));
        // Only the first refused box is reported; the boxes after it are checked on the next OK.
        return false;
    }
    return true;
}

void TRecordDlg::FormCreate(db::CatalogueSession &session)
{
    fImageChanged = false;
    fImagePath.clear();
    const std::pair<QComboBox *, db::LookupKind> lists[] = {
        {LocationCombo, db::LookupKind::Location}, {DistCombo, db::LookupKind::Distillery},
        {CatCombo, db::LookupKind::Category},      {TypeCombo, db::LookupKind::Type},
        {GroupCombo, db::LookupKind::Group},       {BottlerCombo, db::LookupKind::Bottler},
        {ColorCombo, db::LookupKind::Color}};
    db::LookupList values;
    for (const auto &[combo, kind] : lists) {
        db::LoadLookupList(session.ReadQuery, values, kind);
        for (const auto &entry : values)
            combo->addItem(entry.value, entry.id);
        combo->setCurrentIndex(-1); // a new record starts without a value
        combo->setEditText(QString());
    }
}

// "\r\n" must be replaced first, otherwise it would become two line breaks. For example,
// "a\r\nb\rc" becomes "a\nb\nc".
void TRecordDlg::setMemoText(QPlainTextEdit *memo, const QString &text)
{
    QString plain = text;
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    plain.replace(u'\r', u'\n');
    memo->setPlainText(plain);
}

void TRecordDlg::DistEditChange()
{
    // Example: distilled 1990 and bottled 2008 give an age of 18. A difference of zero or less
    // leaves the age box as it is.
    const int age = yearOf(BotEdit) - yearOf(DistEdit);
    if (age > 0)
        AgeEdit->setText(QString::number(age));
}

bool TRecordDlg::hasPicture() const { return Image->hasPicture(); }

void TRecordDlg::showPicture(const QImage &picture) { Image->setPicture(picture); }

// On failure nothing changes. On success the file becomes the chosen picture, and an earlier
// removal is undone.
bool TRecordDlg::loadPictureFile(const QString &path)
{
    QString error;
    const QImage picture = ReadPictureFile(path, error);
    if (picture.isNull()) {
        ShowPictureError(this, error);
        return false;
    }
    fImageChanged = true;
    fImagePath = path;
    fImageRemoved = false;
    showPicture(picture);
    return true;
}

bool TRecordDlg::savePictureFile(const QString &path) const
{
    // False when no picture is shown or the write fails.
    return hasPicture() && Image->picture().save(path, "BMP");
}

void TRecordDlg::OpenBtnClick()
{
    const QString path = ChoosePictureFile(this, QFileDialog::AcceptOpen);
    if (!path.isEmpty())
        loadPictureFile(path);
}

void TRecordDlg::SaveBtnClick()
{
    const QString path = ChoosePictureFile(this, QFileDialog::AcceptSave);
    // With no picture shown, choosing a path writes nothing and shows no message.
    if (!path.isEmpty() && hasPicture() && !savePictureFile(path))
        ShowPictureError(this, QStringLiteral("The picture could not be written to %1").arg(path));
}

void TRecordDlg::DelBtnClick()
{
    // The changed flag and the path stay as they are; input() hands out all three, and the removal
    // takes precedence.
    fImageRemoved = true;
    Image->clear();
}

void TRecordDlg::ClearBtnClick()
{
    // The years first: emptying them runs the age rule, which must not refill the age.
    for (QLineEdit *e : {DistEdit, BotEdit, AgeEdit, StrengthEdit, PriceEdit, RatingEdit})
        e->clear();
    for (QPlainTextEdit *m : {NoseMemo, TasteMemo, FinishMemo, CommentMemo, URLMemo})
        m->clear();
    for (QComboBox *c :
         {LocationCombo, DistCombo, CatCombo, TypeCombo, GroupCombo, BottlerCombo, ColorCombo}) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    // Goes through DelBtnClick, so the removal flag is set as if the delete button had been
    // pressed.
    DelBtnClick();
}

void TRecordDlg::setWebSearches(const QStringList &names, WebSearchHook hook)
{
    fWebSearch = std::move(hook);
    WebPopup2->clear();
    // The index counts separator entries too, so each item's data is its position in names, not in
    // the menu. For example, {"A", "-", "B"} tags B with 2.
    for (int i = 0; i < names.size(); ++i) {
        if (names[i] == u"-") {
            WebPopup2->addSeparator();
            continue;
        }
        QString caption = names[i];
        caption.replace(u'&', QLatin1String("&&")); // shown as typed, no accelerator
        WebPopup2->addAction(caption)->setData(i);
    }
}

void TRecordDlg::WebBtnMouseUp()
{
    // The menu opens at the button's top-right corner, in global coordinates.
    WebPopup2->popup(WebBtn->mapToGlobal(QPoint(WebBtn->width(), 0)));
}

void TRecordDlg::WebPopup2ItemClick(QAction *item)
{
    // Without an item or a hook nothing runs.
    if (item && fWebSearch)
        fWebSearch(NameEdit->text(), DistCombo->currentText(), item->data().toInt());
}

} // namespace edit
