#pragma once
// "Auto Replace": the items and switches of typing auto-replace.
#include <QDialog>

class EditorProps;
class QCheckBox;
class QPushButton;
class QTableWidget;
class TSyntAutoReplace;

class TformAutoReplace : public QDialog {
    Q_OBJECT
public:
    /// Shows `list`; Save() writes the controls into it and into `props`.
    TformAutoReplace(TSyntAutoReplace& list, EditorProps& props, QWidget* parent = nullptr);
    void Save();
    /// The items of the table ("abbreviation=replacement"), rows without an abbreviation left out.
    QStringList Items() const;

    QTableWidget* grdItems = nullptr;
    QPushButton *btnAdd = nullptr, *btnDelete = nullptr, *btnDefaults = nullptr;
    QCheckBox *chkEnabled = nullptr, *chkIgnoreCase = nullptr, *chkMaintainCase = nullptr,
              *chkCaseConsistancy = nullptr, *chkActivateExpression = nullptr, *chkSmartReplace = nullptr;

private:
    void fill(const QStringList& items);
    TSyntAutoReplace& m_list;
    EditorProps& m_props;
};
