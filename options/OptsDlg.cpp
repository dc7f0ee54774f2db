/*
 * Builds the options dialog. A row of two checkable tool buttons picks which page a stacked widget
 * shows: the lists page or the web search page. OK and Cancel close the dialog through accept and
 * reject. The pages and buttons are created in the member initializers, so the constructor body
 * can lay them out. FormCreate runs last, after the layout is built, to load the first list and
 * show the first page.
 */
#include "OptsDlg.h"

#include "ListsTab.h"
#include "OptionIcons.h"
#include "WebSearchTab.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace options {

namespace {

// These buttons are put in a QButtonGroup, which is exclusive by default, so checking one unchecks
// the other. Auto-raise keeps them flat until hovered.
QToolButton *TabButton(const QString &caption, const QIcon &icon, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setText(caption);
    b->setIcon(icon);
    b->setIconSize(QSize(32, 32));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setFixedHeight(38);
    return b;
}

} // namespace

TOptsDlg::TOptsDlg(db::CatalogueSession &session, QWidget *parent)
    : QDialog(parent), ListsTabBtn(TabButton(QStringLiteral("Lists"), ListsTabIcon(), this)),
      WebTabBtn(TabButton(QStringLiteral("Web Search"), WebTabIcon(), this)),
      Lists(new ListsTab(session, this)), Web(new WebSearchTab(this)),
      OKBtn(new QPushButton(QStringLiteral("&OK"), this)),
      CancelBtn(new QPushButton(QStringLiteral("&Cancel"), this)), m_pages(new QStackedWidget(this))
{
    setWindowTitle(QStringLiteral("Options"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(396, 423);
    setMinimumSize(330, 360);

    auto *tabs = new QButtonGroup(this);
    // The ids 0 and 1 match the page indices added to m_pages below, and showTab relies on that.
    tabs->addButton(ListsTabBtn, 0);
    tabs->addButton(WebTabBtn, 1);
    connect(tabs, &QButtonGroup::idClicked, this, &TOptsDlg::showTab);
    m_pages->addWidget(Lists);
    m_pages->addWidget(Web);

    auto *tabRow = new QHBoxLayout;
    tabRow->setSpacing(2);
    tabRow->addWidget(ListsTabBtn);
    tabRow->addWidget(WebTabBtn);
    tabRow->addStretch(1);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    OKBtn->setDefault(true);
    // Cancel cannot become the default button when it takes focus, so Enter goes to OK and never
    // cancels.
    CancelBtn->setAutoDefault(false);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tabRow);
    layout->addWidget(m_pages, 1);
    layout->addWidget(line);
    layout->addLayout(buttons);

    FormCreate();
}

void TOptsDlg::FormCreate()
{
    Lists->ListSelCombo->setCurrentIndex(0);
    // setCurrentIndex emits nothing when the combo already shows index 0, so the page's handler is
    // called directly to load the first list.
    Lists->ListSelComboChange();
    showTab(0);
}

void TOptsDlg::showTab(int index)
{
    // Any index other than 0 checks the web button. This keeps the buttons in step when the page
    // is changed from code rather than by a click.
    m_pages->setCurrentIndex(index);
    (index == 0 ? ListsTabBtn : WebTabBtn)->setChecked(true);
}

int TOptsDlg::currentTab() const { return m_pages->currentIndex(); }

void TOptsDlg::AddWebItem(const QString &AName, const QString &AURL)
{
    Web->AddWebItem(AName, AURL);
}

} // namespace options
