/*
 * Makes the SQL editor's decisions as plain functions over text, line lists and analyzer results.
 * FindBlock picks the lines to run, the small text functions word the status messages,
 * ScriptErrorLines turns script failures into readable entries, and ResolveObject maps a clicked
 * word to something that can be opened. Nothing is stored between calls, and a case without an
 * answer comes back as a default-constructed result.
 */
#include "editor/SQLEditorLogic.h"

#include "editor/MyScript.h"
#include "editor/SQLAnalyzer.h"

namespace SQLEditorLogic {

namespace {
// Lines outside the list count as blank, which is what stops the searches in FindBlock at the
// first and last line without bounds checks of their own.
bool blank(const QStringList& lines, int i)
{
    return i < 0 || i >= lines.size() || lines[i].trimmed().isEmpty();
}
} // namespace

TSQLBlock FindBlock(const QStringList& lines, int caretLine)
{
    TSQLBlock block;
    if (caretLine < 0 || caretLine >= lines.size())
        return block;
    int line = caretLine;
    if (blank(lines, line)) {
        if (!blank(lines, line - 1))
            line = line - 1;
        else if (!blank(lines, line + 1))
            line = line + 1;
        else
            return block;
    }
    int start = line;
    while (!blank(lines, start - 1))
        --start;
    int end = line;
    while (!blank(lines, end + 1))
        ++end;
    block.StartLine = start;
    block.EndLine = end;
    // The separator also precedes the first line: "a" and "b" give "\n\ra\n\rb", so offsets in
    // Text run two characters ahead per line, the first included.
    for (int i = start; i <= end; ++i)
        block.Text += QStringLiteral("\n\r") + lines[i];
    return block;
}

QString RowsCountText(qint64 rows)
{
    return QStringLiteral("Rows Count: ") + QString::number(rows);
}

QString RowsAffectedText(quint64 rows)
{
    return QStringLiteral("Rows affected : ") + QString::number(rows);
}

QString ExecutedText(qint64 elapsedMs)
{
    return QStringLiteral("SQL Executed: ") + QString::number(double(elapsedMs) / 1000.0, 'f', 3) + QStringLiteral(" secs");
}

QString CaretText(int column, int line)
{
    return QString::asprintf("  %d: %d", column, line);
}

QString RecordText(int recNo, int recordCount)
{
    if (recNo <= 0)
        return QStringLiteral("Record ???");
    return QStringLiteral("Record ") + QString::number(recNo) + QStringLiteral(" / ") + QString::number(recordCount);
}

QString ExplainText(const QString& sql)
{
    return QStringLiteral("Explain ") + sql;
}

QStringList ScriptErrorLines(const QList<TScriptError>& errors, int firstLine)
{
    QStringList out;
    for (const TScriptError& e : errors) {
        QString sql = e.SQL.simplified();
        // 200 characters pass unchanged; 201 are cut to 197 plus three dots, again 200.
        if (sql.size() > 200)
            sql = sql.left(197) + QStringLiteral("...");
        QString message = e.Message;
        // Avoids showing the number twice when the message already begins with it; code 0 adds no
        // prefix.
        if (e.ErrorCode != 0 && !message.startsWith(QString::number(e.ErrorCode)))
            message = QString::number(e.ErrorCode) + QStringLiteral(": ") + message;
        // The statement and message go in through one arg() call, so a "%3" inside the SQL is not
        // taken for a placeholder. `firstLine` shifts the script's own numbering: StartLine 3 with
        // firstLine 10 shows 13.
        out << QStringLiteral("Line %1: %2\n%3").arg(e.StartLine + firstLine).arg(sql, message);
    }
    return out;
}

TObjectTarget ResolveObject(const QString& word, int tokenKind, const TSQLAnalyzer& analyzer,
                            const QStringList& objectNames, const QStringList& objectKinds)
{
    TObjectTarget target;
    if (tokenKind != tkIdentifier && tokenKind != tkTableName && tokenKind != tkAlias)
        return target;
    const QString name = TSQLAnalyzer::Unquote(word);
    // Known objects win over aliases here, the reverse of SQLCompletion::ResolveTable.
    const int index = objectNames.indexOf(name);
    if (index >= 0) {
        const QString kind = objectKinds.value(index).toUpper();
        target.Name = name;
        if (kind == QLatin1String("TABLE") || kind == QLatin1String("VIEW")) {
            target.Action = TObjectTarget::Table;
        } else {
            target.Action = TObjectTarget::Routine;
            target.ObjectKind = kind;
        }
        return target;
    }
    if (const TSQLTableRef* ref = analyzer.FindAlias(name)) {
        target.Action = TObjectTarget::Table;
        target.Database = ref->Database;
        target.Name = ref->Table;
        return target;
    }
    // A table name missing from the object list still opens under its own name; an unmatched
    // identifier or alias leaves Action at None.
    if (tokenKind == tkTableName) {
        target.Action = TObjectTarget::Table;
        target.Name = name;
    }
    return target;
}

} // namespace SQLEditorLogic
