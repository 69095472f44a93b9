#pragma once
// "Key Mapping": the keys of the editor commands, kept as the changes from the standard keys.
#include "editor/EditorPropsApply.h"

#include <QDialog>
#include <QHash>

class EditorProps;
class QKeySequenceEdit;
class QPushButton;
class QTableWidget;

class TformKeyMapping : public QDialog {
    Q_OBJECT
public:
    explicit TformKeyMapping(EditorProps& props, QWidget* parent = nullptr);
    /// Writes the keys that differ from the standard ones into the settings.
    void Save();
    /// Gives the command of a row a key (an empty one removes its key); a command that had
    /// that key loses it.
    void SetKey(int row, const QKeySequence& key);
    /// The row of a command id, -1 when none.
    int RowOf(int command) const;

    QTableWidget* grdKeys = nullptr;
    QKeySequenceEdit* edKey = nullptr;
    QPushButton *btnAssign = nullptr, *btnClear = nullptr, *btnDefaults = nullptr;

private:
    void fill(bool standardOnly);
    EditorProps& m_props;
    QHash<int, QKeySequence> m_standard;
};
