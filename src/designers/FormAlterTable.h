#pragma once
// "Alter Table": adds one column to a table (after a chosen column) or changes one column,
// keeping what the dialog does not show (comment, character set, collation, ON UPDATE).
#include "designers/TableDesignSql.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TMyConnection;

class TfrmAlterTable : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAlterTable(TMyConnection* session, QWidget* parent = nullptr);

    /// The table (its database and name, quoted by the dialog); appends it to the caption.
    void setDTable(const QString& database, const QString& table);
    /// The column to change; empty adds a column.
    void setDField(const QString& field) { m_field = field; }
    QString DField() const { return m_field; }

    /// Loads the dialog (column list or the column's values). False when the column is gone.
    bool FormShow();
    /// The column the editors describe.
    TDesignColumn Column() const;
    /// The ADD or CHANGE/MODIFY statement of the editors.
    QString Statement() const;
    /// Runs the statement; closes on success; false (input kept, message shown) otherwise.
    bool btnOkClick();

    std::function<void(const QString&)> ShowError;

    QGroupBox* grpOptions = nullptr;
    QLineEdit *edName = nullptr, *edLenght = nullptr, *edValues = nullptr, *edDefault = nullptr;
    QComboBox *coboDataType = nullptr, *cobotherFields = nullptr;
    QCheckBox *chkUnsigned = nullptr, *chkzerofill = nullptr, *chkMandatory = nullptr, *chkAutoInc = nullptr,
              *chkKey = nullptr;
    QPushButton *btnOk = nullptr, *btnClose = nullptr;

private:
    void coboDataTypeClick();
    void chkAutoIncClick();

    TMyConnection* m_session;
    QString m_db, m_table, m_field;
    TDesignColumn m_loaded; ///< the changed column as read (what the editors do not show)
};
