#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace options {

// The "Web Search" page of the options dialog: the rows of (name, template) the user edits.
// Nothing here reaches the main window's lists; the command copies the rows when the dialog is
// closed with OK.
class WebSearchTab : public QWidget {
    Q_OBJECT
public:
    explicit WebSearchTab(QWidget *parent = nullptr);

    QTreeWidget *URLList;
    QLineEdit *NameEdit;
    QLineEdit *URLEdit;
    QToolButton *UpBtn;
    QToolButton *DownBtn;
    QPushButton *WebDelBtn;
    QPushButton *ApplyBtn;
    QPushButton *WebAddBtn;
    QLabel *InfoLbl;

    void AddWebItem(const QString &AName, const QString &AURL);
    void clearRows();
    int rowCount() const;
    QString rowName(int row) const;
    QString rowUrl(int row) const;

    void URLListSelectItem();
    void WebAddBtnClick();
    void ApplyBtnClick();
    void WebDelBtnClick();
    void UpBtnClick();
    void DownBtnClick();

private:
    int selectedRow() const;
    void moveSelected(int by);
};

} // namespace options
