#pragma once
// "Table status from " + database: the tables of a database with their sizes, a size chart
// and the totals in the status bar. Read on a connection of its own, off the window's thread.
#include <QLabel>
#include <QList>
#include <QWidget>

class QStatusBar;
class TBackgroundRun;
class TMyConnection;
class TSizeChart;
class TframecxList;

class TformTableStatus : public QWidget {
    Q_OBJECT
public:
    explicit TformTableStatus(TMyConnection* session, QWidget* parent = nullptr);
    ~TformTableStatus() override;

    QString DDbname() const { return FDbname; }
    /// Stores the database (empty: the session's current one), appends it to the caption and
    /// loads the window.
    void setDDbname(const QString& name);
    /// True while the tables are being read.
    bool Loading() const;

    TSizeChart* chTableStatus = nullptr;
    TframecxList* fracxList = nullptr;
    QStatusBar* stbaSQL = nullptr;
    /// The five status panels.
    QList<QLabel*> Panels;

signals:
    /// The load ended (rows shown, panels set).
    void Loaded();

private:
    void Load();
    TMyConnection* m_session;
    QString FDbname;
    TBackgroundRun* m_run = nullptr;
};
