#include "StatsWindow.h"

#include "StatsText.h"

#include <CatalogueField.h>
#include <CatalogueModel.h>
#include <Connection.h>
#include <DbError.h>
#include <Query.h>

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSvgGenerator>
#include <QTimer>
#include <QValueAxis>
#include <QVBoxLayout>

namespace {

constexpr QRgb BarColor = 0xB5651D; // amber, the colour of the cards' accents

// A tick step of 1, 2 or 5 times a power of ten that gives about five ticks.
qint64 tickStep(qint64 largest)
{
    qint64 step = 1;
    while (true) {
        for (qint64 m : {1, 2, 5})
            if (largest / (step * m) <= 5)
                return step * m;
        step *= 10;
    }
}

// Category labels under the bars turn upright when the widest does not fit beside the others, so
// a long histogram shows every band whole instead of cut short; counts that would run into each
// other above narrow bars are left to the axis and the table.
void fitLabels(const QChart *chart, QBarCategoryAxis *axis, QAbstractBarSeries *series,
               qint64 largest)
{
    const QFontMetrics metrics(axis->labelsFont());
    int widest = 0;
    for (const QString &label : axis->categories())
        widest = std::max(widest, metrics.horizontalAdvance(label));
    const qreal room = chart->plotArea().width() / qreal(std::max(1, int(axis->count())));
    // The axis cuts a label short well before it touches the next one.
    const int angle = widest + 2 * metrics.averageCharWidth() > room ? -90 : 0;
    if (axis->labelsAngle() != angle) {
        // Upright, the axis would still cut them to the height it first planned for.
        axis->setTruncateLabels(angle == 0);
        axis->setLabelsAngle(angle);
    }
    const bool counts = QFontMetrics(series->barSets().value(0)->labelFont())
                                .horizontalAdvance(QLocale().toString(largest)) +
                            2 <=
                        room;
    if (series->isLabelsVisible() != counts)
        series->setLabelsVisible(counts);
}

// Counts `chart` on an attachment of its own, in the thread that calls it, while the window's
// attachment reads the figures.
db::CatalogueStats countAside(const QString &database, const db::Credentials &credentials,
                              const db::StatsScope &scope, int chart)
{
    db::Connection aside;
    aside.setDatabaseName(database);
    aside.setCredentials(credentials);
    db::Transaction read(aside);
    read.start();
    db::CatalogueStats stats;
    ReadStatsChart(read, scope, chart, stats);
    read.commit();
    return stats;
}

} // namespace

TStatsWindow::TStatsWindow(db::Connection &connection, CatalogueModel &model, QWidget *parent)
    : QWidget(parent, Qt::Window), m_read(connection), m_model(model),
      m_counted(StatsCharts().size(), false), m_refreshTimer(new QTimer(this)),
      m_caption(new QLabel(this)), m_chartChoice(new QComboBox(this)), m_view(new QChartView(this))
{
    setWindowTitle(QStringLiteral("Statistics"));
    setAttribute(Qt::WA_DeleteOnClose, false);

    QFont captionFont = m_caption->font();
    captionFont.setPointSizeF(captionFont.pointSizeF() * 1.3);
    captionFont.setBold(true);
    m_caption->setFont(captionFont);
    m_caption->setWordWrap(true);

    auto *figuresBox = new QGroupBox(QStringLiteral("Figures"), this);
    m_figures = new QFormLayout;
    m_figures->setLabelAlignment(Qt::AlignLeft);
    auto *copyFiguresButton = new QPushButton(QStringLiteral("Copy Figures"), this);
    auto *figuresColumn = new QVBoxLayout(figuresBox);
    figuresColumn->addLayout(m_figures);
    figuresColumn->addStretch();
    figuresColumn->addWidget(copyFiguresButton, 0, Qt::AlignLeft);

    for (const StatsChartInfo &info : StatsCharts())
        m_chartChoice->addItem(QLatin1String(info.title));
    m_chartChoice->setMaxVisibleItems(int(StatsCharts().size()));
    auto *chartLabel = new QLabel(QStringLiteral("&Chart:"), this);
    chartLabel->setBuddy(m_chartChoice);
    auto *chooser = new QHBoxLayout;
    chooser->addWidget(chartLabel);
    chooser->addWidget(m_chartChoice);
    chooser->addStretch();

    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setMinimumSize(520, 380);

    auto *copyChartButton = new QPushButton(QStringLiteral("Copy Chart"), this);
    auto *saveChartButton = new QPushButton(QStringLiteral("Save Chart..."), this);
    auto *copyTableButton = new QPushButton(QStringLiteral("Copy Table"), this);
    auto *closeButton = new QPushButton(QStringLiteral("Close"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(copyChartButton);
    buttons->addWidget(saveChartButton);
    buttons->addWidget(copyTableButton);
    buttons->addStretch();
    buttons->addWidget(closeButton);

    auto *chartColumn = new QVBoxLayout;
    chartColumn->addLayout(chooser);
    chartColumn->addWidget(m_view, 1);
    chartColumn->addLayout(buttons);

    auto *body = new QHBoxLayout;
    body->addWidget(figuresBox);
    body->addLayout(chartColumn, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_caption);
    layout->addLayout(body, 1);

    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setInterval(0);
    connect(m_refreshTimer, &QTimer::timeout, this, &TStatsWindow::refresh);
    // A refill resets the model once, before its first rows; the choices are those it used.
    connect(&m_model, &QAbstractItemModel::modelReset, this, &TStatsWindow::scheduleRefresh);
    connect(m_chartChoice, &QComboBox::currentIndexChanged, this, &TStatsWindow::showChart);
    connect(copyFiguresButton, &QPushButton::clicked, this, &TStatsWindow::copyFigures);
    connect(copyChartButton, &QPushButton::clicked, this, &TStatsWindow::copyChart);
    connect(saveChartButton, &QPushButton::clicked, this, &TStatsWindow::saveChartAs);
    connect(copyTableButton, &QPushButton::clicked, this, &TStatsWindow::copyTable);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
}

TStatsWindow::~TStatsWindow()
{
    discardCounting();
    m_read.rollbackQuietly();
}

void TStatsWindow::scheduleRefresh()
{
    if (isVisible())
        m_refreshTimer->start();
}

void TStatsWindow::refresh()
{
    m_refreshTimer->stop();
    discardCounting();
    m_choices = m_model.viewChoices();
    m_stats = {};
    m_counted.assign(StatsCharts().size(), false);
    const db::StatsScope scope = StatsScopeOf(m_choices);
    if (chart() >= 0)
        startCounting(chart(), scope);
    read([&] { m_stats.figures = db::ReadStatsFigures(m_read, scope); });
    showFigures();
    drawChart();
}

// Both snapshots see the same commits: this program commits only in this thread, which is busy
// here until both have started. A commit by another client of a server in between is announced
// by the change event, and the refill it brings refreshes the window again.
void TStatsWindow::startCounting(int chart, const db::StatsScope &scope)
{
    const db::Connection &connection = m_read.connection();
    m_pendingChart = chart;
    const quint64 counting = ++m_countings;
    m_pending = std::async(std::launch::async, [this, database = connection.databaseName(),
                                                credentials = connection.credentials(), scope,
                                                chart, counting] {
        // Said however the counting ends; a window that is gone by then gets no notice.
        const auto notice = qScopeGuard([this, counting] {
            QMetaObject::invokeMethod(
                this,
                [this, counting] {
                    if (counting == m_countings)
                        settle();
                },
                Qt::QueuedConnection);
        });
        return Counted{chart, countAside(database, credentials, scope, chart)};
    });
}

void TStatsWindow::discardCounting() noexcept
{
    ++m_countings;
    if (m_pending.valid())
        m_pending.wait();
    m_pending = {};
}

void TStatsWindow::settle()
{
    if (!m_pending.valid())
        return;
    std::future<Counted> pending = std::move(m_pending);
    const int counted = m_pendingChart;
    try {
        Counted result = pending.get();
        const StatsChartInfo &info = StatsCharts().at(std::size_t(counted));
        if (info.kind)
            m_stats.perValue[std::size_t(*info.kind)] =
                std::move(result.stats.perValue[std::size_t(*info.kind)]);
        else
            m_stats.histograms[std::size_t(info.histogram)] =
                std::move(result.stats.histograms[std::size_t(info.histogram)]);
        m_counted[std::size_t(counted)] = true;
    } catch (const std::exception &) {
        // A server that refuses a second attachment, for one: count on the window's own, which
        // reports what fails there too.
        read([this, counted] { countChart(counted); });
    }
    if (counted == chart())
        drawChart();
}

// A fresh transaction each time: it sees what the refill has just committed. A chart counted
// after the refresh does not share the figures' snapshot, so as not to hold a snapshot open for as
// long as the window is; every change this program commits is followed by a refill, which counts
// afresh.
void TStatsWindow::read(const std::function<void()> &step)
{
    try {
        m_read.rollbackQuietly();
        m_read.start();
        step();
        m_read.commit();
    } catch (...) {
        discardCounting();
        m_read.rollbackQuietly();
        m_stats = {};
        m_counted.assign(StatsCharts().size(), false);
        showFigures();
        drawChart();
        throw;
    }
}

void TStatsWindow::countChart(int chart)
{
    // Nothing to count where the figures found no record.
    if (m_stats.figures.records > 0)
        ReadStatsChart(m_read, StatsScopeOf(m_choices), chart, m_stats);
    m_counted[std::size_t(chart)] = true;
}

QString TStatsWindow::caption() const { return m_caption->text(); }

int TStatsWindow::chart() const { return m_chartChoice->currentIndex(); }

void TStatsWindow::setChart(int chart)
{
    if (chart == this->chart())
        showChart();
    else
        m_chartChoice->setCurrentIndex(chart);
}

void TStatsWindow::showFigures()
{
    m_caption->setText(StatsCaption(m_choices, m_stats.figures.records));
    while (m_figures->rowCount() > 0)
        m_figures->removeRow(0);
    for (const StatsFigureRow &row : StatsFigureRows(m_stats.figures)) {
        auto *value = new QLabel(row.note.isEmpty()
                                     ? row.text
                                     : QStringLiteral("%1  <span style=\"color:gray\">%2</span>")
                                           .arg(row.text.toHtmlEscaped(), row.note.toHtmlEscaped()),
                                 this);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_figures->addRow(row.label + QLatin1Char(':'), value);
    }
}

void TStatsWindow::showChart()
{
    settle();
    const int index = chart();
    if (index >= 0 && !m_counted.at(std::size_t(index)))
        read([this, index] { countChart(index); });
    drawChart();
}

void TStatsWindow::drawChart()
{
    const int index = chart();
    if (index < 0)
        return;
    const StatsChartInfo &info = StatsCharts().at(std::size_t(index));
    const std::vector<StatsChartRow> rows = StatsChartRows(m_stats, index);

    auto *chart = new QChart;
    chart->setTitle(QLatin1String(info.title));
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    // Counts read as the figures beside them do: "5,349", not "5349".
    chart->setLocalizeNumbers(true);
    chart->setLocale(QLocale());
    auto *set = new QBarSet(QStringLiteral("Records"));
    set->setColor(QColor(BarColor));
    set->setBorderColor(QColor(BarColor).darker(130));
    QStringList labels;
    qint64 largest = 0;
    // A horizontal chart lists its first category at the bottom; values read top down.
    const bool horizontal = info.kind.has_value();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const StatsChartRow &row = horizontal ? rows[rows.size() - 1 - i] : rows[i];
        *set << double(row.count);
        labels << row.label;
        largest = std::max(largest, row.count);
    }
    QAbstractBarSeries *series = horizontal
                                     ? static_cast<QAbstractBarSeries *>(new QHorizontalBarSeries)
                                     : static_cast<QAbstractBarSeries *>(new QBarSeries);
    series->append(set);
    series->setBarWidth(0.75);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsFormat(QStringLiteral("@value"));
    set->setLabelColor(Qt::black);
    chart->addSeries(series);

    auto *categories = new QBarCategoryAxis;
    categories->append(labels.isEmpty() ? QStringList{QString()} : labels);
    auto *counts = new QValueAxis;
    // Room beyond the longest bar for its label; whole numbers only.
    const qint64 step = tickStep(largest);
    counts->setRange(0, double((largest + largest / 8) / step + 1) * double(step));
    counts->setLabelFormat(QStringLiteral("%.0f"));
    counts->setTickType(QValueAxis::TicksDynamic);
    counts->setTickAnchor(0);
    counts->setTickInterval(double(step));
    counts->setTitleText(QStringLiteral("Records"));
    if (horizontal) {
        chart->addAxis(categories, Qt::AlignLeft);
        chart->addAxis(counts, Qt::AlignBottom);
    } else {
        categories->setTitleText(QLatin1String(info.labelHeading));
        chart->addAxis(categories, Qt::AlignBottom);
        chart->addAxis(counts, Qt::AlignLeft);
        connect(chart, &QChart::plotAreaChanged, categories,
                [=] { fitLabels(chart, categories, series, largest); });
    }
    series->attachAxis(categories);
    series->attachAxis(counts);
    if (horizontal) {
        const int count = int(rows.size());
        connect(set, &QBarSet::clicked, this, [this, count](int i) { barClicked(count - 1 - i); });
        set->setSelectedColor(QColor(BarColor).lighter(130));
    }

    QChart *old = m_view->chart();
    m_view->setChart(chart);
    delete old;
    m_view->setCursor(horizontal ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TStatsWindow::barClicked(int index)
{
    const StatsChartInfo &info = StatsCharts().at(std::size_t(chart()));
    const std::vector<StatsChartRow> rows = StatsChartRows(m_stats, chart());
    if (!info.kind || index < 0 || index >= int(rows.size()) || !rows[std::size_t(index)].value)
        return;
    emit searchRequested(FirstLookupField + int(*info.kind), *rows[std::size_t(index)].value);
}

QImage TStatsWindow::chartImage() const { return m_view->grab().toImage(); }

void TStatsWindow::copyChart()
{
    settle();
    QApplication::clipboard()->setImage(chartImage());
}

bool TStatsWindow::saveChart(const QString &path)
{
    settle();
    if (!path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive))
        return chartImage().save(path, "PNG");
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(m_view->size());
    svg.setViewBox(QRect(QPoint(0, 0), m_view->size()));
    svg.setTitle(m_view->chart()->title());
    QPainter painter;
    if (!painter.begin(&svg))
        return false;
    m_view->render(&painter);
    return painter.end();
}

void TStatsWindow::saveChartAs()
{
    const QString title = QLatin1String(StatsCharts().at(std::size_t(chart())).title);
    QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save Chart"), title + QStringLiteral(".png"),
        QStringLiteral("PNG picture (*.png);;SVG drawing (*.svg)"));
    if (path.isEmpty())
        return;
    if (!saveChart(path))
        QMessageBox::warning(this, QStringLiteral("Save Chart"),
                             QStringLiteral("Could not write %1.").arg(path));
}

void TStatsWindow::copyFigures() const
{
    QApplication::clipboard()->setText(StatsFiguresTsv(m_stats.figures));
}

void TStatsWindow::copyTable()
{
    settle();
    QApplication::clipboard()->setText(StatsChartTsv(m_stats, chart()));
}
