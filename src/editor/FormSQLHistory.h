#pragma once
// The "SQL history" browser: the recorded statements, newest selected, with a read-only
// viewer; OK hands the statement to the SQL editor or to the clipboard.
#include <QDialog>
#include <functional>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTableWidget;
class QTabWidget;
class TframeecSQL;
class THsitory;
class TVirtualTable;

class TformSQLHistory : public QDialog {
    Q_OBJECT
public:
    /// Modal result of OK with "Clipboard" chosen (OK alone means "SQL editor").
    static constexpr int ResultClipboard = 6;

    /// Loads the store's file (also when recording is off) and shows its rows, newest selected.
    /// A file that cannot be read is reported in LoadError() and the list starts empty.
    TformSQLHistory(THsitory* store, TVirtualTable* table, QWidget* parent = nullptr);

    /// The statement of the selected row, as the viewer shows it.
    QString SelectedSQL() const;
    QString LoadError() const { return m_loadError; }

    QTabWidget* pages = nullptr;
    TframeecSQL* fraSQL = nullptr;
    QTableWidget* cxGrid = nullptr;
    QSplitter* cxObjectNav = nullptr;
    QGroupBox* rdiCopy = nullptr;
    QRadioButton* rdiEditor = nullptr;
    QRadioButton* rdiClipboard = nullptr;
    QPushButton* btncopy = nullptr;
    QPushButton* btnClose = nullptr;

    /// What the main window's "SQL history" command does with the result: the text for the
    /// focused SQL editor (insert), for the clipboard, or nothing.
    static void ApplyResult(int result, const QString& sql, const std::function<void(const QString&)>& toEditor);

private:
    void rdiCopyClick();
    void showRow(int row);
    TVirtualTable* m_table;
    QString m_loadError;
};
