#pragma once
// "Search database objects": finds tables, views, columns, routines, triggers, indexes and
// events by name (and, when asked, routines, triggers, views and events by their text) in the
// server's catalogue.
#include "app/ObjectSearch.h"

#include <QHash>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QPushButton;
class QTabWidget;
class TframecxList;
class TMyConnection;
class TCatalogueLoader;
struct TCatalogueResult;

class TformSearch : public QWidget {
    Q_OBJECT
public:
    /// `serverMajorVersion` below 5 disables the kinds such servers lack.
    TformSearch(TMyConnection* session, int serverMajorVersion, QWidget* parent = nullptr);
    ~TformSearch() override;

    /// Starts the search ("Search"): the queries run off the GUI thread and their rows arrive
    /// in query order; a new search drops what an earlier one still had under way.
    void cxButton1Click();
    /// True while rows of the last search are still to come.
    bool Searching() const { return !m_expected.isEmpty(); }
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
    void searchFinished(const TCatalogueResult& result);

    TMyConnection* m_session;
    TCatalogueLoader* m_loader = nullptr;
    QList<quint64> m_expected;                       // ids of the last search's queries, in order
    QHash<quint64, QList<TObjectSearchRow>> m_early; // rows that came before an earlier query's
};
