#pragma once
// "Master detail browser": a chain of pages, each showing a table's rows; a page linked to the
// page before it shows only the rows matching that page's current row, and follows it when
// the current row changes.
#include "designers/MasterDetailSql.h"

#include <QWidget>

class QAction;
class QComboBox;
class QMenu;
class QTabWidget;
class QToolBar;
class TframeData;
class TMyConnection;

/// One page of the browser: the table, key and reference field boxes, "Create relation" and
/// the rows.
class TframeMasterDetail : public QWidget {
    Q_OBJECT
public:
    explicit TframeMasterDetail(TMyConnection* session, QWidget* parent = nullptr);
    /// Fonts follow the application's; kept for the callers.
    void InitCharset() {}

    QWidget* paneBottom = nullptr;
    QComboBox *coboTable = nullptr, *coboKeyFields = nullptr, *coboRef = nullptr;
    QToolBar* toolBar = nullptr;
    QAction* TBItem1 = nullptr;
    TframeData* fraDataMaster = nullptr;

    /// The link to the page before (set by "Create relation" on a detail page).
    std::optional<TMasterDetailLink> Link;
    /// The last statement given to the rows.
    QString QuerySQL;
};

class TformMasterDetail : public QWidget {
    Q_OBJECT
public:
    explicit TformMasterDetail(TMyConnection* session, QWidget* parent = nullptr);

    int PageCount() const;
    TframeMasterDetail* PageFrame(int index) const;

    void fraMastercoboTableChange(TframeMasterDetail* frame);
    void TBItem1Click(int index);
    void AddClick();
    void DeleteClick();

    QTabWidget* pacoMasterDetail = nullptr;
    QWidget *tabMaster = nullptr, *tabDetail = nullptr;
    TframeMasterDetail *fraMaster = nullptr, *fraDetail = nullptr;
    QMenu* pomePages = nullptr;
    QAction *Add = nullptr, *Delete = nullptr;

private:
    QWidget* addPage(const QString& name, const QString& caption, TframeMasterDetail*& frame);
    /// Reruns the detail of page `index` from the current row of the page before.
    void refreshDetail(int index);

    TMyConnection* m_session;
    QStringList m_tables;
};
