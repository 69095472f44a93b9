#pragma once
// "Foreign key options": picks the referenced table and column of a new column and one
// optional referential rule.
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class TMyConnection;

class TformForeign : public QDialog {
    Q_OBJECT
public:
    explicit TformForeign(TMyConnection* session, QWidget* parent = nullptr);

    /// The column being defined (shown read-only).
    void setDField(const QString& field);
    QString DField() const { return m_field; }
    /// The database whose tables are offered; fills the table and column lists.
    void setDDB(const QString& database);
    QString DDB() const { return m_db; }
    /// The clause of the current choice (TTableDesignSql::ForeignKeyClause); empty when no
    /// table or column is picked.
    QString Clause() const;

    QLineEdit* edName = nullptr;
    QComboBox *coboTables = nullptr, *coboFields = nullptr, *coboEvent = nullptr, *coboRule = nullptr;
    QPushButton *btnOk = nullptr, *btnCancel = nullptr;

private:
    void coboTablesChange();
    TMyConnection* m_session;
    QString m_field, m_db;
};
