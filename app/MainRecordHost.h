/*
 * Adapts the main window to the edit::RecordHost interface of the record commands: each override
 * forwards to the window, its tree view or its catalogue model.
 */
#pragma once

#include <RecordHost.h>

class TWhiskyMain;

// The main window as the record commands see it.
class MainRecordHost final : public edit::RecordHost {
public:
    explicit MainRecordHost(TWhiskyMain &window) : m_window(window) {}

    db::CatalogueSession &session() override;
    QWidget *dialogParent() override;
    const CatalogueNodeData *focusedNode() override;
    std::vector<const CatalogueNodeData *> selectedNodes() override;
    void changeRecord(qint32 wid, const std::function<void(CatalogueNodeData &)> &change) override;
    void removeRecord(qint32 wid) override;
    QStringList webNames() override;
    void doWebSearch(const QString &name, const QString &distillery, int n) override;
    void setWishChecked(bool checked) override;
    void setSelWID(qint32 wid) override;
    void addToCounts(int total, int visible) override;
    void refreshCatalogue() override;
    void showChangedRecord(qint32 wid) override;
    void updateStatusLine() override;

private:
    // Held by reference, so this host must not outlive the window; the window owns it through a
    // unique_ptr.
    TWhiskyMain &m_window;
};
