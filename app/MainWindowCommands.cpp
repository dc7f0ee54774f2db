// The commands of the other parts, wired to the command table.
#include "MainWindow.h"

#include "Application.h"
#include "MainRecordHost.h"
#include "ShellTexts.h"

#include <Bookmarks.h>
#include <CatalogueModel.h>
#include <CsvCommands.h>
#include <ImportTally.h>
#include <HotArea.h>
#include <OptionsCommand.h>
#include <PictureCache.h>
#include <PicturePopup.h>
#include <QuickEdits.h>
#include <RecordCommands.h>
#include <RowDelegate.h>
#include <TreeCommands.h>
#include <WebMenu.h>
#include <WebSearch.h>
#include <WhiskyTree.h>
#include <XmlCommands.h>

#include <QAction>
#include <QCoreApplication>
#include <QMessageBox>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QToolButton>

void TWhiskyMain::ConnectCommands()
{
    m_host = std::make_unique<MainRecordHost>(*this);
    m_xmlExportDialog = std::make_unique<exchange::XmlExportDialog>();

    // The actions passed to this lambda are switched on because command() in the menus creates
    // most actions disabled. An action left out of this list stays greyed out even though it is
    // connected below.
    auto enable = [](std::initializer_list<QAction *> actions) {
        for (QAction *a : actions)
            a->setEnabled(true);
    };
    enable({AddAct, EditAct, DeleteAct, TasteDateAct, WishAct, OpenBottleAct, PourAct,
            FinishBottleAct, WebAct, BookAct, NextBookAct, PrevBookAct, ClearBookAct, OptsAct,
            CSVImportAct, CSVExportAct, XMLImportAct, XMLExportAct, XMLBottlesAct});

    connect(AddAct, &QAction::triggered, this, [this] { edit::AddActExecute(*m_host); });
    // The picture id is read before the edit runs, because afterwards the focused node may have
    // been refreshed or removed. A missing node or an id of 0 means there is no thumbnail to drop,
    // and nothing is dropped while no picture cache exists.
    connect(EditAct, &QAction::triggered, this, [this] {
        // An edit replaces or deletes the record's picture under the same id: drop its thumbnail.
        const CatalogueNodeData *node = m_host->focusedNode();
        const qint32 img = node ? node->img : 0;
        edit::EditActExecute(*m_host);
        if (img > 0 && m_pictures)
            m_pictures->invalidate(img);
    });
    connect(DeleteAct, &QAction::triggered, this, [this] { edit::DeleteActExecute(*m_host); });
    connect(TasteDateAct, &QAction::triggered, this,
            [this] { edit::TasteDateActExecute(*m_host); });
    connect(WishAct, &QAction::triggered, this, [this] { edit::WishActExecute(*m_host); });
    connect(OpenBottleAct, &QAction::triggered, this,
            [this] { edit::OpenBottleActExecute(*m_host); });
    // m_pourStep is read on each trigger, so a change to it applies to the next pour without
    // reconnecting.
    connect(PourAct, &QAction::triggered, this,
            [this] { edit::PourActExecute(*m_host, m_pourStep); });
    connect(FinishBottleAct, &QAction::triggered, this,
            [this] { edit::FinishBottleActExecute(*m_host); });
    // Each move of the current row re-evaluates the Wish check mark, keeping the checkable WishAct
    // in step with the focused record.
    connect(WhiskyTreeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { edit::UpdateWishCheck(*m_host); });

    // The tree commands are given callbacks that trigger DeleteAct and EditAct. Deletes and edits
    // started from the tree therefore run through the same handlers as the menu, including the
    // thumbnail drop above. Parented to this window, the object lives as long as the window does.
    auto *tree = new edit::TreeCommands(
        m_session, *WhiskyTreeView, [this] { DeleteAct->trigger(); },
        [this] { EditAct->trigger(); }, this);
    connect(BookAct, &QAction::triggered, tree, &edit::TreeCommands::BookActExecute);
    connect(NextBookAct, &QAction::triggered, tree, &edit::TreeCommands::NextBookActExecute);
    connect(PrevBookAct, &QAction::triggered, tree, &edit::TreeCommands::PrevBookActExecute);
    connect(ClearBookAct, &QAction::triggered, tree, &edit::TreeCommands::ClearBookActExecute);

    connect(WebAct, &QAction::triggered, this, &TWhiskyMain::WebActExecute);
    connect(OptsAct, &QAction::triggered, this, [this] {
        // The options command receives the web names and addresses and a callback to BuildWebMenu,
        // so an edited search list shows in the menu as soon as the options are applied.
        options::OptsActExecute(this, m_session, WebNames, WebURLs, [this] { BuildWebMenu(); });
    });

    connect(CSVExportAct, &QAction::triggered, this,
            [this] { exchange::ExporttoCSVfile1Click(this, m_session, currentChoices(), csv); });
    connect(CSVImportAct, &QAction::triggered, this, [this] {
        // Import returns an optional tally; when it returns none, the catalogue is not refilled
        // and no message is shown.
        if (const auto tally = exchange::CSVImportActExecute(this, m_session, csv))
            ShowImportedCatalogue(*tally);
    });
    connect(XMLExportAct, &QAction::triggered, this, [this] {
        // Bottle state goes into the XML only if XMLBottlesAct is checked at the moment of export.
        exchange::ExporttoXML1Click(this, m_session, currentChoices(), *m_xmlExportDialog,
                                    XMLBottlesAct->isChecked());
    });
    connect(XMLImportAct, &QAction::triggered, this, [this] {
        if (const auto tally = exchange::ImportfromXMLfile1Click(this, m_session, xmlFields))
            ShowImportedCatalogue(*tally);
    });
}

// The hot areas of the rows need the drawing's metrics, so they come with the row drawing.
void TWhiskyMain::ConnectHotArea()
{
    // The hooks let the hot area reach the status label, the status line and the picture popup
    // through callbacks. Both picture hooks do nothing while FullImgDlg is null.
    HotArea::Hooks hooks;
    hooks.showStatus = [this](const QString &text) { m_status->setText(text); };
    hooks.updateStatusLine = [this] { UpdateStatusLine(); };
    hooks.showPicture = [this](qint32 img, QPoint at) {
        if (FullImgDlg)
            ShowPicturePopup(*FullImgDlg, m_session, img, at);
    };
    hooks.hidePicture = [this] {
        if (FullImgDlg)
            FullImgDlg->hide();
    };
    m_hotArea = new HotArea(*WhiskyTreeView, m_metrics, hooks, this);
    connect(m_hotArea, &HotArea::hotAreaChanged, m_delegate, &RowDelegate::setHotArea);
}

void TWhiskyMain::BuildWebMenu()
{
    // The index of the menu's result becomes the current mode. Picking an entry sets the mode and
    // the tool tip, then runs the search at once. QStringList::value returns an empty string for
    // an index out of range.
    curWebMode = options::BuildWebSearchMenu(*WebMenu, WebNames, true, [this](int index) {
        curWebMode = index;
        WebSearchBtn->setToolTip(WebNames.value(index));
        WebActExecute();
    });
    // A negative mode means no search is chosen, and the button falls back to a generic tip.
    WebSearchBtn->setToolTip(curWebMode >= 0 ? WebNames.value(curWebMode)
                                             : QStringLiteral("Web Search"));
}

void TWhiskyMain::WebActExecute()
{
    std::vector<std::optional<options::WebSearchTarget>> targets;
    // There is one target per selected node, in selection order. A null node yields an empty slot
    // rather than being skipped, so the slots stay aligned with the selection.
    for (const CatalogueNodeData *node : m_host->selectedNodes()) {
        if (node)
            targets.push_back(options::WebSearchTarget{node->name, node->distillery});
        else
            targets.push_back(std::nullopt);
    }
    options::RunWebSearches(targets, WebURLs, curWebMode);
}

void TWhiskyMain::ShowChangedCatalogue()
{
    // The order matters: the refill comes first, then the count, and the status line last because
    // it shows the fresh count.
    RefreshCatalogue();
    CountRecords();
    UpdateStatusLine();
}

void TWhiskyMain::ShowImportedCatalogue(const exchange::ImportTally &tally)
{
    // The ids are copied into a set that the deferred lambda captures by value, so the selection
    // does not depend on the tally outliving this call.
    const QSet<qint32> ids(tally.ids.cbegin(), tally.ids.cend());
    // The first imported id becomes the selected WID before the refill; an empty tally leaves the
    // current selection id unchanged.
    if (!tally.ids.isEmpty())
        setSelWID(tally.ids.constFirst());
    ShowChangedCatalogue();
    // Once the refill has brought every row, all that arrived are selected together.
    if (m_model->isLoading()) {
        // A throwaway QObject serves as the connection's context. Deleting it after the first call
        // ends the connection, so the selection runs only once and does not repeat on later loads.
        auto *once = new QObject(this);
        connect(m_model, &CatalogueModel::loadFinished, once, [this, ids, once] {
            SelectRecords(ids);
            once->deleteLater();
        });
    } else {
        SelectRecords(ids);
    }
    // Over the counts for a while; the counts come back by themselves.
    statusBar()->showMessage(ImportedText(tally.records()), ImportMessageMs);
    // Told without stopping the user, who may already look at what arrived.
    auto *box = new QMessageBox(QMessageBox::Information, QCoreApplication::applicationName(),
                                exchange::ImportedMessage(tally), QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("ImportedBox"));
    // WA_DeleteOnClose frees the box when the user closes it. The non-modal show() returns at
    // once, so this method does not wait.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

// Only top-level rows and the children of expanded groups are searched, and group rows themselves
// are skipped. For example, with ids {3, 9}, record 3 inside an open group and record 9 inside a
// closed one, only record 3 is selected.
void TWhiskyMain::SelectRecords(const QSet<qint32> &ids)
{
    if (ids.isEmpty())
        return;
    QItemSelection selection;
    const auto take = [&](const QModelIndex &parent) {
        for (int row = 0; row < m_model->rowCount(parent); ++row) {
            const QModelIndex index = m_model->index(row, 0, parent);
            const CatalogueNodeData *node = m_model->nodeDataPtr(index);
            if (node && !node->isGroup() && ids.contains(node->wid))
                selection.select(index, index);
        }
    };
    take({});
    // In a grouped view, the records of the groups that are open.
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (const QModelIndex group = m_model->index(row, 0); WhiskyTreeView->isExpanded(group))
            take(group);
    // Select|Rows adds whole rows to the existing selection instead of replacing it.
    if (!selection.isEmpty())
        WhiskyTreeView->selectionModel()->select(selection, QItemSelectionModel::Select |
                                                                QItemSelectionModel::Rows);
}
