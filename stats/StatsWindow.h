#pragma once

#include <CatalogueStats.h>
#include <Transaction.h>
#include <ViewChoices.h>

#include <QWidget>

#include <functional>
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
// counts the figures and the chart shown; another chart is counted when it is first shown, and
// kept until the next refresh.
class TStatsWindow final : public QWidget {
    Q_OBJECT
public:
    TStatsWindow(db::Connection &connection, CatalogueModel &model, QWidget *parent = nullptr);
    ~TStatsWindow() override;

    // Reads the statistics of the model's current choices now. Throws db::DbError.
    void refresh();

    // The figures and the charts counted since the last refresh; the others are empty.
    const db::CatalogueStats &stats() const { return m_stats; }
    bool isCounted(int chart) const { return m_counted.at(std::size_t(chart)); }
    const ViewChoices &choices() const { return m_choices; }
    QString caption() const;
    int chart() const;
    void setChart(int chart);
    QChartView *chartView() const { return m_view; }

    // The chart as a picture, as the clipboard and the PNG file get it.
    QImage chartImage() const;
    void copyChart() const;
    bool saveChart(const QString &path) const; // .svg writes SVG, anything else PNG
    void copyFigures() const;
    void copyTable() const;

signals:
    // A bar of a per-value chart was clicked: search `field` for `value`.
    void searchRequested(int field, const QString &value);

private:
    void scheduleRefresh();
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
    QTimer *m_refreshTimer;
    QLabel *m_caption;
    QFormLayout *m_figures;
    QComboBox *m_chartChoice;
    QChartView *m_view;
};
