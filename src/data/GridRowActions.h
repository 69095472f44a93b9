#pragma once
// What the grid's row and clipboard actions do to its rows and to the server, apart from the
// widgets that show them.
#include "data/GridRowEditor.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <functional>

class TGridModel;
class TMyConnection;

/// The grid's rows as its actions change them: a row being changed (pasted or cleared cells
/// wait for Post or Cancel), a cell written to the server, the new row typed in the grid (post,
/// cancel), deleting a row, and the text a cell or rows give the clipboard. No widget is involved: the frame decides which row and cell the user means and
/// shows the messages this class returns.
class TGridRowActions {
public:
    TGridRowActions(TGridModel& model, TGridRowEditor& editor) : m_model(model), m_editor(editor) {}

    /// The session rows are written on (not owned).
    void setSession(TMyConnection* session) { m_session = session; }
    /// Why nothing can be written now (empty when it can); asked before every write.
    std::function<QString()> ReadOnlyReason;

    // --- cells -----------------------------------------------------------------------------
    /// Writes one cell of the grid's rows (a null QVariant for NULL), as typing does; the new
    /// row only keeps it until posted. Returns the error text (empty when written or unchanged).
    QString writeCell(int row, int column, const QVariant& value);
    /// A cell's text for the clipboard: empty for NULL.
    QString cellText(int row, int column) const;
    /// The text of these rows and columns for the clipboard (a header line, then the rows).
    QString rowsText(const QList<int>& columns, const QList<int>& rows) const;

    // --- a row being changed: its new values wait for Post or Cancel ---------------------------
    /// Shows `value` (a null QVariant for NULL) in the cell and puts its row in edit state;
    /// nothing is written. A change pending on another row is posted first. The new row keeps
    /// the value until it is posted. Returns the error (empty when the cell holds the value).
    QString changeCell(int row, int column, const QVariant& value);
    /// A row holds changes not written yet.
    bool isEditing() const { return m_editRow >= 0; }
    int editingRow() const { return m_editRow; }
    /// The values waiting, by column.
    const QMap<int, QVariant>& pendingValues() const { return m_pending; }
    /// Writes the changes (the row found by its key as the server holds it). On an error the
    /// changes not written stay pending and the server's message is returned.
    QString postEdit();
    /// Takes the changes back: the cells show what the server holds again.
    void cancelEdit();

    // --- the new row -----------------------------------------------------------------------
    /// Adds the new row (or finds the one pending); returns its row, -1 when none can be added.
    int beginNewRow();
    /// Writes the new row. With `force` a row whose key the server assigns is written again
    /// after a lost connection (the user agreed). The result says what happened; on success
    /// the grid shows the row as the server stored it.
    TGridRowEditor::InsertResult postNewRow(bool force = false);
    /// Drops the new row.
    void cancelNewRow();

    // --- deleting ----------------------------------------------------------------------------
    /// Deletes one row on the server (the new row is only dropped); the row shows as deleted.
    /// Returns the error text (empty on success).
    QString deleteRow(int row);

    /// Forgets what belonged to the rows shown (a new run starts).
    void reset();

private:
    QString reason() const { return ReadOnlyReason ? ReadOnlyReason() : QString(); }
    TGridModel& m_model;
    TGridRowEditor& m_editor;
    TMyConnection* m_session = nullptr;
    /// The new row's last write may have reached the server (the connection went after it was
    /// sent): it is looked up by its key before it is written again.
    bool m_newRowUncertain = false;
    /// A cell's value as the server holds it (raw bytes), for Cancel and for finding the row.
    struct Held {
        bool isNull = false;
        QByteArray bytes;
    };
    QVariant heldValue(const Held& held) const { return held.isNull ? QVariant() : QVariant(held.bytes); }
    int m_editRow = -1;
    QMap<int, QVariant> m_pending;  // by column
    QMap<int, Held> m_held;         // the same columns
};
