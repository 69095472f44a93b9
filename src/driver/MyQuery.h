#pragma once
// A query (data set) on a TMyConnection.
#include "driver/Fields.h"
#include "driver/Macros.h"
#include "driver/Params.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class TWireCharset;

class TMyConnection;

/// Options of one query.
struct TMyQueryOptions {
    bool LongStrings = true;    ///< TEXT columns as ftString; off: ftMemo
    bool EnableBoolean = false; ///< TINYINT(1) columns as ftBoolean
    /// A forward-only SELECT/WITH read on demand asks the server for binary rows (prepared
    /// statement) and stores each value as the text the server would have sent, which costs the
    /// server less. Statements the server will not prepare, that take no rows or that return
    /// columns of other types are read as text; a connection through the HTTP tunnel always is.
    bool BinaryRows = false;
};

/// An SQL statement with ":name" parameters and "&name" macros, and the rows it returns.
///
/// Text processing before sending: macros are expanded first (a macro with no value gives
/// nothing), then, when ParamCheck is on, each ":name" is replaced by its parameter's value as
/// an escaped literal ("::" sends a single ':').
///
/// Rows: with FetchAll on (the default) Open reads the whole result into memory. With FetchAll
/// off a read-only statement is run on a second connection with the session's settings and its
/// rows are read on demand, FetchRows at a time (Next past the rows read so far reads the next
/// block; Last and RecordCount-after-FetchAllRows read everything), so the session stays usable
/// meanwhile. Statements that write, run in a transaction or need the session's own state
/// (user variables, LAST_INSERT_ID(), settings changed by SET, ...) run on the session and are
/// read whole, except in forward-only mode (below).
///
/// Forward-only (UniDirectional on, FetchAll off): rows are read on demand as above, and each
/// block read drops the rows already passed (the current row stays), so the query holds one
/// block whatever the size of the result. RecordCount and RecNo count every row read so far;
/// the direct row accessors see only the rows still held (others read as NULL); there is no
/// going back: Prior, a backward MoveBy/SetRecNo, and First once rows were dropped raise
/// EDatabaseError. A SELECT that needs the session's own state then streams on the session
/// itself: until its last row is read or the query closes, any other statement on that
/// connection raises "Commands out of sync" (closing early reads and drops the rest).
/// Open on a statement that returns no rows runs it, sets RowsAffected and leaves the query
/// closed. Every error passes through the connection's OnError (unless ErrorEvent is off) and
/// arrives as EMyError or EAbort.
class TMyQuery {
public:
    explicit TMyQuery(TMyConnection* connection = nullptr);
    ~TMyQuery();
    TMyQuery(const TMyQuery&) = delete;
    TMyQuery& operator=(const TMyQuery&) = delete;

    TMyConnection* Connection() const;
    void SetConnection(TMyConnection* connection);  ///< closes the query first

    // --- text ------------------------------------------------------------------------------
    QString SQL() const;
    /// Sets the text (closes the query; rescans macros and, with ParamCheck, parameters,
    /// keeping the values of names that stay).
    void SetSQL(const QString& sql);
    void AddSQL(const QString& line);  ///< appends a line (with a line break before it)
    void ClearSQL() { SetSQL(QString()); }
    bool ParamCheck() const;
    void SetParamCheck(bool on);       ///< default true
    TParams& Params();
    TParam& ParamByName(const QString& name);
    TParam* FindParam(const QString& name);
    TMacros& Macros();
    TMacro& MacroByName(const QString& name);
    TMacro* FindMacro(const QString& name);
    /// The text that would be sent now (macros expanded, parameters filled).
    QString FinalSQL() const;
    /// Checks the parameters (nothing is sent; the text protocol fills them on the client).
    void Prepare();
    void UnPrepare();
    bool Prepared() const;

    // --- options -----------------------------------------------------------------------------
    bool FetchAll() const;
    void SetFetchAll(bool on);         ///< default true
    int FetchRows() const;
    void SetFetchRows(int rows);       ///< block size for fetch on demand, default 1000
    bool UniDirectional() const;
    /// Forward-only reading (see the class comment); applies from the next Open, with FetchAll
    /// off only. Default off.
    void SetUniDirectional(bool on);
    TMyQueryOptions& Options();
    /// When off, errors skip the connection's OnError and arrive as EMyError directly
    /// (for helpers that stay silent on failure). Default on.
    bool ErrorEvent() const;
    void SetErrorEvent(bool on);
    /// The server thread id of the connection that runs (or last ran) the query's statement:
    /// the second connection of a fetch on demand, else the session. Safe to read from another
    /// thread while Open or Execute runs, for a KILL QUERY from a further connection.
    quint64 ServerThreadId() const;
    /// Result sets with rows that followed the first one in the last Execute (or an Open that
    /// read its result whole); they were read and dropped.
    int MoreResultSets() const;

    // --- running ---------------------------------------------------------------------------------
    /// Runs the statement and opens its first result set (further result sets are read and
    /// dropped). See the class comment for statements without rows.
    void Open();
    /// Forgets the rows and fields; ends a fetch on demand (the second connection's unread rows
    /// are dropped).
    void Close();
    bool Active() const;
    void SetActive(bool active);
    /// Runs the statement; rows it returns are kept and navigable as after Open.
    void Execute();
    void ExecSQL() { Execute(); }
    /// Close, then Open.
    void Refresh();
    quint64 RowsAffected() const;  ///< rows changed by the last Execute/Open (or rows read)
    quint64 InsertId() const;      ///< LAST_INSERT_ID() after the last Execute/Open
    unsigned int WarningCount() const;

    // --- fields (rebuilt by every Open/Execute: keep no TField reference across them) -----------
    int FieldCount() const;
    TFields& Fields();
    const TFields& Fields() const;
    TField& FieldByName(const QString& name) const;  ///< EDatabaseError when none
    TField* FindField(const QString& name) const;
    QStringList FieldNames() const;

    // --- navigation ----------------------------------------------------------------------------
    bool Eof() const;    ///< past the last row (true for an empty result)
    bool Bof() const;    ///< on the first row or before it
    bool IsEmpty() const;
    void First();
    void Next();         ///< reads the next block on demand when needed
    /// Forward-only reading one row at a time: moves to the next row letting go of the rows
    /// before it; a row not read yet is read where the connection received it, without copying
    /// it (its values stay valid until the next Advance, FetchMore or Close). True when there is
    /// a row; at the end no row is held. Other queries move with Next.
    bool Advance();
    void Prior();
    void Last();         ///< reads every remaining row (forward-only: keeping the last one)
    /// Current row, 1-based (0 when there is none).
    int RecNo() const;
    void SetRecNo(int recNo);
    int MoveBy(int distance);
    /// Rows read so far (all rows after Open with FetchAll; otherwise grows as rows are read).
    int RecordCount() const;
    /// Moves to the first row whose field equals the value as text; true when found.
    bool Locate(const QString& fieldName, const QVariant& value, bool caseInsensitive = true);

    // --- fetch on demand ----------------------------------------------------------------------
    /// True while a fetch on demand has unread rows.
    bool CanFetchMore() const;
    /// Reads up to count more rows (count <= 0: FetchRows); returns the number read.
    /// Forward-only, the rows before the current one are dropped first.
    int FetchMore(int count = 0);
    /// Reads every remaining row (forward-only: moves to the last row, as Last).
    void FetchAllRows();

    // --- direct row access (no navigation; row is 0-based, col 0-based) -----------------------
    bool IsNull(int row, int col) const;
    /// Raw protocol bytes of a value (empty for NULL); valid until the query closes.
    QByteArray RawValue(int row, int col) const;
    /// Pointer and length of a value's raw bytes; false for NULL.
    bool RawData(int row, int col, const char** data, qsizetype* length) const;
    QString StringValue(int row, int col) const;  ///< as TField::AsString
    QVariant Value(int row, int col) const;       ///< as TField::Value
    /// True when the rows of the last Open arrive as binary rows (see TMyQueryOptions::BinaryRows).
    bool ReadsBinaryRows() const;
    /// Bytes held for the rows read (for memory checks).
    qint64 MemoryUsed() const;
    /// True when text values are UTF-8 on the wire.
    bool Utf8() const;
    /// The character set text values arrived in (the session's at the last open).
    const TWireCharset& Charset() const;
    /// The character set a column's text arrived in: Charset(), or the column's own set when
    /// the session asked the server not to convert results (character_set_results NULL).
    const TWireCharset& ColumnCharset(int col) const;

    struct Private;

private:
    /// Execute() with the statement's final text and whether it only reads, known already.
    void executeFinal(const QString& sql, bool readOnly);

    std::unique_ptr<Private> d;
};
