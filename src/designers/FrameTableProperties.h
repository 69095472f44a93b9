#pragma once
// The content of a table's describe window: its rows, its columns and its CREATE script, the
// columns and the script read when their page is first shown.
#include <QString>
#include <QWidget>

class QTabWidget;
class TframeData;
class TframecxList;
class TframeecSQL;
class TMyConnection;

class TframeTableProperties : public QWidget {
    Q_OBJECT
public:
    explicit TframeTableProperties(TMyConnection* session, QWidget* parent = nullptr);

    QString Ddb() const { return FDb; }
    void setDdb(const QString& db) { FDb = db; }
    QString DTable() const { return FTable; }
    void setDTable(const QString& table) { FTable = table; }
    /// The table as written into SQL (back-quoted, with its database when known).
    QString DefaultTable() const { return m_defaultTable; }
    void setTable(const QString& qualifiedName);

    /// Adds the columns of the columns page.
    void AddColumns();
    /// Fills the columns page from DESC; errors are shown, never raised.
    void DescTable();
    /// Fills the script page with the dump writer's CREATE text; errors are shown.
    void DumpTableScript();

    QTabWidget* pacoTable = nullptr;
    QWidget *tabData = nullptr, *tabColumns = nullptr, *tabScript = nullptr;
    TframeData* fraData = nullptr;
    TframecxList* fraColumns = nullptr;
    TframeecSQL* fraSQL = nullptr;

private:
    void pacoTableChange(int index);

    TMyConnection* m_session;
    QString FDb, FTable, m_defaultTable;
};
