#pragma once
// "Parameter monitor": the server's variables, status, binary logs and the session's last
// errors in four grids, with refresh of the active page and print preview.
#include <QWidget>

class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class TMyConnection;

class TformParametersMonitor : public QWidget {
    Q_OBJECT
public:
    explicit TformParametersMonitor(TMyConnection* session, QWidget* parent = nullptr);

    /// The statement of a page (0 variables, 1 status, 2 logs, any other errors).
    QString PageStatement(int page) const;
    /// The grid of a page (same rule).
    QTableView* PageGrid(int page) const;
    /// Reads the active page again ("&Refresh").
    void RefreshActivePage();

    QTabWidget* cxpacoParameters = nullptr;
    QTableView* cxGridVariables = nullptr;
    QTableView* cxGridStatus = nullptr;
    QTableView* cxGridLogs = nullptr;
    QTableView* cxGridErrors = nullptr;
    QPushButton* butRefresh = nullptr;
    QPushButton* butClose = nullptr;
    QPushButton* butPrint = nullptr;

private:
    static int PageIndex(int page);
    void OpenPage(int page);
    TMyConnection* m_session;
    QStandardItemModel* m_models[4] = {};
    QTableView* m_grids[4] = {};
};
