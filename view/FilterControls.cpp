/*
 * Connects the find box, the three field buttons and the filter action groups to a shared
 * ViewChoices. Each handler writes the new choice into it and calls the refresh callback only when
 * the choice actually differs. Find-box edits go through a single-shot timer: each edit stores the
 * text, and when the pause ends the stored text is checked against the box before the search
 * refresh runs. BuildFieldMenus connects the field menus and must follow construction; it may run
 * again to rebuild them.
 */
#include "FilterControls.h"

#include "CatalogueField.h"

#include <QActionGroup>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace {

QString fieldName(int field)
{
    // A negative field shows "None"; any other field shows its catalogue display name.
    return field < 0 ? QStringLiteral("None")
                     : QString::fromLatin1(catalogueField(field).displayName);
}

template <typename Fields> QActionGroup *fillMenu(QMenu *menu, const Fields &fields, int current)
{
    menu->clear();
    // A rebuilt menu must not keep the handlers of its former items.
    qDeleteAll(menu->findChildren<QActionGroup *>(Qt::FindDirectChildrenOnly));
    // The group is exclusive by default, so its checkable items behave as radio items.
    auto *group = new QActionGroup(menu);
    for (int field : fields) {
        QAction *item = menu->addAction(fieldName(field));
        item->setCheckable(true);
        item->setData(field);
        // If `current` is not among `fields`, no item starts checked.
        item->setChecked(field == current);
        group->addAction(item);
    }
    return group;
}

} // namespace

FilterControls::FilterControls(const FilterPanel &panel, ViewChoices &choices,
                               std::function<void()> refresh, QObject *parent)
    : QObject(parent), m_panel(panel), m_choices(choices), m_refresh(std::move(refresh))
{
    SearchTimer.setSingleShot(true);
    SearchTimer.setInterval(SearchDelayMs);
    // A coarse timer may run out up to 5 % late: 30 ms of the search's whole budget.
    SearchTimer.setTimerType(Qt::PreciseTimer);
    connect(&SearchTimer, &QTimer::timeout, this, &FilterControls::SearchTimerTimer);

    m_panel.FindEdit->setInsertPolicy(QComboBox::NoInsert);
    connect(m_panel.FindEdit, &QComboBox::editTextChanged, this, &FilterControls::FindEditChange);
    // The filter sits on the inner line edit, so key presses reach FindEditKeyPress before the
    // edit changes its text.
    m_panel.FindEdit->lineEdit()->installEventFilter(this);

    const std::pair<QToolButton *, QMenu *> buttons[] = {
        {m_panel.FieldBtn, m_panel.FilterPopup},
        {m_panel.SortFieldBtn, m_panel.SortPopup},
        {m_panel.GroupFieldBtn, m_panel.GroupPopup}};
    for (const auto &pair : buttons) {
        QToolButton *button = pair.first;
        QMenu *menu = pair.second;
        // With no menu set, a click only emits clicked, and openMenu places the menu itself.
        button->setMenu(nullptr);
        connect(button, &QToolButton::clicked, this,
                [this, button, menu] { openMenu(button, menu); });
    }

    // Each group writes a different mode field of the choices through filterChosen's reference.
    connect(m_panel.OwnedGroup, &QActionGroup::triggered, this,
            [this](QAction *item) { filterChosen(item, m_choices.wishMode); });
    connect(m_panel.TastedGroup, &QActionGroup::triggered, this,
            [this](QAction *item) { filterChosen(item, m_choices.tasteMode); });
    connect(m_panel.BookmarkedGroup, &QActionGroup::triggered, this,
            [this](QAction *item) { filterChosen(item, m_choices.bookMode); });
}

void FilterControls::BuildFieldMenus()
{
    connect(fillMenu(m_panel.FilterPopup, SearchFields, m_choices.SearchField),
            &QActionGroup::triggered, this, &FilterControls::searchFieldChosen);
    connect(fillMenu(m_panel.SortPopup, SortFields, m_choices.SortField), &QActionGroup::triggered,
            this, &FilterControls::sortFieldChosen);
    connect(fillMenu(m_panel.GroupPopup, GroupFields, m_choices.GroupField),
            &QActionGroup::triggered, this, &FilterControls::groupFieldChosen);
}

void FilterControls::addDrinkSoonGroup(QActionGroup *group)
{
    connect(group, &QActionGroup::triggered, this,
            [this](QAction *item) { filterChosen(item, m_choices.drinkMode); });
}

void FilterControls::UpdateFieldButtons()
{
    m_panel.FieldBtn->setText(fieldName(m_choices.SearchField));
    m_panel.SortFieldBtn->setText(fieldName(m_choices.SortField));
    m_panel.GroupFieldBtn->setText(fieldName(m_choices.GroupField));
}

bool FilterControls::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched == m_panel.FindEdit->lineEdit()) {
        const auto &key = static_cast<const QKeyEvent &>(*event);
        // Character keys only: Delete and the cursor keys change nothing or come as a change.
        if (!key.text().isEmpty() && key.key() != Qt::Key_Delete)
            FindEditKeyPress(key);
    }
    // The base result is returned, so the key still reaches the line edit.
    return QObject::eventFilter(watched, event);
}

void FilterControls::FindEditChange()
{
    m_searchText = m_panel.FindEdit->currentText();
    m_choices.findText = m_searchText;
    // A running timer is not restarted here; only a key press restarts the pause, so edits made
    // without keys do not delay a pending search.
    if (!SearchTimer.isActive())
        SearchTimer.start();
}

void FilterControls::FindEditKeyPress(const QKeyEvent &key)
{
    // Each character key restarts the full SearchDelayMs pause, so the search runs that long after
    // the last key.
    SearchTimer.stop();
    emit searchTyped();
    // Return or Enter runs the search at once instead of waiting for the pause.
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)
        SearchTimerTimer();
    else
        FindEditChange(); // the timer starts from zero; the change that follows keeps it running
}

void FilterControls::SearchTimerTimer()
{
    SearchTimer.stop();
    // If the box's text differs from the text stored by the last change, nothing is refreshed.
    if (m_panel.FindEdit->currentText() != m_searchText)
        return;
    m_choices.findText = m_searchText;
    (m_searchRefresh ? m_searchRefresh : m_refresh)();
}

void FilterControls::openMenu(QToolButton *button, QMenu *menu)
{
    // The menu opens at the button's top-right corner, in screen coordinates.
    menu->popup(button->mapToGlobal(QPoint(button->width(), 0)));
}

void FilterControls::searchFieldChosen(QAction *item)
{
    const int field = item->data().toInt();
    // Choosing the current search field again does nothing. A new field refills through the search
    // timer rather than at once.
    if (field == m_choices.SearchField)
        return;
    item->setChecked(true);
    m_choices.SearchField = field;
    m_panel.FieldBtn->setText(fieldName(field));
    FindEditChange(); // the search timer refills
}

void FilterControls::sortFieldChosen(QAction *item)
{
    const int field = item->data().toInt();
    item->setChecked(true);
    // Choosing the current sort field again flips the direction; a different field keeps it. For
    // example, field 2 ascending, then 2 gives descending, then 3 stays descending.
    if (field == m_choices.SortField)
        m_choices.sortDescending = !m_choices.sortDescending;
    m_choices.SortField = field;
    m_panel.SortFieldBtn->setText(fieldName(field));
    refresh();
}

void FilterControls::groupFieldChosen(QAction *item)
{
    const int field = item->data().toInt();
    if (field == m_choices.GroupField)
        return;
    item->setChecked(true);
    m_choices.GroupField = field;
    m_panel.GroupFieldBtn->setText(fieldName(field));
    refresh();
}

// `mode` is one of the choices' mode fields, so the tag is written straight into ViewChoices.
void FilterControls::filterChosen(QAction *item, int &mode)
{
    const int tag = item->data().toInt();
    if (tag == mode)
        return;
    mode = tag;
    item->setChecked(true);
    refresh();
}

void FilterControls::refresh()
{
    // The box's current text goes with every refresh, even one that comes before the search pause
    // ends.
    m_choices.findText = m_panel.FindEdit->currentText();
    m_refresh();
}
