#include "MainWindow.h"

#include <FilterControls.h>
#include <StatsWindow.h>

#include <QComboBox>

void TWhiskyMain::StatsActExecute()
{
    if (!m_stats) {
        m_stats = new TStatsWindow(m_session.CatalogueDb, *m_model, this);
        m_stats->resize(1000, 640);
        connect(m_stats, &TStatsWindow::searchRequested, this, &TWhiskyMain::SearchFor);
    }
    m_stats->show();
    m_stats->raise();
    m_stats->activateWindow();
    m_stats->refresh();
}

void TWhiskyMain::SearchFor(int field, const QString &text)
{
    m_choices.SearchField = field;
    BuildFieldMenus(); // the field menu checks the new field
    UpdateFieldButtons();
    FindEdit->setEditText(text);
    // The edit started the search delay; this search is meant, so it runs now.
    m_controls->SearchTimer.stop();
    RefreshCatalogue();
    UpdateStatusLine();
}
