#pragma once
// Pieces the status windows share: a grid model filled from rows read as texts, and the bar
// chart of sizes with a colour for each bar.
#include <QChartView>
#include <QList>
#include <QPair>
#include <QString>

class QStandardItemModel;
struct TTextRows;

/// Replaces the model's columns and rows by those read.
void FillTextModel(QStandardItemModel* model, const TTextRows& rows);

/// A bar chart of sizes in kilobytes: one bar per name, each in a colour of its own.
class TSizeChart : public QChartView {
    Q_OBJECT
public:
    TSizeChart(const QString& title, QWidget* parent = nullptr);
    /// Adds one bar.
    void AddBar(const QString& label, qint64 value);
    /// Replaces every bar.
    void SetBars(const QList<QPair<QString, qint64>>& bars);
    void ClearBars();
    /// The bars shown, in order.
    const QList<QPair<QString, qint64>>& Bars() const { return m_bars; }

private:
    void rebuild();
    QList<QPair<QString, qint64>> m_bars;
};
