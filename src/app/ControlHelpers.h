#pragma once
// Helpers for combo boxes, recent-entry edits and tree lists shared by many dialogs.
#include <QString>

class QComboBox;
class QTreeWidget;
class TMyQuery;

/// The editor a tree-list column uses.
enum class TreeListEditor {
    Text = 1,     ///< a text editor
    CheckBox = 2, ///< a check box (an empty value shows unchecked)
    ComboBox = 3  ///< a fixed list, no typing
};

/// Adds the field `fieldName` of every remaining row of `query` to the combo's items, reading
/// up to the query's end.
void FillCxComboFromField(QComboBox* combo, TMyQuery& query, const QString& fieldName);
/// As FillCxComboFromField with the field at a 0-based index.
void FillCxComboFromFieldIndex(QComboBox* combo, TMyQuery& query, int fieldIndex);
/// Index of the first item equal to `text` after lower-casing both, -1 when absent.
int CxComboIndexOf(const QComboBox* combo, const QString& text);
/// Adds `text` to a recent-entries edit (an editable combo box) unless an entry equal to it
/// ignoring case exists.
void AddToMRUEdit(QComboBox* edit, const QString& text);
/// The editor of a column kind: 1 text, 2 check box, 3 combo box; any other kind `def`.
TreeListEditor TreeListEditorClass(int kind, TreeListEditor def);
/// Adds a column with the editor of `kind` (text when unknown), caption, read-only flag and
/// width; returns its index. The editor and the flag are kept in the header item
/// (roles Qt::UserRole and Qt::UserRole + 1).
int AddTreeListColumn(int kind, QTreeWidget* tree, const QString& caption, bool readOnly, int width);
/// The number of nodes checked in `column` (a check-box column; nodes without a value count as
/// unchecked).
int CountCheckedTreeNodes(const QTreeWidget* tree, int column);
/// The column-0 texts of the selected nodes in node order, joined with ",".
QString JoinSelectedNodeTexts(const QTreeWidget* tree);
