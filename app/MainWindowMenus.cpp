// The command table: menus, actions and their shortcuts, and the menus of the filter panel.
#include "MainWindow.h"

#include "AppInfo.h"
#include "Icons.h"
#include "ReportCommands.h"

#include <FilterControls.h>

#include <QActionGroup>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QUrl>

namespace {

// Commands whose work lives elsewhere start disabled and are switched on where they are wired.
QAction *command(QMenu *menu, const QString &caption, const QKeySequence &shortcut = {},
                 bool enabled = false)
{
    // Only the caption, the shortcut and the enabled state are set here. Icons, checkability and
    // connections are added by the caller.
    QAction *a = menu->addAction(caption);
    a->setShortcut(shortcut);
    a->setEnabled(enabled);
    return a;
}

// One exclusive group per call, so at most one item of each block is checked. Each item's tag is
// stored as its data, and the item tagged 0 starts checked. Readers must go by the tag, not the
// position: in {"Owned", 2}, {"Not owned", 1} the second item carries tag 2.
QActionGroup *radioGroup(QMenu *menu, const std::vector<std::pair<const char *, int>> &items)
{
    auto *group = new QActionGroup(menu);
    group->setExclusive(true);
    for (const auto &[caption, tag] : items) {
        QAction *a = menu->addAction(QLatin1String(caption));
        a->setCheckable(true);
        a->setData(tag);
        a->setChecked(tag == 0);
        group->addAction(a);
    }
    return group;
}

void openAddress(const QString &address) { QDesktopServices::openUrl(QUrl(address)); }

} // namespace

void TWhiskyMain::CreateMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    // New, Open, Exit, Statistics and the help items start enabled because their handlers are
    // connected at the end of this method. The rest wait for ConnectCommands.
    NewDBAct = command(file, QStringLiteral("&New"), {}, true);
    OpenDBAct = command(file, QStringLiteral("&Open"), {}, true);
    OpenDBAct->setIcon(icons::Open());
    // The server items are added straight after Open, so they sit in the same block of the File
    // menu.
    CreateServerMenuItems(file);
    file->addSeparator();
    CSVImportAct = command(file, QStringLiteral("Import from CSV file"));
    CSVExportAct = command(file, QStringLiteral("&Export to CSV file"));
    file->addSeparator();
    XMLImportAct = command(file, QStringLiteral("Import from XML file"));
    XMLExportAct = command(file, QStringLiteral("Export to &XML file"));
    // Off, the file stays in the format other programs read.
    XMLBottlesAct = command(file, QStringLiteral("Include bottle state"));
    // XMLBottlesAct is only a check mark with no handler of its own; the XML export reads it when
    // it runs.
    XMLBottlesAct->setCheckable(true);
    file->addSeparator();
    // The report commands add their own items at this point of the File menu.
    m_reports = new ReportCommands(*this);
    m_reports->addTo(file);
    file->addSeparator();
    // The backup items are created here, after CreateServerMenuItems has already called
    // UpdateServerActions; that is why UpdateServerActions checks that BackupAct and CheckAct
    // exist.
    CreateBackupMenu(file);
    file->addSeparator();
    OptsAct = command(file, QStringLiteral("&Options"));
    file->addSeparator();
    ExitAct = command(file, QStringLiteral("&Exit"), {}, true);

    QMenu *filters = menuBar()->addMenu(QStringLiteral("F&ilters"));
    // Owned and Tasted tag the positive choice 2 and the negative 1, while Bookmarked tags them
    // the other way round. The tag, not the caption order, is what the filter carries.
    OwnedGroup = radioGroup(filters, {{"All", 0}, {"Owned", 2}, {"Not owned", 1}});
    filters->addSeparator();
    TastedGroup = radioGroup(filters, {{"All", 0}, {"Tasted", 2}, {"Not tasted", 1}});
    filters->addSeparator();
    BookmarkedGroup = radioGroup(filters, {{"All", 0}, {"Bookmarked", 1}, {"Not bookmarked", 2}});
    filters->addSeparator();
    // The drink-soon filter offers only two choices: all records, or tag 1.
    DrinkSoonGroup = radioGroup(filters, {{"All", 0}, {"Drink soon", 1}});

    QMenu *whisky = menuBar()->addMenu(QStringLiteral("&Whisky"));
    AddAct = command(whisky, QStringLiteral("&Add"), QKeySequence(Qt::CTRL | Qt::Key_A));
    AddAct->setIcon(icons::Add());
    EditAct = command(whisky, QStringLiteral("&Edit"), QKeySequence(Qt::CTRL | Qt::Key_E));
    EditAct->setIcon(icons::Edit());
    DeleteAct = command(whisky, QStringLiteral("&Delete"), QKeySequence(Qt::CTRL | Qt::Key_D));
    DeleteAct->setIcon(icons::Delete());
    whisky->addSeparator();
    TasteDateAct = command(whisky, QStringLiteral("Change date tasted"));
    WishAct = command(whisky, QStringLiteral("&Wish"), QKeySequence(Qt::Key_F3));
    // WishAct is checkable, and UpdateWishCheck sets its mark from the focused record whenever the
    // current row changes.
    WishAct->setCheckable(true);
    whisky->addSeparator();
    OpenBottleAct = command(whisky, QStringLiteral("Open a bottle"),
                            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    PourAct =
        command(whisky, QStringLiteral("Pour"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    FinishBottleAct = command(whisky, QStringLiteral("Finish bottle"),
                              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    whisky->addSeparator();
    WebAct = command(whisky, QStringLiteral("&Web Search"), QKeySequence(Qt::CTRL | Qt::Key_W));
    WebAct->setIcon(icons::Web());
    whisky->addSeparator();
    StatsAct = command(whisky, QStringLiteral("&Statistics\u2026"),
                       QKeySequence(Qt::CTRL | Qt::Key_T), true);

    QMenu *bookmarks = menuBar()->addMenu(QStringLiteral("&Bookmarks"));
    BookAct =
        command(bookmarks, QStringLiteral("Set/Remove Bookmark"), QKeySequence(Qt::Key_Insert));
    bookmarks->addSeparator();
    NextBookAct = command(bookmarks, QStringLiteral("Next bookmark"), QKeySequence(Qt::Key_F2));
    PrevBookAct = command(bookmarks, QStringLiteral("Previous bookmark"),
                          QKeySequence(Qt::CTRL | Qt::Key_F2));
    bookmarks->addSeparator();
    ClearBookAct = command(bookmarks, QStringLiteral("Clear all bookmarks"));

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    AboutAct = command(help, QStringLiteral("&About"), {}, true);
    HomePageAct = command(help, QStringLiteral("Visit Home Page"), {}, true);
    AndroidAct = command(help, QStringLiteral("Drammery for Android"), {}, true);
    help->addSeparator();
    DonateAct = command(help, QStringLiteral("Make a donation"), {}, true);

    // WebMenu is created empty here. The toolbar attaches it to WebSearchBtn, and BuildWebMenu
    // fills it once the settings are known.
    WebMenu = new QMenu(this);

    connect(NewDBAct, &QAction::triggered, this, &TWhiskyMain::NewDBActExecute);
    connect(OpenDBAct, &QAction::triggered, this, &TWhiskyMain::OpenDBActExecute);
    // Exit goes through QWidget::close, so it takes the same path as closing the window's frame.
    connect(ExitAct, &QAction::triggered, this, &QWidget::close);
    connect(AboutAct, &QAction::triggered, this, &TWhiskyMain::AboutActExecute);
    connect(StatsAct, &QAction::triggered, this, &TWhiskyMain::StatsActExecute);
    connect(HomePageAct, &QAction::triggered, this, [] { openAddress(appinfo::HomePage); });
    connect(AndroidAct, &QAction::triggered, this, [] { openAddress(appinfo::HomePage); });
    connect(DonateAct, &QAction::triggered, this, [] { openAddress(appinfo::DonationPage); });
}

// Both methods only forward to the filter controls, so they must not be called before CreateLayout
// has created m_controls.
void TWhiskyMain::BuildFieldMenus() { m_controls->BuildFieldMenus(); }

void TWhiskyMain::UpdateFieldButtons() { m_controls->UpdateFieldButtons(); }
