#pragma once
// "Index Manager": creates an index over checked columns of a table and drops checked
// secondary indexes.
#include <QDialog>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TframecxList;
class TMyConnection;

class TformIndexManager : public QDialog {
    Q_OBJECT
public:
    explicit TformIndexManager(TMyConnection* session, QWidget* parent = nullptr);
    /// Preselects the database, the table and the checked columns (call before showing).
    void Preset(const QString& database, const QString& table, const QStringList& fields);

    /// "&Ok": creates or drops as the current page says; false (input kept) on refusal or error.
    bool Apply();
    void LoadColumns();
    void LoadIndexes();
    /// Names of the checked rows of a list (column 1), in list order.
    static QStringList Checked(TframecxList* list);

    std::function<void(const QString&)> ShowError;
    std::function<void(const QString&)> ShowInfo;

    QTabWidget* pacoIndex = nullptr;
    QComboBox *coboType = nullptr, *cobodb = nullptr, *coboTable = nullptr;
    QLineEdit* edIndexName = nullptr;
    TframecxList *fraFields = nullptr, *fraDropIndex = nullptr;
    QCheckBox* chkall = nullptr;
    QPushButton *btnAdd = nullptr, *btnClose = nullptr;

private:
    void fillTables();
    void tableChanged();
    void fill(TframecxList* list, const QString& sql, int fields);
    TMyConnection* m_session;
    QStringList m_fields;
};
