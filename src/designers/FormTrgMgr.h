#pragma once
// "Trigger manager": creates a trigger of a table, or replaces an existing one in one statement.
#include "designers/TriggerSql.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TframeecSQL;
class TMyConnection;

class TformTrgMgr : public QDialog {
    Q_OBJECT
public:
    explicit TformTrgMgr(TMyConnection* session, QWidget* parent = nullptr);

    QString Ddb() const { return m_db; }
    void setDdb(const QString& db);
    QString DTable() const { return m_table; }
    void setDTable(const QString& table);
    QString DTgrName() const { return m_name; }
    void setDTgrName(const QString& name) { m_name = name; }
    bool DEditTgr() const { return m_edit; }
    /// Edit mode: reads the trigger `Ddb`.`DTgrName`; database, table and name become fixed.
    void setDEditTgr(bool on);

    /// The values the dialog holds.
    TTriggerDef Definition() const;
    /// Runs the statement ("&Ok"); false (dialog and input kept) on refusal or a server error.
    bool Apply();

    std::function<void(const QString&)> ShowError;

    QTabWidget* pacoTrg = nullptr;
    TframeecSQL* fraWhere = nullptr;
    TframeecSQL* fraSQL = nullptr;
    QLineEdit* edName = nullptr;
    QComboBox *cobotrgtime = nullptr, *cobotrgEvent = nullptr, *cobodb = nullptr, *coboTable = nullptr;
    QPushButton *btnOk = nullptr, *btnCancel = nullptr;

private:
    void fillDatabases();
    void fillTables();
    TMyConnection* m_session;
    QString m_db, m_table, m_name, m_definer;
    /// The edited trigger's timing and event as loaded, and its neighbours in firing order.
    QString m_loadedTiming, m_loadedEvent, m_follows, m_precedes;
    /// The SQL mode the edited trigger was made under (its body is read with it); null when new.
    QString m_sqlMode;
    bool m_edit = false;
};
