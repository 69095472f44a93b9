#pragma once
// Data scripts with their BLOB file: the comparer writes long binary values into a file next
// to the script and refers to them as :h<offset>_<length> (upper-case hexadecimal, 8 digits
// each); ExecuteDataScript runs such a script, reading each reference back as the bytes it
// names.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <functional>

class TMyConnection;
class TCustomSQLExec;

/// Appends values to a BLOB file and answers their references.
class TBlobFileWriter {
public:
    /// Creates (or empties) the file; false with ErrorString() on failure.
    bool Open(const QString& path);
    /// Writes the bytes after the previous ones; empty on failure (see ErrorString()).
    QString Write(const QByteArray& bytes);
    bool Close();
    QString ErrorString() const { return m_error; }

private:
    QFile m_file;
    qint64 m_offset = 0;
    QString m_error;
};

/// A statement shortened for a message, so that it still names its row: short ones whole,
/// longer ones as their start and, for an UPDATE or DELETE, their WHERE condition.
QString StatementExcerpt(const QString& sql);

/// The reference text of `length` bytes at `offset`: ":h0000001A_00000100".
QString BlobReference(quint64 offset, quint64 length);

/// Replaces every X'..' literal outside strings, quoted names and comments by a reference to
/// the BLOB file; false with the writer's error when writing fails.
bool MoveBinaryLiteralsToBlobFile(QString& sql, TBlobFileWriter& blobs);

/// True when `name` may be used as a BLOB file name: a plain file name (no directory part,
/// no "..", not empty).
bool IsPlainBlobFileName(const QString& name);

struct TDataScriptResult {
    bool Ok = false;
    QString Error;        ///< the first error, with its statement
    int ErrorLine = 0;    ///< 1-based line of the failing statement; 0 when none
    int Executed = 0;     ///< statements sent
};

/// Runs the UTF-8 script file on the connection, statement by statement (";" ends a statement
/// outside strings, quoted names and comments). "SET BLOBFILE name" opens the BLOB file, which
/// must lie in the script's own folder; each :h reference outside strings is sent as the bytes
/// it names. The first error stops the run; an open transaction is then rolled back.
TDataScriptResult ExecuteDataScript(TMyConnection* connection, const QString& scriptFileName);

/// Runs the statements of a list (the comparer's SQLExec) the same way: disabled ones are
/// skipped and logged, a stSetBlobFile statement opens its BLOB file (ObjName) in the folder of
/// the list's ScriptFileName, and the first error stops the run, rolls back, is recorded in the
/// statement's ErrMsg and reported through the list's ErrorMessage.
TDataScriptResult ExecuteStatementList(TCustomSQLExec& list, TMyConnection* connection);

/// Runs statements one at a time as `next` hands them out (false when there are no more), with
/// their script lines for the messages; no BLOB file. The first error stops the run and rolls
/// the open transaction back. Nothing is held but the statement in progress.
TDataScriptResult ExecuteStatements(TMyConnection* connection, const std::function<bool(QString& sql, int& line)>& next);

/// Fills the list from the UTF-8 script file, one statement per ";" as ExecuteDataScript splits
/// it, each typed by its first words and numbered by its script line; the list's ScriptFileName
/// becomes the file, so that its SET BLOBFILE is found beside it. False, with the reason in
/// `error` and through the list's ErrorMessage, when the file cannot be read, is not UTF-8 or
/// names a BLOB file outside its folder.
bool LoadDataScript(TCustomSQLExec& list, const QString& fileName, QString* error = nullptr);
