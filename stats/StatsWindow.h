#pragma once

#include <CatalogueStats.h>
#include <Transaction.h>
#include <ViewChoices.h>

#include <QWidget>

#include <functional>
#include <future>
#include <vector>

class QChart;
class QChartView;
class QComboBox;
class QFormLayout;
class QLabel;
class QTimer;
class CatalogueModel;

// Statistics of what the main window shows: figures and one chart at a time. It follows every
// refill of the catalogue model while it is open. Its statements run in a read transaction of its
// own, which it ends after each refresh, so it never reads inside the pending edits. A refresh
// reads the figures and shows them; the chart shown is counted meanwhile on a second attachment
// in a worker thread, and drawn when its counts arrive. Another chart is counted when it is first
// shown, and kept until the next refresh.
class TStatsWindow final : public QWidget {
    Q_OBJECT
public:
    TStatsWindow(db::Connection &connection, CatalogueModel &model, QWidget *parent = nullptr);
    ~TStatsWindow() override;

    // Reads the figures of the model's current choices now, and starts counting the chart shown.
    // Throws db::DbError.
    void refresh();
    // Waits for the shown chart's counts when they are still on their way, and draws them.
    // Throws db::DbError.
    void settle();
    bool isCounting() const { return m_pending.valid(); }

    // The figures and the charts counted since the last refresh (settled first); the others are
    // empty.
    const db::CatalogueStats &stats()
    {
        settle();
        return m_stats;
    }
    bool isCounted(int chart) const { return m_counted.at(std::size_t(chart)); }
    const ViewChoices &choices() const { return m_choices; }
    QString caption() const;
    int chart() const;
    // Shows `chart`, counted (settled first).
    void setChart(int chart);
    QChartView *chartView() const { return m_view; }

    // The chart as a picture, as the clipboard and the PNG file get it.
    QImage chartImage() const;
    void copyChart();
    bool saveChart(const QString &path); // .svg writes SVG, anything else PNG
    void copyFigures() const;
    void copyTable();

signals:
    // A bar of a per-value chart was clicked: search `field` for `value`.
    void searchRequested(int field, const QString &value);

private:
    void scheduleRefresh();
    struct Counted {
        int chart = -1;
        db::CatalogueStats stats;
    };
    void startCounting(int chart, const db::StatsScope &scope);
    void discardCounting() noexcept;
    void read(const std::function<void()> &step);
    void countChart(int chart);
    void showChart();
    void drawChart();
    void showFigures();
    void barClicked(int index);
    void saveChartAs();

    db::Transaction m_read;
    CatalogueModel &m_model;
    ViewChoices m_choices;
    db::CatalogueStats m_stats;
    std::vector<bool> m_counted;
    std::future<Counted> m_pending;
    int m_pendingChart = -1;
    quint64 m_countings = 0; // tells a finished counting's notice from an earlier one's
    QTimer *m_refreshTimer;
    QLabel *m_caption;
    QFormLayout *m_figures;
    QComboBox *m_chartChoice;
    QChartView *m_view;
};
