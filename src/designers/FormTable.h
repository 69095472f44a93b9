#pragma once
// "Table Properties": designs a new table column by column, shows its CREATE TABLE on the
// Source page and runs it.
#include "designers/TableDesignSql.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class TframeecSQL;
class TMyConnection;
class TformForeign;

class TfrmTable : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTable(TMyConnection* session, QWidget* parent = nullptr);

    /// Fills the database list and selects the session's current database.
    void FormShow();
    /// Adds the column the editors describe; false (and a message) when refused.
    bool spbuaddClick();
    /// Removes the selected columns after asking.
    void spbuDeleteClick();
    /// Builds and runs the CREATE TABLE; closes the dialog on success. False keeps everything.
    bool btnOkClick();
    /// The table as designed so far, and its statement.
    TDesignTable Design() const;
    QString Statement() const;
    /// The database and name of the table the last successful OK created.
    QString CreatedDatabase() const { return m_createdDb; }
    QString CreatedTable() const { return m_createdTable; }
    bool PartitionsShown() const { return m_partitions; }

    /// Replaceable (tests): message boxes, the question before removing, the picker's showing.
    std::function<void(const QString&)> ShowError;
    std::function<void(const QString&)> Warn;
    std::function<bool(const QString&)> Confirm;
    std::function<int(TformForeign&)> RunPicker;
    /// Asked when the chosen engine would drop the table's foreign keys: the answer is one of
    /// EngineChoice.
    enum EngineChoice { KeepDesigning, UseSuggestedEngine, CreateAnyway };
    std::function<EngineChoice(const QString& message, const QString& suggested)> AskEngine;

    QTabWidget* pacoTableProperties = nullptr;
    QLineEdit *edtName = nullptr, *edName = nullptr, *edLenght = nullptr, *edDefault = nullptr,
              *edExtraValue = nullptr;
    QComboBox *cobodb = nullptr, *coboTableType = nullptr, *coboRowFormat = nullptr, *coboDataType = nullptr,
              *cxcoboPartType = nullptr;
    QPlainTextEdit *meComment = nullptr, *cxmemoValue = nullptr;
    QCheckBox *chkPk = nullptr, *chkMandatory = nullptr, *chkAutoInc = nullptr, *chkIndex = nullptr,
              *chkforeing = nullptr, *chkUnsigned = nullptr, *chkzerofill = nullptr;
    QToolButton *spbuadd = nullptr, *spbuDelete = nullptr;
    QTreeWidget* dxtrFields = nullptr;
    QLineEdit* cxtextExpression = nullptr;
    QSpinBox* cxspCount = nullptr;
    TframeecSQL* fraSQL = nullptr;
    QWidget *tabGeneral = nullptr, *tabColumns = nullptr, *tabPartitions = nullptr, *tabSource = nullptr;
    QPushButton *btnOk = nullptr, *btnCancel = nullptr;
    /// The foreign-key clause of the last confirmed picker run.
    QString foreign;

private:
    void coboDataTypeClick();
    void chkPkClick();
    void chkforeingClick();
    void cxcoboPartTypeClick();
    void pacoTablePropertiesChange(int index);
    void resetEditors();
    void fillEngines();

    TMyConnection* m_session;
    bool m_partitions = false;
    QList<TDesignColumn> m_columns; ///< one per row of dxtrFields, in row order
    QString m_createdDb, m_createdTable;
};
