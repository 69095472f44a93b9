#pragma once
// "Constraint Manager": adds a primary, unique or foreign key and drops the keys of a table.
#include "designers/ConstraintSql.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QPushButton;
class QTabWidget;
class TframecxList;
class TMyConnection;

class TformConstraintManager : public QDialog {
    Q_OBJECT
public:
    explicit TformConstraintManager(TMyConnection* session, QWidget* parent = nullptr);
    /// Preselects the database, the kind and the table; for a foreign key the table is the one
    /// that receives it (Refers).
    void Preset(const QString& database, int constType, const QString& table);
    /// "&OK": adds or drops as the current page says; false (input kept) on refusal or error.
    bool Apply();
    void LoadColumns();
    void LoadConstraints();
    static QStringList Checked(TframecxList* list, int column);

    std::function<void(const QString&)> ShowError;
    std::function<void(const QString&)> ShowInfo;

    QTabWidget* pacoConstraint = nullptr;
    QComboBox *cobodb = nullptr, *coboTable = nullptr, *coboConstraintType = nullptr, *coboRefers = nullptr,
              *coboOnDelete = nullptr, *coboOnUpdate = nullptr;
    TframecxList *fraConstraint = nullptr, *fraDropConstraint = nullptr, *fraRefered = nullptr;
    QCheckBox* chkall = nullptr;
    QPushButton *btnOk = nullptr, *btnClose = nullptr;

private:
    void fillTables();
    void tableChanged();
    void kindChanged();
    void refersChanged();
    void fill(TframecxList* list, const QString& sql, int fields);
    TMyConnection* m_session;
};
