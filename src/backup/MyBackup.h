#pragma once
// Table data copied between tables and delimited files by the server itself:
// SELECT ... INTO OUTFILE and LOAD DATA [LOCAL] INFILE (text mode), BACKUP/RESTORE TABLE
// (binary mode, only on the old servers that still have those statements).
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TMyConnection;
class TMyBackup;

enum TMyBackupMode { bmBinary, bmText };
enum TMyBackupPriority { bpDefault, bpLowPriority, bpConcurrent };
enum TMyRestoreDuplicates { bdIgnore, bdReplace, bdError };

/// Raised after each table of a text-mode restore with the server's row counts.
using TMyTableMsgEvent = std::function<void(TMyBackup& sender, const QString& table, const QString& message)>;

/// One row of a BACKUP/RESTORE TABLE result.
struct TMyBackupResultRow {
    QString Table, MsgType, MsgText;
};

class TMyBackup {
public:
    TMyConnection* Connection = nullptr;
    /// The database of the tables; empty means the connection's current database.
    QString Database;
    TMyBackupMode Mode = bmBinary;
    /// Column list (comma list of plain names); empty means every column.
    QString Fields;
    /// The folder on the server (a path of the server's machine, "/" separators).
    QString Path;
    TMyBackupPriority BackupPriority = bpDefault;
    /// LOAD DATA LOCAL: the program sends the file. Honoured only when the program runs on the
    /// server's machine (the folder is a path of that machine, where the export wrote the files);
    /// with the server elsewhere the server reads the file itself.
    bool Local = false;
    TMyRestoreDuplicates Duplicates = bdError;
    int IgnoreLines = 0;
    /// Separators in the server's string-escape form ("\t" is backslash, t).
    QString FieldsTerminatedBy = QStringLiteral("\\t");
    QString EnclosedBy;
    QString EscapedBy = QStringLiteral("\\\\");
    QString LinesTerminatedBy = QStringLiteral("\\n");
    TMyTableMsgEvent OnTableMsg;
    /// Told before each table (index, count); return false to stop before it.
    std::function<bool(const QString& table, int index, int count)> OnProgress;

    /// Table names; setting cuts at "," and ";" and trims, reading joins with ", ".
    QString TableNames() const { return FTables.join(QStringLiteral(", ")); }
    void SetTableNames(const QString& names);
    QStringList TableNameList() const { return FTables; }
    void SetTableNameList(const QStringList& names) { FTables = names; }

    /// Exports the tables; each table goes to Path + "/" + the table's file name.
    void Backup();
    /// Imports them from the same files.
    void Restore();

    // --- the statements, as run ----------------------------------------------------------------
    /// The data file of a table: inside Path, its name made safe (no separators, no leading dot).
    QString FileOf(const QString& table) const;
    QString BackupStatement(const QString& table) const;
    QString RestoreStatement(const QString& table) const;
    /// Binary mode: the texts of the lock, flush, backup and restore statements.
    QStringList BinaryBackupStatements(const QStringList& tables) const;
    QString BinaryRestoreStatement(const QStringList& tables) const;
    /// Lines "%s %s - %s" (type, table, text) for the rows that are not a status OK.
    static QString CheckResult(const QList<TMyBackupResultRow>& rows);
    /// Turns a separator in escape form into the characters it stands for.
    static QString DecodeEscapes(const QString& text);
    /// True when the server runs on the machine of the program (same host name).
    static bool SameMachine(TMyConnection* connection);
    /// True when the server still has BACKUP TABLE and RESTORE TABLE (MySQL before 5.5).
    static bool HasBinaryMode(const TMyConnection* connection);

    /// One column of a table as the text export and import name it.
    struct Column {
        QString name;
        bool bit = false;   ///< BIT: written as its number
        bool single = false; ///< FLOAT: written with every digit of its value
        bool text = false;   ///< text in a character set other than UTF-8: written in hex
        bool typed = false;  ///< INET6, UUID, INET4: read back from their text, not their bytes
        bool enumeration = false; ///< ENUM: written by value in hex, its empty index-0 value as "0"
        bool autoIncrement = false; ///< AUTO_INCREMENT: loaded through a variable, so that 0 stays 0
    };
    /// The columns used for a table (read from the server by Backup and Restore): every stored
    /// column, invisible ones included, generated ones left out; the chosen Fields when set.
    void SetColumns(const QString& table, const QList<Column>& columns) { FColumns.insert(table, columns); }

private:
    QStringList workList() const;
    void readColumns(const QString& table);
    QList<Column> columnsOf(const QString& table) const;
    QString table(const QString& name) const;
    QString columns() const;
    QString literal(const QString& text) const;
    void runText(bool backup);
    void runBinary(bool backup);
    QList<TMyBackupResultRow> runChecked(const QString& sql);
    /// The failure a load's warnings make, empty when there is none (a table with ENUM columns
    /// may warn once for each empty index-0 value it holds, and for nothing else).
    QString loadWarning(bool hasEnum);
    /// The session variable counting the empty ENUM values of a load.
    static constexpr const char* EnumZeroVariable = "backup_enum_zeros";
    QString restoreStatement(const QString& table, bool local) const;
    bool fileExists(const QString& path, bool sameMachine);
    QStringList FTables;
    QHash<QString, QList<Column>> FColumns;
};
