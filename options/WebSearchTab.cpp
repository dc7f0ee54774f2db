/*
 * Implements the web search page. It shows a flat two-column tree of (name, template) rows, two
 * line edits that mirror the selected row, and buttons that add, overwrite, delete or move rows.
 * Selecting a row copies it into the edits. Add appends the edits as a new row, and Apply writes
 * them over the selected row. A row named "-" is a separator and is stored with an empty template.
 */
#include "WebSearchTab.h"

#include "EnterKeyFilter.h"
#include "OptionIcons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

namespace options {

namespace {

// A row named exactly this becomes a separator line in BuildWebSearchMenu, which tests the same
// text.
const QString Separator = QStringLiteral("-");

// The two tests that Add and Apply share: a name, and a template unless the row is a separator.
bool RowIsComplete(const QString &name, const QString &url)
{
    // Example: ("-", "") passes, ("Search", "") fails, and an empty name fails whatever the
    // template.
    return !name.isEmpty() && (!url.isEmpty() || name == Separator);
}

QToolButton *ArrowButton(bool up, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setIcon(ArrowIcon(up));
    b->setFixedSize(25, 25);
    return b;
}

QPushButton *TextButton(const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setAutoDefault(false);
    return b;
}

} // namespace

WebSearchTab::WebSearchTab(QWidget *parent)
    : QWidget(parent), URLList(new QTreeWidget(this)), NameEdit(new QLineEdit(this)),
      URLEdit(new QLineEdit(this)), UpBtn(ArrowButton(true, this)),
      DownBtn(ArrowButton(false, this)), WebDelBtn(TextButton(QStringLiteral("&Delete"), this)),
      ApplyBtn(TextButton(QStringLiteral("&Apply"), this)),
      WebAddBtn(TextButton(QStringLiteral("&Add"), this)), InfoLbl(new QLabel(this))
{
    URLList->setColumnCount(2);
    URLList->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("URL")});
    URLList->setColumnWidth(0, 130);
    URLList->setColumnWidth(1, 235);
    URLList->setRootIsDecorated(false);
    URLList->setItemsExpandable(false);
    URLList->setSelectionMode(QAbstractItemView::SingleSelection);
    URLList->setSelectionBehavior(QAbstractItemView::SelectRows);
    URLList->header()->setSectionsClickable(false);
    // The chosen row stays marked while the user types into the edits.
    QPalette palette = URLList->palette();
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    URLList->setPalette(palette);

    InfoLbl->setText(QStringLiteral("%N - whisky name\n%n - lower case whisky name\n"
                                    "%D - distillery\n%d - lower case distillery"));
    InfoLbl->setWordWrap(true);
    // Dark red, lightened where the theme's background is dark.
    InfoLbl->setStyleSheet(InfoLbl->palette().color(QPalette::Window).lightness() < 128
                               ? QStringLiteral("color: #e06060")
                               : QStringLiteral("color: #800000"));

    auto *edits = new QHBoxLayout;
    NameEdit->setFixedWidth(130);
    edits->addWidget(NameEdit);
    edits->addWidget(URLEdit, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(UpBtn);
    buttons->addWidget(DownBtn);
    buttons->addStretch(1);
    buttons->addWidget(WebDelBtn);
    buttons->addWidget(ApplyBtn);
    buttons->addWidget(WebAddBtn);
    auto *grid = new QGridLayout(this);
    grid->addWidget(URLList, 0, 0);
    grid->setRowStretch(0, 1);
    grid->addLayout(edits, 1, 0);
    grid->addLayout(buttons, 2, 0);
    grid->addWidget(InfoLbl, 3, 0);

    connect(URLList, &QTreeWidget::itemSelectionChanged, this, &WebSearchTab::URLListSelectItem);
    connect(WebAddBtn, &QPushButton::clicked, this, &WebSearchTab::WebAddBtnClick);
    connect(ApplyBtn, &QPushButton::clicked, this, &WebSearchTab::ApplyBtnClick);
    connect(WebDelBtn, &QPushButton::clicked, this, &WebSearchTab::WebDelBtnClick);
    connect(UpBtn, &QToolButton::clicked, this, &WebSearchTab::UpBtnClick);
    connect(DownBtn, &QToolButton::clicked, this, &WebSearchTab::DownBtnClick);
    new EnterKeyFilter(URLEdit, [this] { WebAddBtnClick(); });
}

void WebSearchTab::AddWebItem(const QString &AName, const QString &AURL)
{
    // The item is appended as a top-level row owned by URLList. The tree is flat, so a row number
    // equals its top-level index.
    new QTreeWidgetItem(URLList, {AName, AURL});
}

void WebSearchTab::clearRows() { URLList->clear(); }

int WebSearchTab::rowCount() const { return URLList->topLevelItemCount(); }

// row must be in range; topLevelItem returns null otherwise, and rowUrl has the same precondition.
QString WebSearchTab::rowName(int row) const { return URLList->topLevelItem(row)->text(0); }

QString WebSearchTab::rowUrl(int row) const { return URLList->topLevelItem(row)->text(1); }

int WebSearchTab::selectedRow() const
{
    const auto selected = URLList->selectedItems();
    // With single selection at most one item is selected. -1 means none is.
    return selected.isEmpty() ? -1 : URLList->indexOfTopLevelItem(selected.first());
}

void WebSearchTab::URLListSelectItem()
{
    const int row = selectedRow();
    // When nothing is selected, for example after a delete, the edits keep their last values, so
    // those can be added again.
    if (row < 0)
        return;
    NameEdit->setText(rowName(row));
    URLEdit->setText(rowUrl(row));
}

void WebSearchTab::WebAddBtnClick()
{
    const QString name = NameEdit->text();
    if (!RowIsComplete(name, URLEdit->text()))
        return;
    // Duplicates are allowed: the same name and template can be added twice. A separator's
    // template text is discarded.
    AddWebItem(name, name == Separator ? QString() : URLEdit->text());
}

void WebSearchTab::ApplyBtnClick()
{
    const int row = selectedRow();
    const QString name = NameEdit->text();
    // Both a selected row and complete edits are needed; otherwise nothing changes.
    if (row < 0 || !RowIsComplete(name, URLEdit->text()))
        return;
    QTreeWidgetItem *item = URLList->topLevelItem(row);
    item->setText(0, name);
    item->setText(1, name == Separator ? QString() : URLEdit->text());
}

void WebSearchTab::WebDelBtnClick()
{
    const int row = selectedRow();
    if (row >= 0)
        delete URLList->takeTopLevelItem(row);
}

void WebSearchTab::moveSelected(int by)
{
    const int row = selectedRow();
    // Example: with 3 rows, moving row 2 down gives target 3 and moving row 0 up gives -1. Both
    // are out of range, so nothing moves.
    const int target = row + by;
    if (row < 0 || target < 0 || target >= rowCount())
        return;
    QTreeWidgetItem *item = URLList->takeTopLevelItem(row);
    URLList->insertTopLevelItem(target, item);
    // Taking the item out drops its selection. Making it current selects it again, so repeated Up
    // or Down presses keep moving the same row.
    URLList->setCurrentItem(item);
}

void WebSearchTab::UpBtnClick() { moveSelected(-1); }

void WebSearchTab::DownBtnClick() { moveSelected(+1); }

} // namespace options
