#pragma once
// The "Parameter Manager" dialog: asks the value of one "&name" macro, with its data type, and
// offers the values saved earlier ("params.vtd").
#include "driver/VirtualTable.h"
#include "editor/MyParams.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class QWidget;
class TMyConnection;

class TformParamsManager : public QDialog {
    Q_OBJECT
public:
    /// Builds the dialog and loads the saved values from `folder` (the per-user data folder
    /// when empty). A damaged store file is set aside and reported by LoadError().
    explicit TformParamsManager(QWidget* parent = nullptr, const QString& folder = QString());
    ~TformParamsManager() override;

    /// The macro's name, shown in the name box; the saved row of that name fills the value.
    QString DVarName() const { return m_varName; }
    void SetDVarName(const QString& name);
    /// The value for the SQL after "&Ok".
    QString DVarValue() const { return m_varValue; }
    void SetDVarValue(const QString& value) { m_varValue = value; }
    /// Selects the data type (ignoring case; no selection when unknown).
    QString DVarDataType() const { return m_varDataType; }
    void SetDVarDataType(const QString& type);
    /// Format the value for its type (on) or pass it as typed (off).
    bool DFormatTypes() const { return m_formatTypes; }
    void SetDFormatTypes(bool on) { m_formatTypes = on; }
    /// True when the dialog was cancelled (its window closed included).
    bool DAbort() const { return m_abort; }
    /// The connection whose escaping rules the values follow (optional).
    void SetDConnection(TMyConnection* connection) { m_connection = connection; }
    /// A problem with the store file found while opening, empty when none.
    QString LoadError() const { return m_loadError; }

    /// Called by the "&Ok" button.
    void btnOkClick();

    // Controls, named as the form names them.
    QGroupBox* grboVars = nullptr;
    QLineEdit* edName = nullptr;
    QComboBox* coboTypes = nullptr;
    QLineEdit* edValue = nullptr;
    QGroupBox* grboValues = nullptr;
    QWidget* DBNavigator1 = nullptr;
    QTableWidget* cxdbgrData = nullptr;
    QGroupBox* grboOptions = nullptr;
    QCheckBox* chkSaveValue = nullptr;
    QCheckBox* chkOldParam = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void done(int result) override;

private:
    void loadGrid();
    void copyRow(int row);
    void gridEdited(int row, int column);
    void saveStore();

    QString m_varName;
    QString m_varValue;
    QString m_varDataType;
    bool m_formatTypes = false;
    bool m_abort = true;
    bool m_dirty = false;
    bool m_filling = false;
    QString m_loadError;
    TMyConnection* m_connection = nullptr;
    TVirtualTable vitaParams;
    std::unique_ptr<TMyParams> ParamsSQL;
};
