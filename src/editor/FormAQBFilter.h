/*
 * The caller hands in the table, file path, schema and session through the setters, then shows the
 * dialog. The first show loads the filters, and the click handlers work on the selected one. The
 * controls are public, so a caller can fill them and call a handler directly.
 */
#pragma once
// The metadata filter dialog ("AQB filter builder"): lists the filters grouped by database and
// adds, saves and deletes them in "aqbfilters.vtd".
#include "editor/MyFilters.h"

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TMyConnection;
class TVirtualTable;

class TformAQBFilter : public QDialog {
    Q_OBJECT
public:
    explicit TformAQBFilter(QWidget* parent = nullptr);
    ~TformAQBFilter() override;

    // The table and the session are kept as plain pointers and not owned, so both must outlive
    // their use by the dialog.
    void setTableSQL(TVirtualTable* table) { FTableSQL = table; }
    void setFilePath(const QString& path) { FFilePath = path; }
    void setSchema(const QString& schema) { FSchema = schema; }
    void setSession(TMyConnection* session) { FSession = session; }

    /// Error messages (ShowErrorReport); tests replace it.
    std::function<void(const QString&)> ShowError;

    void FormShow();
    void AddClick();
    void SaveClick();
    void DeleteClick();

    QTreeWidget* cxGrid1 = nullptr;
    QComboBox* cxcobocondition = nullptr;
    QCheckBox* cxchkstatus = nullptr;
    QLineEdit* cxedValue = nullptr;
    QCheckBox* cxchkExclude = nullptr;
    QComboBox* coboSchemas = nullptr;
    QComboBox* cxcoboType = nullptr;
    QPushButton *cxbtnAddFilters = nullptr, *cxbtnDeleteFilters = nullptr, *cxbtnOk = nullptr, *cxbtncancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int r) override;

private:
    void FillSchemaList();
    void fillGrid(int selectRow = -1);
    void dasoFiltersDataChange();
    void error(const QString& message);

    TVirtualTable* FTableSQL = nullptr;
    QString FFilePath;
    QString FSchema;
    TMyConnection* FSession = nullptr;
    // Exists from FormShow until done(); the add, save and delete handlers need it.
    std::unique_ptr<TMyFilters> FiltersTree;
    bool m_shown = false;
};
