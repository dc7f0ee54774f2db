#pragma once

#include "LookupListEditor.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace options {

// The "Lists" page of the options dialog: the seven lookup lists with add, remove and rename.
class ListsTab : public QWidget {
    Q_OBJECT
public:
    ListsTab(db::CatalogueSession &session, QWidget *parent = nullptr);

    QComboBox *ListSelCombo;
    QLabel *CountLbl;
    QListWidget *List;
    QLineEdit *NewValueEdit;
    QPushButton *DelBtn;
    QPushButton *RenBtn;
    QPushButton *AddBtn;

    void ListSelComboChange();
    void AddBtnClick();
    void DelBtnClick();
    void RenBtnClick();
    void UpdateCountLabel();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fillList();

    LookupListEditor m_editor;
};

} // namespace options
