#pragma once

#include <QDialog>

class QAbstractButton;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace db {
struct CatalogueSession;
}

namespace options {

class ListsTab;
class WebSearchTab;

// The options dialog: the lookup lists (changed in the catalogue at once) and the web search
// rows (handed back by the command on OK).
class TOptsDlg : public QDialog {
    Q_OBJECT
public:
    TOptsDlg(db::CatalogueSession &session, QWidget *parent = nullptr);

    void AddWebItem(const QString &AName, const QString &AURL);
    void showTab(int index);
    int currentTab() const;

    QToolButton *ListsTabBtn;
    QToolButton *WebTabBtn;
    ListsTab *Lists;
    WebSearchTab *Web;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

private:
    void FormCreate();

    QStackedWidget *m_pages;
};

} // namespace options
