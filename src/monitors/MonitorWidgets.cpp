#include "monitors/MonitorWidgets.h"

#include "monitors/StatusReader.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QStackedBarSeries>
#include <QStandardItemModel>
#include <QValueAxis>

void FillTextModel(QStandardItemModel* model, const TTextRows& rows)
{
    model->clear();
    model->setColumnCount(rows.header.size());
    model->setHorizontalHeaderLabels(rows.header);
    for (const QStringList& row : rows.rows) {
        QList<QStandardItem*> items;
        for (const QString& cell : row) {
            auto* item = new QStandardItem(cell);
            item->setEditable(false);
            items.append(item);
        }
        model->appendRow(items);
    }
}

namespace {

QChart* titledChart(const QString& title)
{
    auto* chart = new QChart();
    chart->setTitle(title);
    chart->legend()->hide();
    return chart;
}

} // namespace

// The view takes the chart from its first breath: a view made without one makes a chart of its
// own, which setChart() would give up without freeing.
TSizeChart::TSizeChart(const QString& title, QWidget* parent) : QChartView(titledChart(title), parent)
{
    setRenderHint(QPainter::Antialiasing);
}

void TSizeChart::AddBar(const QString& label, qint64 value)
{
    m_bars.append({label, value});
    rebuild();
}

void TSizeChart::SetBars(const QList<QPair<QString, qint64>>& bars)
{
    m_bars = bars;
    rebuild();
}

void TSizeChart::ClearBars()
{
    m_bars.clear();
    rebuild();
}

void TSizeChart::rebuild()
{
    QChart* c = chart();
    c->removeAllSeries();
    for (QAbstractAxis* axis : c->axes()) {
        c->removeAxis(axis);   // gives the axis back to us
        delete axis;
    }
    if (m_bars.isEmpty())
        return;
    // One set per bar, holding a value only at its own category: each bar gets its own colour.
    // Past a few dozen bars (where colours no longer tell bars apart) one set holds them all.
    constexpr int colouredBars = 60;
    auto* series = new QStackedBarSeries();
    QStringList labels;
    qint64 top = 0;
    for (const auto& bar : m_bars) {
        labels.append(bar.first);
        top = qMax(top, bar.second);
    }
    if (m_bars.size() > colouredBars) {
        auto* set = new QBarSet(QString());
        for (const auto& bar : m_bars)
            *set << double(bar.second);
        series->append(set);
    } else {
        for (int i = 0; i < m_bars.size(); ++i) {
            auto* set = new QBarSet(m_bars[i].first);
            for (int j = 0; j < m_bars.size(); ++j)
                *set << (i == j ? double(m_bars[i].second) : 0.0);
            series->append(set);
        }
    }
    c->addSeries(series);
    auto* x = new QBarCategoryAxis();
    x->append(labels);
    x->setLabelsAngle(-60);
    c->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto* y = new QValueAxis();
    y->setRange(0, top > 0 ? double(top) * 1.1 : 1.0);
    y->setLabelFormat(QStringLiteral("%.0f"));
    y->applyNiceNumbers();
    c->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
}
