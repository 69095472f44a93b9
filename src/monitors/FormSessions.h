#pragma once
// "Session Monitor": the server's process list with kill and auto-refresh, five charts of
// status counters, and the server's variables, status and plugins.
#include "monitors/MonitorSql.h"

#include <QElapsedTimer>
#include <QList>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineSeries;
class QPushButton;
class QSpinBox;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QTimer;
class TMyConnection;
class TframeecSQL;
class TframecxList;

class TfrmSessions : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSessions(TMyConnection* session, QWidget* parent = nullptr);
    ~TfrmSessions() override;

    /// Reads the process list again (keeping the focused process) and, with "Refresh graphic"
    /// checked, adds a point to every chart series.
    void Refresh();
    /// Kills the focused process ("&Kill"), then refreshes.
    void Kill();
    /// The series of a chart (by its object name), in order.
    QList<QLineSeries*> Series(const QString& chart) const;
    /// The process list's model (one row per process, columns as the server gives them).
    QStandardItemModel* ProcessModel() const { return m_processes; }

    QWidget* fradata = nullptr;
    QTableView* cxdbgrData = nullptr;
    TframeecSQL* fraSQL = nullptr;
    QTabWidget* pacoStatistic = nullptr;
    QWidget* cxtbinstalledPlug = nullptr;
    TframecxList* fraVars = nullptr;
    TframecxList* fraServer = nullptr;
    TframecxList* fraPlugins = nullptr;
    QSpinBox* updoInterval = nullptr;
    QCheckBox* chkResfreshGraphic = nullptr;
    QPushButton* butRefresh = nullptr;
    QPushButton* buKill = nullptr;
    QTimer* tmrRefresh = nullptr;

private:
    void OpenProcessList(bool reportPlainly);
    void FillList(TframecxList* list, const QString& sql);
    void FeedCharts();
    void ShowCurrentStatement();
    TMyConnection* m_session;
    QStandardItemModel* m_processes = nullptr;
    QList<QList<QLineSeries*>> m_series;
    TCounterRates m_rates;
    QElapsedTimer m_clock;
    int m_points = 0;
};
