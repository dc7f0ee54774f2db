/*
 * Builds the record dialog's widgets and layout in one pass. On the left is a grid of captioned
 * inputs. On the right is a fixed-width column with the wish flag, the picture, its buttons and
 * the bottle row. A row of command buttons sits under a separator. The file-local helpers create
 * each kind of box with its shared settings, and buildControls stores each box in a dialog member,
 * places it, names every member and chains the tab order. buildBottleRow runs before the naming
 * list and the tab chain, since both dereference OwnedSpin, StageCombo, OpenedEdit and FillSlider,
 * which no other line here sets.
 */
#include "RecordDlg.h"

#include "PictureView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>

namespace edit {

namespace {

// Width shared by the picture's minimum size and the right column's fixed width, so the picture
// spans the column exactly.
constexpr int RightColumnWidth = 179;
// Minimum height of the growing memo and exact height of every other memo.
constexpr int MemoHeight = 45;
// Width of the age and year boxes; NumberEditWidth serves strength, volume, price and rating.
constexpr int NarrowEditWidth = 52;
constexpr int NumberEditWidth = 64;

// Ties the caption to its input through setBuddy, so a mnemonic in the caption would move focus to
// that box.
QLabel *fieldLabel(const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

QLineEdit *narrowEdit(int width)
{
    auto *e = new QLineEdit;
    e->setFixedWidth(width);
    return e;
}

// NoInsert keeps typed text out of the item list; the box widens with its grid column but keeps
// room for at least 8 characters.
QComboBox *lookupCombo()
{
    auto *c = new QComboBox;
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    c->setMinimumContentsLength(8);
    return c;
}

// Tab moves focus instead of inserting a tab character; only a growing memo can get taller than
// MemoHeight, the others keep exactly that height.
QPlainTextEdit *memo(bool grows)
{
    auto *m = new QPlainTextEdit;
    m->setTabChangesFocus(true);
    m->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    if (grows) {
        m->setMinimumHeight(MemoHeight);
        m->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    } else {
        m->setFixedHeight(MemoHeight);
    }
    return m;
}

// A square 25-pixel icon button, used for the three picture buttons and the web search button.
QToolButton *pictureButton(const QIcon &icon, const QString &tip)
{
    auto *b = new QToolButton;
    b->setIcon(icon);
    b->setToolTip(tip);
    b->setFixedSize(25, 25);
    b->setAutoRaise(false);
    return b;
}

// A row of the left column whose input is a line of several boxes with their own labels.
QHBoxLayout *inlineRow(std::initializer_list<QWidget *> widgets)
{
    // Zero margins keep the boxes flush with the grid's other inputs; the trailing stretch packs
    // them to the left instead of spreading them across the row.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : widgets)
        row->addWidget(w);
    row->addStretch(1);
    return row;
}

} // namespace

// Creates every child widget, keeps each in its member and installs the finished layout on the
// dialog.
void TRecordDlg::buildControls()
{
    setWindowTitle(QStringLiteral("RecordDlg"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setMinimumSize(420, 551);
    resize(521, 641);
    setSizeGripEnabled(true);

    // The members are created before any grid row so that each caption can take its box as buddy.
    NameEdit = new QLineEdit;
    DistCombo = lookupCombo();
    BottlerCombo = lookupCombo();
    CatCombo = lookupCombo();
    TypeCombo = lookupCombo();
    GroupCombo = lookupCombo();
    LocationCombo = lookupCombo();
    ColorCombo = lookupCombo();
    AgeEdit = narrowEdit(NarrowEditWidth);
    DistEdit = narrowEdit(NarrowEditWidth);
    BotEdit = narrowEdit(NarrowEditWidth);
    StrengthEdit = narrowEdit(NumberEditWidth);
    VolumeEdit = narrowEdit(NumberEditWidth);
    PriceEdit = narrowEdit(NumberEditWidth);
    RatingEdit = narrowEdit(NumberEditWidth);
    NoseMemo = memo(false);
    TasteMemo = memo(true);
    FinishMemo = memo(false);
    CommentMemo = memo(false);
    URLMemo = memo(false);

    auto *left = new QGridLayout;
    // Column 1 holds the inputs and takes all extra width; column 0 stays as wide as the longest
    // caption.
    left->setColumnStretch(1, 1);
    // Next free grid row; each add lambda places a caption and an input on it and then moves it
    // down by one.
    int row = 0;
    auto addRow = [&](const QString &caption, QWidget *input) {
        left->addWidget(fieldLabel(caption, input), row, 0, Qt::AlignLeft | Qt::AlignVCenter);
        left->addWidget(input, row++, 1);
    };
    // Memo captions align to the top so they stay beside the first line of a tall box.
    auto addMemoRow = [&](const QString &caption, QPlainTextEdit *input) {
        left->addWidget(fieldLabel(caption, input), row, 0, Qt::AlignLeft | Qt::AlignTop);
        left->addWidget(input, row++, 1);
    };
    // For rows whose input column is a nested line of several boxes rather than one widget.
    auto addLineRow = [&](QLabel *label, QHBoxLayout *line) {
        left->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
        left->addLayout(line, row++, 1);
    };

    addRow(QStringLiteral("Name:"), NameEdit);
    addRow(QStringLiteral("Distillery:"), DistCombo);
    addRow(QStringLiteral("Bottler:"), BottlerCombo);
    addRow(QStringLiteral("Category:"), CatCombo);
    addRow(QStringLiteral("Type:"), TypeCombo);
    addRow(QStringLiteral("Group:"), GroupCombo);
    addRow(QStringLiteral("Location:"), LocationCombo);
    // Age is the row's caption; Distilled and Bottled get their own captions inside the line.
    addLineRow(fieldLabel(QStringLiteral("Age:"), AgeEdit),
               inlineRow({AgeEdit, fieldLabel(QStringLiteral("Distilled:"), DistEdit), DistEdit,
                          fieldLabel(QStringLiteral("Bottled:"), BotEdit), BotEdit}));
    addLineRow(fieldLabel(QStringLiteral("Strength:"), StrengthEdit),
               inlineRow({StrengthEdit, new QLabel(QStringLiteral("%")),
                          fieldLabel(QStringLiteral("Volume:"), VolumeEdit), VolumeEdit,
                          new QLabel(QStringLiteral("L"))}));
    addRow(QStringLiteral("Color:"), ColorCombo);
    addMemoRow(QStringLiteral("Nose:"), NoseMemo);
    // Set before the taste memo is added so the stretch lands on the row it is about to take: rows
    // 0 to 10 are already used, so row 11, the taste row, stretches.
    left->setRowStretch(row, 1); // only the taste memo takes the extra height
    addMemoRow(QStringLiteral("Taste:"), TasteMemo);
    addMemoRow(QStringLiteral("Finish:"), FinishMemo);
    addMemoRow(QStringLiteral("Comment:"), CommentMemo);
    // The URL takes two grid rows: its caption shares a row with the hint text, and the memo sits
    // below in column 1 with no caption beside it.
    left->addWidget(fieldLabel(QStringLiteral("URL:"), URLMemo), row, 0, Qt::AlignLeft);
    left->addWidget(new QLabel(QStringLiteral("Use line breaks as separator")), row++, 1);
    left->addWidget(URLMemo, row++, 1);
    addLineRow(
        fieldLabel(QStringLiteral("Price:"), PriceEdit),
        inlineRow({PriceEdit, fieldLabel(QStringLiteral("Rating:"), RatingEdit), RatingEdit}));

    WishCheck = new QCheckBox(QStringLiteral("Wish"));
    Image = new PictureView;
    // Fixed width but expanding height, so with stretch 1 below the picture takes the column's
    // spare height.
    Image->setMinimumSize(RightColumnWidth, 120);
    Image->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    TransparentCheck = new QCheckBox(QStringLiteral("Transparent"));
    // Created hidden; nothing in this method shows it.
    TransparentCheck->setVisible(false);
    OpenBtn = pictureButton(style()->standardIcon(QStyle::SP_DialogOpenButton),
                            QStringLiteral("Open picture"));
    SaveBtn = pictureButton(style()->standardIcon(QStyle::SP_DialogSaveButton),
                            QStringLiteral("Save picture"));
    DelBtn = pictureButton(style()->standardIcon(QStyle::SP_TrashIcon),
                           QStringLiteral("Remove picture"));

    auto *right = new QVBoxLayout;
    right->addWidget(WishCheck);
    right->addWidget(Image, 1);
    right->addWidget(TransparentCheck);
    auto *pictureButtons = new QHBoxLayout;
    pictureButtons->addStretch(1);
    pictureButtons->addWidget(OpenBtn);
    pictureButtons->addWidget(SaveBtn);
    pictureButtons->addWidget(DelBtn);
    right->addLayout(pictureButtons);
    right->addWidget(buildBottleRow());
    auto *rightColumn = new QWidget;
    rightColumn->setLayout(right);
    // Zero margins so the whole fixed width goes to the column's contents.
    right->setContentsMargins(0, 0, 0, 0);
    rightColumn->setFixedWidth(RightColumnWidth);

    auto *columns = new QHBoxLayout;
    // The left grid takes all extra width while the right column keeps its fixed width.
    columns->addLayout(left, 1);
    columns->addWidget(rightColumn);

    auto *separator = new QFrame;
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);

    WebBtn = pictureButton(style()->standardIcon(QStyle::SP_DriveNetIcon),
                           QStringLiteral("Search the web"));
    ClearBtn = new QPushButton(QStringLiteral("Clear"));
    OKBtn = new QPushButton(QStringLiteral("&OK"));
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"));
    // Only OK is default, and Clear and Cancel never become default on focus, so Enter confirms
    // the dialog even while one of them has focus.
    ClearBtn->setAutoDefault(false);
    CancelBtn->setAutoDefault(false);
    OKBtn->setDefault(true);
    // Parented to the dialog, which deletes it; it is placed in no layout.
    WebPopup2 = new QMenu(this);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(WebBtn);
    bottom->addWidget(ClearBtn);
    bottom->addStretch(1);
    bottom->addWidget(OKBtn);
    bottom->addWidget(CancelBtn);

    // Pairs each member with its object name; the loop calls setObjectName through every pointer,
    // so none may be null at this point.
    const std::pair<QWidget *, const char *> names[] = {{NameEdit, "NameEdit"},
                                                        {DistCombo, "DistCombo"},
                                                        {BottlerCombo, "BottlerCombo"},
                                                        {CatCombo, "CatCombo"},
                                                        {TypeCombo, "TypeCombo"},
                                                        {GroupCombo, "GroupCombo"},
                                                        {LocationCombo, "LocationCombo"},
                                                        {AgeEdit, "AgeEdit"},
                                                        {DistEdit, "DistEdit"},
                                                        {BotEdit, "BotEdit"},
                                                        {StrengthEdit, "StrengthEdit"},
                                                        {VolumeEdit, "VolumeEdit"},
                                                        {ColorCombo, "ColorCombo"},
                                                        {NoseMemo, "NoseMemo"},
                                                        {TasteMemo, "TasteMemo"},
                                                        {FinishMemo, "FinishMemo"},
                                                        {CommentMemo, "CommentMemo"},
                                                        {URLMemo, "URLMemo"},
                                                        {PriceEdit, "PriceEdit"},
                                                        {RatingEdit, "RatingEdit"},
                                                        {WishCheck, "WishCheck"},
                                                        {Image, "Image"},
                                                        {TransparentCheck, "TransparentCheck"},
                                                        {OpenBtn, "OpenBtn"},
                                                        {SaveBtn, "SaveBtn"},
                                                        {DelBtn, "DelBtn"},
                                                        {OwnedSpin, "OwnedSpin"},
                                                        {StageCombo, "StageCombo"},
                                                        {OpenedEdit, "OpenedEdit"},
                                                        {FillSlider, "FillSlider"},
                                                        {WebBtn, "WebBtn"},
                                                        {ClearBtn, "ClearBtn"},
                                                        {OKBtn, "OKBtn"},
                                                        {CancelBtn, "CancelBtn"}};
    for (const auto &[widget, name] : names)
        widget->setObjectName(QLatin1String(name));
    WebPopup2->setObjectName(QStringLiteral("WebPopup2"));

    // Passing this installs the layout on the dialog, which reparents every widget placed in the
    // nested layouts.
    auto *outer = new QVBoxLayout(this);
    // Only the columns take extra height; the separator and the button row keep their size hints.
    outer->addLayout(columns, 1);
    outer->addWidget(separator);
    outer->addLayout(bottom);

    // Tab through the boxes as they are laid out, not as they were created.
    QWidget *const order[] = {
        NameEdit,  DistCombo,  BottlerCombo, CatCombo,     TypeCombo,  GroupCombo, LocationCombo,
        AgeEdit,   DistEdit,   BotEdit,      StrengthEdit, VolumeEdit, ColorCombo, NoseMemo,
        TasteMemo, FinishMemo, CommentMemo,  URLMemo,      PriceEdit,  RatingEdit, WishCheck,
        OpenBtn,   SaveBtn,    DelBtn,       OwnedSpin,    StageCombo, OpenedEdit, FillSlider,
        WebBtn,    ClearBtn,   OKBtn,        CancelBtn};
    // Each call links two neighbours, so the chain runs from NameEdit to CancelBtn; Image and
    // TransparentCheck are not part of it.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

} // namespace edit
