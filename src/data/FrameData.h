#pragma once
// The results grid frame: a table view and a card view over a query's rows, read on demand
// off the GUI thread, with server-side sorting and filtering and the record-limit bar.
#include "data/GridLoader.h"
#include "data/GridSql.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAction;
class QCheckBox;
class QLineEdit;
class QTabWidget;
class QTableView;
class QToolBar;
class QToolButton;
class QTreeView;
class TMyConnection;
class TGridClipbrdcx;
class TGridModel;
class TLimitPager;

/// The results grid frame.
///
/// Statements run without blocking the window: a read-only statement that does not depend on
/// the session's own state runs on the frame's own connection (a copy of the session's,
/// following its current database) in a worker thread and its rows arrive in blocks as the
/// view needs them; any other statement runs on the session itself, lent to the worker thread
/// until `finished` or `failed` (the caller must not use the session meanwhile: `busy()`).
/// Every run ends with exactly one of `finished` or `failed`; reading further rows later
/// (scrolling, fetchAll) reports a failure with `failed` again, the rows read so far staying.
class TframeData : public QWidget {
    Q_OBJECT
public:
    explicit TframeData(QWidget* parent = nullptr);
    ~TframeData() override;

    /// The session the frame reads from (not owned). Required before any run.
    void setConnection(TMyConnection* session);
    TMyConnection* connection() const { return m_session; }

    // --- published properties -----------------------------------------------------------------
    QString DSQL() const { return m_sql.base(); }
    void setDSQL(const QString& sql);                 ///< the base statement (no clause line)
    QString DTABLENAME() const { return m_tableName; }
    void setDTABLENAME(const QString& quotedName);    ///< as written into SQL (back-quoted)
    QString DVIEW() const { return m_view; }
    void setDVIEW(const QString& view) { m_view = view; }
    QString DExpTable() const { return m_expTable; }
    void setDExpTable(const QString& name) { m_expTable = name; }
    bool DIsTableView() const { return m_isTableView; }
    /// A table's grid (rows may be imported into it, see DataTransfer::OffersRowImports).
    void setDIsTableView(bool on);
    bool DBestFit() const { return m_bestFit; }
    void setDBestFit(bool on) { m_bestFit = on; }
    bool DReadOnly() const { return m_readOnly; }
    void setDReadOnly(bool on);

    // --- running -----------------------------------------------------------------------------
    /// Runs `sql` as typed by the user (no filter, order or limit added) and shows its rows.
    void runStatement(const QString& sql);
    /// Opens DSQL with the current filter, order and limit (the table window's open).
    void ExecSQL();
    /// Opens the view DVIEW (DSQL holds its SELECT); no limit bar.
    void ExecViewSQL();
    /// Ends the statement in flight (KILL QUERY from a second connection) and stops reading.
    void stop();
    bool isRunning() const;
    /// True while the session itself is lent to the worker (see the class comment).
    bool busy() const;
    /// The exact text sent by the last run.
    QString lastSQL() const { return m_lastSQL; }

    /// Rows read so far (the record count shown by the editor).
    int RecordCount() const;
    /// True while more rows can be read on demand.
    bool canFetchMore() const;
    /// Reads the rest of the result in the background (rowCountChanged follows).
    void fetchAll();
    /// Empties the grid (columns and rows).
    void clearColumns();
    /// Rebuilds the columns from the result; keyFields (';'-separated, may be empty) are the
    /// columns that identify a row for editing.
    void GetDefaultColumns(const QString& keyFields = QString());

    // --- server-side sorting, filtering, paging ---------------------------------------------
    void EnableCxGridSort();
    void EnableFilter();
    void EnableLimit();
    void InitLimit();
    using FilterValue = TFilterValue;
    /// The distinct values of a column read from the server (NULL included, in the server's
    /// order), at most `cap`; *more is set when there were more. Raises the driver's error.
    QList<FilterValue> filterValueList(const QString& column, int cap, bool* more);
    /// Filters one column on a value (an empty text filters on nothing) and reopens.
    void setColumnFilter(const TGridSql::ColumnFilter& filter);
    /// Current structured SQL state (base, filter, order, limit).
    const TGridSql& gridSql() const { return m_sql; }

    // --- parts the embedders show, hide or disable --------------------------------------------
    QTableView* tableView() const { return cxdbgrData; }
    QTabWidget* pages() const { return pacoData; }
    QWidget* formTab() const { return tabForm; }
    QAction* action(const QString& objectName) const;  ///< e.g. "actApplyBestFi", "actrecordcounts"
    TGridModel* model() const;
    /// Over an SSH tunnel paging is always on and all rows are fetched (set by the owner).
    void setSshTunnel(bool on) { m_ssh = on; }
    /// Counts the rows of DTABLENAME (with the grid's filter) in the background, on a
    /// connection of the frame's own; recordCounted follows.
    void countRecords();
    /// The record-count message: "Records for table " + lower-cased DTABLENAME + " : " + rows.
    QString recordCountText(qint64 rows) const;
    /// Why rows cannot be edited (empty when they can).
    QString readOnlyReason() const;
    /// Writes one cell of a loaded row to the server by the row's key (never more than that
    /// row) and shows the new value in the grid; returns the error text (empty on success).
    QString updateCell(int row, int column, const QVariant& value);

    // --- rows ------------------------------------------------------------------------------------
    /// Adds a new row at the end of the grid and focuses it (its first cell when the option
    /// "Focus Firts cell on new record" is on); false when rows cannot be added here.
    bool insertRow();
    /// Writes the row being changed (pasted or cleared cells), then the new row (typed values;
    /// the other columns take their defaults) and shows it as the server stored it. A refused
    /// row stays in the grid and the server's message is shown.
    bool postRow();
    /// Takes back the pasted or cleared cells not posted; drops the new row.
    void cancelRow();
    /// The message shown above the grid (an edit's error), empty when none.
    QString message() const;

    // --- clipboard ---------------------------------------------------------------------------
    /// Copy as the focused control understands it: the grid's focused cell (or the focused
    /// card field) as text, or the focused editor's own copy.
    void copyCell();
    /// Paste into the focused cell (its row is being changed until Post or Cancel), or the
    /// focused editor's own paste.
    void pasteCell();
    /// Copies the focused cell and clears it; an editor with the focus cuts its selection.
    void cutCell();
    /// Sets the focused cell to the empty text (its row is being changed until Post or Cancel);
    /// a cell editor with the focus clears its selected text instead.
    void clearCell();
    /// Undo as the focused control understands it: a cell editor's or card field's own undo,
    /// else the pasted or cleared cells not posted yet are taken back (posted rows are not).
    void undoEdit();
    /// Select all as the focused control understands it: a cell editor's text, else every row.
    void selectAll();
    /// The component that copies, cuts, deletes and selects rows.
    TGridClipbrdcx* gridClipboard() const;

    // --- grouping --------------------------------------------------------------------------------
    /// Groups the rows by one column's values (every row is read first) and shows them as a tree
    /// of groups; -1 goes back to the plain table. A new run ends the grouping.
    void groupBy(int column);
    /// The grouped column, -1 when the rows are not grouped.
    int groupedColumn() const;
    QTreeView* groupedView() const;

    /// Applies the advanced filter builder's condition (the column filters cleared first when
    /// asked; the order stays) and reopens.
    void applyAdvancedFilter(const QString& condition, bool clearColumnFilters);

signals:
    /// The statement ran; columns are known (0 for a statement without rows).
    void opened(int columnCount);
    /// The run ended well; elapsedMs from a monotonic clock.
    void finished(qint64 elapsedMs);
    /// The run failed: the server's or client library's error code (0 for other errors) and
    /// message; after stop() the code is 0 and the message empty. The session's own event
    /// handlers are never called from the worker thread: every error of a run arrives here.
    void failed(int errorCode, const QString& message, qint64 elapsedMs);
    /// Rows changed by a statement without a result set.
    void rowsAffected(quint64 rows);
    /// The statement returned this many result sets after the first (not shown).
    void moreResults(int count);
    /// Rows read so far changed.
    void rowCountChanged(int rows);
    /// The result of countRecords(): rows, or -1 and the error message.
    void recordCounted(qint64 rows, const QString& message);
    /// The current row of the table view changed (1-based, 0 for none).
    void currentRecordChanged(int recNo, int recordCount);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TframeDataPrivate;
    void start(const QString& sql);
    void reopen();
    bool m_ssh = false;
    TMyConnection* m_session = nullptr;
    TGridSql m_sql;
    QString m_tableName, m_view, m_expTable, m_lastSQL;
    bool m_isTableView = false, m_bestFit = false, m_readOnly = false;
    QTabWidget* pacoData = nullptr;
    QWidget* tabData = nullptr;
    QWidget* tabForm = nullptr;
    QTableView* cxdbgrData = nullptr;
    class TframeDataPrivate* d = nullptr;
};
