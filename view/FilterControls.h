#pragma once

// The find box, the three field buttons with their menus, and the three filter groups of the
// Filters menu: they set the view choices and refill the catalogue when a choice really changes.
//
// Wiring in the main window (after the panel, the menus and the Filters groups exist and the
// settings are read):
//     m_controls = new FilterControls({FindEdit, FieldBtn, SortFieldBtn, GroupFieldBtn,
//                                      FilterPopup, SortPopup, GroupPopup,
//                                      OwnedGroup, TastedGroup, BookmarkedGroup},
//                                     m_choices, [this] { RefreshCatalogue(); UpdateStatusLine();
//                                     }, this);
//     m_controls->BuildFieldMenus();
//     m_controls->UpdateFieldButtons();
// The filter items carry their mode in QAction::data(). The buttons open their menus themselves
// (a menu set on a button is taken off it), and no other handler may sit on these menus or groups.

#include "ViewChoices.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QAction;
class QActionGroup;
class QComboBox;
class QKeyEvent;
class QMenu;
class QToolButton;

struct FilterPanel {
    QComboBox *FindEdit;
    QToolButton *FieldBtn;
    QToolButton *SortFieldBtn;
    QToolButton *GroupFieldBtn;
    QMenu *FilterPopup; // search field
    QMenu *SortPopup;
    QMenu *GroupPopup;
    QActionGroup *OwnedGroup;      // sets wishMode
    QActionGroup *TastedGroup;     // sets tasteMode
    QActionGroup *BookmarkedGroup; // sets bookMode
};

class FilterControls final : public QObject {
    Q_OBJECT
public:
    static constexpr int SearchDelayMs = 600;

    // `refresh` refills the catalogue from `choices` and updates the status line.
    FilterControls(const FilterPanel &panel, ViewChoices &choices, std::function<void()> refresh,
                   QObject *parent = nullptr);

    // Fills the three field menus with radio items tagged with their field, the current choice
    // checked.
    void BuildFieldMenus();
    // The "Drink soon" group of the Filters menu: its items carry drinkMode.
    void addDrinkSoonGroup(QActionGroup *group);
    void UpdateFieldButtons();
    // What the search pause runs instead of `refresh` (a refill that does not hold the window).
    void setSearchRefresh(std::function<void()> refresh) { m_searchRefresh = std::move(refresh); }

    // The find-box text last seen by the change handler.
    const QString &SearchText() const { return m_searchText; }
    QTimer SearchTimer;

signals:
    // A character key was pressed in the find box: a new search follows.
    void searchTyped();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FindEditChange();
    void FindEditKeyPress(const QKeyEvent &key);
    void SearchTimerTimer();
    void openMenu(QToolButton *button, QMenu *menu);
    void searchFieldChosen(QAction *item);
    void sortFieldChosen(QAction *item);
    void groupFieldChosen(QAction *item);
    void filterChosen(QAction *item, int &mode);
    void refresh();

    FilterPanel m_panel;
    ViewChoices &m_choices;
    std::function<void()> m_refresh;
    std::function<void()> m_searchRefresh;
    QString m_searchText;
};
