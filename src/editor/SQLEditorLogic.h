#pragma once
// What the SQL editor document decides, without a display: the statement block around the
// caret, the texts of its status bar, the text EXPLAIN sends, how a script's failures are
// listed and which object a Ctrl+click opens.
#include <QString>
#include <QStringList>

class TSQLAnalyzer;
struct TScriptError;

/// The block of consecutive non-blank lines that Run current runs.
struct TSQLBlock {
    int StartLine = -1;   ///< first line (from 0); -1 when there is no block
    int EndLine = -1;     ///< last line
    QString Text;         ///< the lines, each after LF and CR
    bool IsEmpty() const { return StartLine < 0; }
};

/// What a Ctrl+click on a name opens.
struct TObjectTarget {
    enum Kind { None, Table, Routine } Action = None;
    QString Database;     ///< empty: the current one
    QString Name;
    QString ObjectKind;   ///< upper-cased kind of a routine or trigger
};

namespace SQLEditorLogic {

/// The block around `caretLine`. On a blank line: the block ending on the line above, else
/// the one starting on the line below, else none.
TSQLBlock FindBlock(const QStringList& lines, int caretLine);
/// "Rows Count: " + rows.
QString RowsCountText(qint64 rows);
/// "Rows affected : " + rows.
QString RowsAffectedText(quint64 rows);
/// "SQL Executed: " + seconds with three decimals + " secs".
QString ExecutedText(qint64 elapsedMs);
/// "  %d: %d" with the column and line (both from 0).
QString CaretText(int column, int line);
/// "Record n / m", or "Record ???" when n is not positive.
QString RecordText(int recNo, int recordCount);
/// "Explain " + the text.
QString ExplainText(const QString& sql);
/// One line per failure of a script: line, statement (one line, shortened) and message.
QStringList ScriptErrorLines(const QList<TScriptError>& errors, int firstLine = 0);
/// The target of a Ctrl+click on `word` (its token kind from the analyzer): a known object
/// (names and kinds of the object list), else an alias's table.
TObjectTarget ResolveObject(const QString& word, int tokenKind, const TSQLAnalyzer& analyzer,
                            const QStringList& objectNames, const QStringList& objectKinds);

} // namespace SQLEditorLogic
