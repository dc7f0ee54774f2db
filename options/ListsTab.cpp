/*
 * Builds the Lists page and mirrors LookupListEditor's entries in the list widget, each item
 * carrying its entry id under Qt::UserRole. Choosing a kind in the combo reloads the editor and
 * refills the widget; add, remove and rename ask the editor first and change only the widget rows
 * it reports as changed, so widget row i always shows editor entry i.
 */
#include "ListsTab.h"

#include "EnterKeyFilter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace options {

namespace {

QPushButton *MakeButton(const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setFixedSize(89, 25);
    // Not auto-default, so a focused button never becomes the dialog's default button.
    b->setAutoDefault(false);
    return b;
}

} // namespace

ListsTab::ListsTab(db::CatalogueSession &session, QWidget *parent)
    : QWidget(parent), ListSelCombo(new QComboBox(this)),
      CountLbl(new QLabel(QStringLiteral("[0]"), this)), List(new QListWidget(this)),
      NewValueEdit(new QLineEdit(this)), DelBtn(MakeButton(QStringLiteral("Remove"), this)),
      RenBtn(MakeButton(QStringLiteral("Rename"), this)),
      AddBtn(MakeButton(QStringLiteral("Add"), this)), m_editor(session)
{
    // Combo index equals the LookupKind value, which ListSelComboChange relies on when it casts
    // the index.
    for (const auto &kind : db::LookupKinds)
        ListSelCombo->addItem(QLatin1String(kind.listName));
    List->setSelectionMode(QAbstractItemView::ExtendedSelection);

    // CountLbl is placed by hand (UpdateCountLabel), so it stays out of the layout.
    auto *grid = new QGridLayout(this);
    grid->addWidget(ListSelCombo, 0, 0);
    grid->addWidget(List, 1, 0, 3, 1);
    grid->setRowStretch(1, 1);
    grid->addWidget(DelBtn, 2, 1);
    grid->addWidget(RenBtn, 3, 1, Qt::AlignTop);
    grid->addWidget(NewValueEdit, 4, 0);
    grid->addWidget(AddBtn, 4, 1);
    grid->setColumnStretch(0, 1);

    connect(ListSelCombo, &QComboBox::currentIndexChanged, this, &ListsTab::ListSelComboChange);
    connect(AddBtn, &QPushButton::clicked, this, &ListsTab::AddBtnClick);
    connect(DelBtn, &QPushButton::clicked, this, &ListsTab::DelBtnClick);
    connect(RenBtn, &QPushButton::clicked, this, &ListsTab::RenBtnClick);
    // Enter in the edit adds the value instead of reaching the dialog's default button.
    new EnterKeyFilter(NewValueEdit, [this] { AddBtnClick(); });
}

void ListsTab::fillList()
{
    List->clear();
    for (const auto &entry : m_editor.entries()) {
        auto *item = new QListWidgetItem(entry.value, List);
        item->setData(Qt::UserRole, entry.id);
    }
}

void ListsTab::ListSelComboChange()
{
    const int index = ListSelCombo->currentIndex();
    // The index is -1 while the combo has no current item.
    if (index < 0)
        return;
    m_editor.choose(db::LookupKind(index));
    fillList();
    UpdateCountLabel();
}

void ListsTab::AddBtnClick()
{
    if (!m_editor.add(NewValueEdit->text()))
        return;
    // The editor appends a new value at its end, so the new item goes last in the widget too.
    const auto &entry = m_editor.entries().back();
    auto *item = new QListWidgetItem(entry.value, List);
    item->setData(Qt::UserRole, entry.id);
    UpdateCountLabel();
}

void ListsTab::DelBtnClick()
{
    std::vector<int> rows;
    for (int i = 0; i < List->count(); ++i)
        if (List->item(i)->isSelected())
            rows.push_back(i);
    // Rows are ascending; deleting from the last keeps the lower indices valid, and takeItem hands
    // ownership back, hence delete.
    if (m_editor.remove(rows) == 0)
        return;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        delete List->takeItem(*it);
    UpdateCountLabel();
}

void ListsTab::RenBtnClick()
{
    const int row = List->currentRow();
    if (row < 0)
        return;
    const QString oldValue = List->item(row)->text();
    bool ok = false;
    QString newValue =
        QInputDialog::getText(this, QStringLiteral("Rename value"), QStringLiteral("New value:"),
                              QLineEdit::Normal, oldValue, &ok);
    // A cancelled dialog passes the old value on, which the editor treats as Unchanged.
    if (!ok)
        newValue = oldValue;
    switch (m_editor.rename(row, newValue)) {
    case LookupListEditor::RenameResult::Unchanged: break;
    case LookupListEditor::RenameResult::Renamed:
        // Taken from the editor, since the stored value may be cut to the catalogue's length.
        List->item(row)->setText(m_editor.entries()[size_t(row)].value);
        break;
    case LookupListEditor::RenameResult::Merged:
        // Merged: the editor dropped this row, and the matching entry's item stays as it is.
        delete List->takeItem(row);
        UpdateCountLabel();
        break;
    }
}

void ListsTab::UpdateCountLabel()
{
    CountLbl->setText(QStringLiteral("[%1]").arg(List->count()));
    CountLbl->adjustSize();
    // Centres the label between the combo's right edge and the window width less 12; e.g. combo
    // ending at 200, window 600: x = 200 + (600 - 200 - 12) / 2 = 394.
    const int e = ListSelCombo->x() + ListSelCombo->width();
    const int w = window()->width();
    const int y = ListSelCombo->y() + (ListSelCombo->height() - CountLbl->height()) / 2;
    CountLbl->move(e + (w - e - 12) / 2, y);
}

void ListsTab::resizeEvent(QResizeEvent *event)
{
    // The label's place depends on the window width, so it is recomputed after every resize.
    QWidget::resizeEvent(event);
    UpdateCountLabel();
}

} // namespace options
