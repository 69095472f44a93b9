#pragma once
// "Search database objects": finds tables, views, columns, routines, triggers, indexes and
// events by name (and, when asked, routines, triggers, views and events by their text) in the
// server's catalogue.
#include "app/ObjectSearch.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QPushButton;
class QTabWidget;
class TframecxList;
class TMyConnection;

class TformSearch : public QWidget {
    Q_OBJECT
public:
    /// `serverMajorVersion` below 5 disables the kinds such servers lack.
    TformSearch(TMyConnection* session, int serverMajorVersion, QWidget* parent = nullptr);
    ~TformSearch() override;

    /// Runs the search ("Search").
    void cxButton1Click();
    /// The checked kinds.
    TObjectSearchKinds Kinds() const;
    TSearchCondition Condition() const;

    /// The recent keywords kept in the settings file (at most this many).
    static constexpr int MaxRecent = 20;

    QTabWidget* pacoSearch = nullptr;
    QComboBox* cxMruSearch = nullptr;
    QComboBox* cxcoboWhere = nullptr;
    QPushButton* cxButton1 = nullptr;
    QCheckBox *chkTables = nullptr, *chkViews = nullptr, *chkProcedures = nullptr, *chkFunctions = nullptr,
              *chkTriggers = nullptr, *chkIndex = nullptr, *chkEvents = nullptr, *chkColumns = nullptr,
              *chkBodies = nullptr;
    TframecxList* fraData = nullptr;

private:
    void SetupSearchColumns(int serverMajorVersion);
    void AddSearchRows(const QList<TObjectSearchRow>& rows);
    void RememberKeyword();
    void LoadSettings();
    void SaveSettings();

    TMyConnection* m_session;
};
