#pragma once
// "Generate table SQL": the UPDATE, INSERT, DELETE and SELECT texts of a table, with bind
// placeholders, built by TTableStatementGenerator from the fields the user picks.
#include <QDialog>
#include <QStringList>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;
class TframeecSQL;

class TUpdateSQLEditForm : public QDialog {
    Q_OBJECT
public:
    /// Reads the tables and fields on the main session.
    explicit TUpdateSQLEditForm(QWidget* parent = nullptr);

    /// The database, back-quoted; setting it loads the tables and fields and, when DTable is
    /// set, generates at once.
    QString Ddb() const { return FDb; }
    void setDdb(const QString& quotedDb);
    QString DTable() const { return FTable; }
    void setDTable(const QString& table) { FTable = table; }

    /// The text of the statement shown.
    QString SQLTextShown() const;

    void GenerateSQL();
    void LoadFields(const QString& table);
    void SettingsChanged();

    QTabWidget* PageControl = nullptr;
    QWidget *FieldsPage = nullptr, *SQLPage = nullptr;
    QComboBox* UpdateTableName = nullptr;
    QListWidget *KeyFieldList = nullptr, *UpdateFieldList = nullptr;
    QCheckBox* QuoteFields = nullptr;
    QLineEdit* edBind = nullptr;
    QPushButton *GetTableFieldsButton = nullptr, *GenerateButton = nullptr;
    QMenu* FieldListPopup = nullptr;
    QGroupBox* StatementType = nullptr;
    QButtonGroup* StatementButtons = nullptr;
    TframeecSQL* fraSQL = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr;

private:
    void StatementTypeClick(int index);
    void PageControlChanged(int index);
    void showStatement();

    QString FDb, FTable;
    QStringList SQLText[3];
    QString SQLSelect;
    int StmtIndex = 0;
    int m_lastPage = 0;
    bool m_loading = false;
    static bool s_leftSQLPage;
};
