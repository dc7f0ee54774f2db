// The window's controls and its creation sequence.
#include "MainWindow.h"

#include "AppInfo.h"
#include "Application.h"
#include "BackupRunner.h"
#include "Icons.h"
#include "FirstStartText.h"
#include "MainRecordHost.h"
#include "WindowFont.h"

#include <CatalogueModel.h>
#include <DataAccess.h>
#include <ServerPath.h>
#include <HotArea.h>
#include <XmlCommands.h>
#include <FilterControls.h>
#include <PictureCache.h>
#include <RowDelegate.h>
#include <WhiskyTree.h>

#include <QComboBox>
#include <QFileInfo>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

namespace {

// The donation picture: a click opens the donation page.
class ClickLabel final : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
            onClick)
            onClick();
    }
};

QToolButton *fieldButton(QWidget *parent, int x)
{
    auto *b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setPopupMode(QToolButton::InstantPopup);
    // The drop-down glyph sits right of the caption.
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setLayoutDirection(Qt::RightToLeft);
    b->setIcon(icons::DropDown());
    b->setIconSize(QSize(8, 8));
    b->setGeometry(x, 2, 100, 21);
    return b;
}

} // namespace

TWhiskyMain::TWhiskyMain(db::CatalogueSession &session, const QStringList &arguments,
                         QWidget *parent)
    : QMainWindow(parent), m_session(session)
{
    setObjectName(QStringLiteral("TWhiskyMain"));
    setWindowTitle(appinfo::Title);
    setFont(WindowFont());
    setMinimumSize(580, 424);
    resize(651, 592);
    CreateLayout();
    CreationSequence(arguments);
}

void TWhiskyMain::CreateLayout()
{
    CreateMenus();
    CreateToolBars();

    m_model = new CatalogueModel(m_session, this);
    WhiskyTreeView = new WhiskyTree(this);
    WhiskyTreeView->setObjectName(QStringLiteral("WhiskyTree"));
    WhiskyTreeView->setCatalogueModel(m_model);
    setCentralWidget(WhiskyTreeView);
    m_firstStart = new FirstStartText(WhiskyTreeView);
    connect(m_model, &CatalogueModel::groupLoaded, this, [this] { UpdateStatusLine(); });
    // A refill's rows keep coming after it returns; the count is final with the last of them.
    connect(m_model, &CatalogueModel::loadFinished, this, [this] { UpdateStatusLine(); });
    connect(m_model, &CatalogueModel::refillShown, this, [this] { UpdateStatusLine(); });
    connect(m_model, &CatalogueModel::loadFailed, this, [this](const QString &message) {
        DrammeryApplication::ShowError(message);
        UpdateStatusLine();
    });

    m_controls = new FilterControls(
        {FindEdit, FieldBtn, SortFieldBtn, GroupFieldBtn, FilterPopup, SortPopup, GroupPopup,
         OwnedGroup, TastedGroup, BookmarkedGroup},
        m_choices,
        [this] {
            // The refill restarts the heights' pass; resumed first in case it fails.
            WhiskyTreeView->resumeBackground();
            RefreshCatalogue();
            UpdateStatusLine();
        },
        this);
    m_controls->addDrinkSoonGroup(DrinkSoonGroup);
    // Typing goes on while the engine works on a search, so the next key can cancel it.
    m_controls->setSearchRefresh([this] { RefillInBackground(); });
    // Typing means a new search is coming: the rows of the last one stop at once, and measuring
    // them rests so the search pause runs out on time.
    connect(m_controls, &FilterControls::searchTyped, m_model, &CatalogueModel::cancelLoading);
    connect(m_controls, &FilterControls::searchTyped, WhiskyTreeView, &WhiskyTree::holdBackground);

    m_status = new QLabel(this);
    statusBar()->addWidget(m_status, 1);
    statusBar()->setSizeGripEnabled(true);
    ConnectCommands();
}

void TWhiskyMain::CreateToolBars()
{
    auto *tools = addToolBar(QStringLiteral("Tools"));
    tools->setObjectName(QStringLiteral("ToolBar"));
    tools->setMovable(false);
    tools->setIconSize(QSize(24, 24));
    tools->setToolButtonStyle(Qt::ToolButtonIconOnly);
    tools->addAction(OpenDBAct);
    tools->addSeparator();
    tools->addAction(AddAct);
    tools->addAction(EditAct);
    tools->addAction(DeleteAct);
    tools->addSeparator();
    WebSearchBtn = new QToolButton(tools);
    WebSearchBtn->setDefaultAction(WebAct);
    WebSearchBtn->setMenu(WebMenu);
    WebSearchBtn->setPopupMode(QToolButton::MenuButtonPopup);
    WebSearchBtn->setAutoRaise(true);
    WebSearchBtn->setIconSize(QSize(24, 24));
    tools->addWidget(WebSearchBtn);

    // The filter panel is wider than the window's smallest width leaves beside the tool bar.
    addToolBarBreak();
    auto *band = addToolBar(QStringLiteral("Filters"));
    band->setObjectName(QStringLiteral("FilterBand"));
    band->setMovable(false);
    band->addWidget(CreateFilterPanel());
    auto *spacer = new QWidget(band);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    band->addWidget(spacer);
    auto *donate = new ClickLabel(band);
    donate->setPixmap(icons::Donate());
    donate->setToolTip(QStringLiteral("Make a donation"));
    donate->setCursor(Qt::PointingHandCursor);
    donate->onClick = [] { QDesktopServices::openUrl(QUrl(appinfo::DonationPage)); };
    DonateImage = donate;
    m_donateAction = band->addWidget(donate);
}

QWidget *TWhiskyMain::CreateFilterPanel()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("FilterPanel"));
    panel->setFixedSize(556, 25);
    auto *findLabel = new QLabel(QStringLiteral("Find:"), panel);
    findLabel->move(8, 6);
    FindEdit = new QComboBox(panel);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    FindEdit->setEditable(true);
    FindEdit->setInsertPolicy(QComboBox::NoInsert);
    FindEdit->setStyleSheet(QStringLiteral(
        "QComboBox { border: 1px solid #a0a0a0; padding: 0px 2px; background: palette(base);"
        " color: palette(text); }"
        "QComboBox::drop-down { width: 0px; border: none; }"));
    FindEdit->setGeometry(41, 2, 100, 21);
    FieldBtn = fieldButton(panel, 147);
    FieldBtn->setObjectName(QStringLiteral("FieldBtn"));
    auto *sortLabel = new QLabel(QStringLiteral("Sort by"), panel);
    sortLabel->move(253, 6);
    SortFieldBtn = fieldButton(panel, 294);
    SortFieldBtn->setObjectName(QStringLiteral("SortFieldBtn"));
    auto *groupLabel = new QLabel(QStringLiteral("Group by"), panel);
    groupLabel->move(400, 6);
    GroupFieldBtn = fieldButton(panel, 450);
    GroupFieldBtn->setObjectName(QStringLiteral("GroupFieldBtn"));

    FilterPopup = new QMenu(this);
    SortPopup = new QMenu(this);
    GroupPopup = new QMenu(this);
    return panel;
}

// Rows are drawn as cards once the metrics they are laid out with are known.
void TWhiskyMain::UseRowDrawing()
{
    m_pictures = std::make_unique<PictureCache>([this](qint32 id) {
        // While a search's statement is with the engine, a read would wait for it; the rows shown
        // go with its first row, and those that stay ask again.
        if (m_model->isOpening())
            throw db::DbError(QStringLiteral("The catalogue is busy with a search"));
        return db::LoadPicture(m_session, id);
    });
    m_delegate = new RowDelegate(m_metrics, m_pictures.get(), this);
    WhiskyTreeView->setItemDelegate(m_delegate);
    WhiskyTreeView->setRowMeasure(m_delegate->rowMeasure());
    ConnectHotArea();
}

void TWhiskyMain::CreationSequence(const QStringList &arguments)
{
    // Step 2: the choices of a first start until the settings say otherwise.
    m_choices = ViewChoices();
    FileName.clear();
    setSelWID(-1);
    // Until the settings are read (or when reading them fails) the defaults hold.
    m_credentials = DefaultCredentials();

    const bool settled = DrammeryApplication::Guarded([&] {
        CommandLineOptions options;
        ParseCommandLine(arguments, options);
        doPortable = options.doPortable;
        doPortableApps = options.doPortableApps;
        // Taken against the folder the program was started in, before the settings move it.
        FileName =
            options.FileName.isEmpty() ? QString() : db::AbsoluteCataloguePath(options.FileName);
        m_noDonate = options.noDonate;
        m_donateAction->setVisible(!m_noDonate);

        m_folders = DetermineDataFolders(QCoreApplication::applicationDirPath(), doPortable,
                                         doPortableApps);
        doU3 = m_folders.doU3;
        m_foldersReady = true;

        LoadSettingsIntoWindow();
    });

    // The drawing and the menus are made even after a failed step, so a catalogue opened later
    // with New or Open is shown as usual.
    const bool prepared = DrammeryApplication::Guarded([&] {
        m_metrics = InitLayoutMetrics();
        UseRowDrawing();
        setSelWID(-1);

        BuildFieldMenus();
        BuildWebMenu();
        UpdateFieldButtons();
    });

    // OpenCatalogue ends with the refill, the count and the status line; doing them again here
    // would only read the whole record list a second time.
    if (settled && prepared)
        DrammeryApplication::Guarded([&] { OpenCatalogue(FileName); });
}
