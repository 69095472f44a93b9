#pragma once
// Settings of the SQL dump writer: what it dumps and how it writes it.
#include <QFlags>

/// How data rows are written: plain INSERT, INSERT IGNORE or REPLACE.
enum TMyInsertType { itInsert, itInsertIgnore, itReplaceInto };

/// The kinds of object a dump covers.
enum TMyDumpObject {
    doDatabase = 0x01,    ///< DROP/CREATE/USE of the database itself
    doUsers = 0x02,       ///< user accounts with all their grants
    doStoredProcs = 0x04, ///< stored procedures, functions and events
    doTables = 0x08,      ///< CREATE TABLE of the base tables
    doData = 0x10,        ///< INSERT statements with the rows of the base tables
    doViews = 0x20,       ///< CREATE VIEW of the views
    doTriggers = 0x40     ///< triggers
};
Q_DECLARE_FLAGS(TMyDumpObjects, TMyDumpObject)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMyDumpObjects)

/// Options of `TMyDump`; the defaults are those a new writer starts with.
struct TMyDumpOptions {
    bool GenerateHeader = true;       ///< header block and a comment block before each section
    bool AddDrop = true;              ///< DROP ... IF EXISTS before each CREATE; TRUNCATE before data alone
    bool QuoteNames = false;          ///< kept for callers; generated names are always back-quoted
    bool CompleteInsert = false;      ///< column list in every INSERT
    bool AddLock = true;              ///< LOCK TABLES around a table's data
    bool DisableKeys = false;         ///< DISABLE/ENABLE KEYS around a table's data
    bool HexBlob = false;             ///< binary values always as 0x... literals
    bool UseExtSyntax = true;         ///< many rows per INSERT statement
    bool UseDelayedIns = false;       ///< INSERT DELAYED (also leaves out LOCK TABLES)
    int CommitBatchSize = 0;          ///< BEGIN/COMMIT around batches of rows when above 0
    TMyInsertType InsertType = itInsert; ///< INSERT, INSERT IGNORE or REPLACE
    /// Definers written as the server reports them. Off: a trigger defined by the account
    /// running the dump is written without its definer, for text the same account edits and
    /// compiles again (the trigger text helper), never for a backup.
    bool KeepDefiners = true;
    /// A view whose columns the server cannot list (its tables or columns are gone) written from
    /// its definition instead of being left out: for a structure comparison, which replaces
    /// it, never for a backup, whose restore would stop at it.
    bool KeepInvalidViews = false;
    /// Sessions that read the tables' CREATE statements side by side before they are written
    /// (a structure comparison reads thousands, each a round trip); 1 reads them one by one.
    int ReadConnections = 1;
};
