#pragma once
// Rows of a results grid to and from the clipboard: copy, cut, delete and select all.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTableView>
#include <functional>
#include <stdexcept>

class TGridModel;
struct TImportOptions;

/// The clipboard component's errors ("Grid not ready", "Grid must support multiline selection").
class EGridClipbrd : public std::runtime_error {
public:
    explicit EGridClipbrd(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString Message() const { return m_message; }

private:
    QString m_message;
};

enum tGridClipbrdOption { gcoIgnorePriKey = 1, gcoIgnoreCurrKey = 2, gcoIgnoreLinkKey = 4, gcoUseCFText = 8 };
enum tGridClipbrdStatus { gcsInactive, gcsCutting, gcsCopying, gcsPasting, gcsDeleting, gcsSelectingAll };

/// Works on one grid view (`DBGrid`) over a TGridModel. Rows go to the clipboard as text: a
/// header line with the names of the visible columns that are not BLOB or memo columns,
/// separated by TAB, then one line per selected row (CR LF between lines). Values are written
/// as the tab-separated form of the program's delimited text: a value holding a TAB, a line
/// break or a double quote, beginning or ending with a blank, or reading as the NULL text is
/// written in double quotes (inner quotes doubled); NULL is the NULL text unquoted. So the rows
/// keep their shape in a spreadsheet and "Paste rows to grid" (PasteOptions) reads back every
/// value as it was.
class TGridClipbrdcx : public QObject {
    Q_OBJECT
public:
    explicit TGridClipbrdcx(QObject* parent = nullptr);

    QTableView* DBGrid() const { return m_grid; }
    void setDBGrid(QTableView* view) { m_grid = view; }
    int Options() const { return m_options; }
    void setOptions(int options) { m_options = options; }
    tGridClipbrdStatus Status() const { return m_status; }
    /// The view has a model with an open result.
    bool IsDBGridReady() const;

    /// Puts the selected rows (the current row added to them) on the clipboard; returns 0.
    int Copy();
    /// Copy, then Delete.
    int Cut();
    /// Asks ConfirmDelete with the number of selected rows; Yes deletes them one by one through
    /// DeleteRow (the first error stops and goes to ShowError); returns the rows deleted.
    int Delete();
    /// Selects every row read so far; returns their number.
    int SelectAll();

    /// Asked before deleting: the question's text; true for Yes.
    std::function<bool(const QString& question)> ConfirmDelete;
    /// Deletes one row of the model on the server; returns the error text (empty on success).
    std::function<QString(int row)> DeleteRow;
    /// Shows a delete error.
    std::function<void(const QString& message)> ShowError;

    /// The selected rows in ascending order (rows not yet read left out).
    QList<int> selectedRows() const;
    /// The columns written by Copy: visible, not BLOB or memo, in the result's order.
    QList<int> textColumns() const;
    /// The text Copy puts on the clipboard for these rows and columns.
    static QString RowsText(const TGridModel& model, const QList<int>& columns, const QList<int>& rows);
    /// How clipboard rows are read back into a table: the reader of the text RowsText writes.
    static TImportOptions PasteOptions();

private:
    void check() const;
    TGridModel* model() const;
    QPointer<QTableView> m_grid;
    int m_options = gcoIgnorePriKey | gcoUseCFText;
    tGridClipbrdStatus m_status = gcsInactive;
};
