/*
 * Runs data scripts over a connection and handles the side file that holds their binary values.
 * Text is split into statements, SET BLOBFILE opens a file in the script's folder, and later :h
 * references are replaced by the bytes they name before a statement is sent. The run functions
 * share Runner; at the first failure they stop, roll back and report the line, the message and an
 * excerpt. LoadDataScript() instead fills a list that ExecuteStatementList() can run. In the other
 * direction, TBlobFileWriter and MoveBinaryLiteralsToBlobFile() write the file and put the
 * references into the SQL.
 */
#include "sync/data/DataScript.h"

#include "driver/MyConnection.h"
#include "sync/engine/CustomSQLExec.h"
#include "sync/engine/Statement.h"
#include <QRegularExpression>

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QStringDecoder>
#include <exception>
#include <optional>

namespace {

/// The end (exclusive) of the string, quoted name or comment starting at i, or i when none
/// starts there. Backslash escapes count inside '..' and "..".
qsizetype skipQuoted(const QString& s, qsizetype i)
{
    // Callers compare the result with i: a larger value means a whole token was passed, so nothing
    // inside it is read as SQL. An unterminated string, name or comment runs to the end of the
    // text.
    const qsizetype n = s.size();
    const QChar c = s[i];
    if (c == u'\'' || c == u'"' || c == u'`') {
        qsizetype j = i + 1;
        while (j < n) {
            // The escaped character is passed together with its backslash, so \' does not end the
            // string. Inside backticks a backslash is an ordinary character.
            if (s[j] == u'\\' && c != u'`') {
                j += 2;
                continue;
            }
            if (s[j] == c) {
                // A doubled quote stands for one quote inside the string: 'it''s' is a single
                // token of 7 characters.
                if (j + 1 < n && s[j + 1] == c) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return n;
    }
    // Two dashes open a comment only with white space after them, as in MySQL, so 5--3 stays an
    // expression. The line break belongs to the comment.
    if (c == u'#' || (c == u'-' && i + 2 < n && s[i + 1] == u'-' && s[i + 2].isSpace())) {
        const qsizetype e = s.indexOf(u'\n', i);
        return e < 0 ? n : e + 1;
    }
    if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
        const qsizetype e = s.indexOf(QStringLiteral("*/"), i + 2);
        return e < 0 ? n : e + 2;
    }
    return i;
}

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

struct Statement {
    QString text;
    int line = 1;
};

/// Splits the script at ";" outside strings, quoted names and comments.
QList<Statement> splitScript(const QString& s)
{
    // start marks where the current statement's text begins, startLine the line of its first
    // character that is not a blank. line has to count the breaks inside skipped tokens too, or
    // error lines would drift after a multi-line string.
    QList<Statement> out;
    qsizetype start = 0, i = 0;
    int line = 1, startLine = 1;
    const qsizetype n = s.size();
    auto push = [&](qsizetype end) {
        // Blank pieces are dropped, so ";;" yields no statement.
        QString t = s.mid(start, end - start).trimmed();
        if (!t.isEmpty())
            out.append({t, startLine});
    };
    bool atStart = true;
    while (i < n) {
        if (atStart && !s[i].isSpace()) {
            atStart = false;
            startLine = line;
        }
        const qsizetype e = skipQuoted(s, i);
        if (e > i) {
            line += int(QStringView(s).mid(i, e - i).count(u'\n'));
            const QChar c = s[i];
            if (c != u'\'' && c != u'"' && c != u'`' && !(c == u'/' && i + 2 < n && s[i + 2] == u'!') && s.mid(start, i - start).trimmed().isEmpty()) {
                start = e;  // a comment before a statement is not part of it
                atStart = true;
            }
            i = e;
            continue;
        }
        if (s[i] == u'\n')
            ++line;
        if (s[i] == u';') {
            push(i);
            start = i + 1;
            atStart = true;
        }
        ++i;
    }
    // The last statement needs no ";" after it.
    push(n);
    return out;
}

// what() returns a fixed text; the real message is the QString, so a handler must catch EScript
// itself to get at it.
struct EScript : std::exception {
    explicit EScript(QString m) : message(std::move(m)) {}
    const char* what() const noexcept override { return "script error"; }
    QString message;
};

/// The statement as bytes, each :h reference replaced by the bytes it names as X'..'.
QByteArray resolveReferences(const QString& sql, QFile* blob)
{
    // Text from copied up to i has been scanned but not yet written out. Strings, quoted names and
    // comments are passed over, so a reference inside them stays as it is.
    QByteArray out;
    const qsizetype n = sql.size();
    qsizetype i = 0, copied = 0;
    while (i < n) {
        const qsizetype e = skipQuoted(sql, i);
        if (e > i) {
            i = e;
            continue;
        }
        // A reference has 19 characters: ":h", 8 hex digits of offset, "_" and 8 of length.
        // :h00000010_00000004 names 4 bytes at offset 16. A word character directly before or
        // after means it is something else.
        if (sql[i] == u':' && i + 19 <= n && (sql[i + 1] == u'h' || sql[i + 1] == u'H') && sql[i + 10] == u'_'
            && (i + 19 == n || !isWordChar(sql[i + 19])) && (i == 0 || !isWordChar(sql[i - 1]))) {
            bool okO = true, okL = true;
            for (int k = 2; k < 19; ++k)
                if (k != 10 && !isHex(sql[i + k]))
                    okO = false;
            if (okO) {
                const quint64 offset = sql.mid(i + 2, 8).toULongLong(&okO, 16);
                const quint64 length = sql.mid(i + 11, 8).toULongLong(&okL, 16);
                const QString ref = sql.mid(i, 19);
                if (!blob)
                    throw EScript(QStringLiteral("The reference %1 has no BLOB file: SET BLOBFILE must come first.").arg(ref));
                const quint64 size = quint64(blob->size());
                // The offset is checked first, so size - offset cannot wrap below zero. With 100
                // bytes, offset 90 and length 20, the test is 20 > 10 and the reference is
                // refused.
                if (!okO || !okL || offset > size || length > size - offset)
                    throw EScript(QStringLiteral("The reference %1 lies outside the BLOB file %2 (%3 bytes).")
                                      .arg(ref, blob->fileName()).arg(size));
                QByteArray bytes;
                // A length of 0 needs no read and becomes X''.
                if (length > 0) {
                    if (!blob->seek(qint64(offset)))
                        throw EScript(QStringLiteral("Cannot read the BLOB file %1: %2").arg(blob->fileName(), blob->errorString()));
                    bytes = blob->read(qint64(length));
                    // A short read counts as a failure; otherwise a truncated value would reach
                    // the table unnoticed.
                    if (quint64(bytes.size()) != length)
                        throw EScript(QStringLiteral("Cannot read the BLOB file %1: %2").arg(blob->fileName(), blob->errorString()));
                }
                out += sql.mid(copied, i - copied).toUtf8();
                out += "X'" + bytes.toHex() + "'";
                i += 19;
                copied = i;
                continue;
            }
        }
        ++i;
    }
    out += sql.mid(copied).toUtf8();
    return out;
}

/// The file name of a "SET BLOBFILE name" statement, or a null string when it is none.
QString blobFileStatement(const QString& sql)
{
    static const QString head = QStringLiteral("SET BLOBFILE");
    // White space must follow the head, so a longer word beginning the same way is no match.
    // Letter case does not matter.
    if (!sql.startsWith(head, Qt::CaseInsensitive) || sql.size() <= head.size() || !sql[head.size()].isSpace())
        return QString();
    QString name = sql.mid(head.size()).trimmed();
    if (name.size() >= 2 && (name[0] == u'\'' || name[0] == u'"' || name[0] == u'`') && name.back() == name[0])
        name = name.mid(1, name.size() - 2);
    // Null means "not this statement", so an empty name such as '' must come back as empty but not
    // null. It is then refused by IsPlainBlobFileName() instead of being sent to the server.
    return name.isNull() ? QStringLiteral("") : name;
}

} // namespace

QString StatementExcerpt(const QString& sql)
{
    constexpr qsizetype head = 200, tail = 300;
    if (sql.size() <= head)
        return sql;
    // An UPDATE is searched from the end, since its values may contain the same words; a DELETE
    // has its condition right after the table name, so the first match is taken.
    const qsizetype where = sql.lastIndexOf(QLatin1String("\nWHERE "));
    const qsizetype whereDelete = sql.startsWith(QLatin1String("DELETE")) ? sql.indexOf(QLatin1String(" WHERE ")) : -1;
    const qsizetype at = where >= 0 ? where + 1 : (whereDelete >= 0 ? whereDelete + 1 : -1);
    // A condition that starts within the first 200 characters is already in the head. For 1000
    // characters with WHERE at 900, the result is the first 200, an ellipsis and the last 100.
    if (at < 0 || at <= head)
        return sql.left(head) + QStringLiteral(" ...");
    const QString condition = sql.size() - at > tail ? sql.mid(at, tail) + QStringLiteral(" ...") : sql.mid(at);
    return sql.left(head) + QStringLiteral(" ... ") + condition;
}

QString BlobReference(quint64 offset, quint64 length)
{
    // Offset 16 and length 4 give :h00000010_00000004. toUpper() is meant for the hex digits but
    // also turns the h into H, which the replacement undoes.
    return QStringLiteral(":h%1_%2").arg(offset, 8, 16, QLatin1Char('0')).arg(length, 8, 16, QLatin1Char('0')).toUpper()
        .replace(QStringLiteral(":H"), QStringLiteral(":h"));
}

bool TBlobFileWriter::Open(const QString& path)
{
    // An existing file is emptied, and offsets count from 0 again to match.
    m_file.setFileName(path);
    m_offset = 0;
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_error = QStringLiteral("Cannot create the BLOB file %1: %2").arg(path, m_file.errorString());
        return false;
    }
    return true;
}

QString TBlobFileWriter::Write(const QByteArray& bytes)
{
    // Returns a null string on failure, with the reason in m_error. m_offset moves only after a
    // full write, so each reference names the bytes just written: 10 bytes give
    // :h00000000_0000000A, and the next value starts at 0000000A.
    if (!m_file.isOpen() || m_file.write(bytes) != bytes.size()) {
        m_error = QStringLiteral("Cannot write the BLOB file %1: %2").arg(m_file.fileName(), m_file.errorString());
        return QString();
    }
    const QString ref = BlobReference(quint64(m_offset), quint64(bytes.size()));
    m_offset += bytes.size();
    return ref;
}

bool TBlobFileWriter::Close()
{
    // Closing a file that is not open counts as success, so a second call does no harm.
    if (!m_file.isOpen())
        return true;
    // Buffered bytes may reach the disk only here, so a full disk can show up now even though each
    // Write() succeeded. Callers have to check this result too.
    const bool ok = m_file.flush();
    m_file.close();
    if (!ok || m_file.error() != QFileDevice::NoError) {
        m_error = QStringLiteral("Cannot write the BLOB file %1: %2").arg(m_file.fileName(), m_file.errorString());
        return false;
    }
    return true;
}

bool MoveBinaryLiteralsToBlobFile(QString& sql, TBlobFileWriter& blobs)
{
    // The new text is built aside and assigned at the end: when a write fails, sql is unchanged.
    QString out;
    const qsizetype n = sql.size();
    qsizetype i = 0, copied = 0;
    while (i < n) {
        // This test must come before skipQuoted(), which would pass over the quoted digits as a
        // string. X'0AFF' as the first value becomes :h00000000_00000002; an X'..' written inside
        // a string is passed over with that string.
        if ((sql[i] == u'X' || sql[i] == u'x') && i + 1 < n && sql[i + 1] == u'\'' && (i == 0 || !isWordChar(sql[i - 1]))) {
            const qsizetype close = sql.indexOf(u'\'', i + 2);
            if (close > 0) {
                const QByteArray bytes = QByteArray::fromHex(sql.mid(i + 2, close - i - 2).toLatin1());
                const QString ref = blobs.Write(bytes);
                if (ref.isEmpty())
                    return false;
                out += sql.mid(copied, i - copied) + ref;
                i = close + 1;
                copied = i;
                continue;
            }
        }
        const qsizetype e = skipQuoted(sql, i);
        i = e > i ? e : i + 1;
    }
    out += sql.mid(copied);
    sql = out;
    return true;
}

bool IsPlainBlobFileName(const QString& name)
{
    // Anything that could lead out of the folder is refused, and with it quotes and ";", which
    // would upset the parsing of the SET BLOBFILE statement. A name like a..b is refused as well.
    return !name.isEmpty() && name != QLatin1String(".") && !name.contains(QLatin1String(".."))
        && !name.contains(u'/') && !name.contains(u'\\') && !name.contains(u':') && !name.contains(QChar(0)) && !name.contains(u'\'')
        && !name.contains(u'"') && !name.contains(u'`') && !name.contains(u';');
}

namespace {

/// Runs statements on one connection, with the BLOB file of the script's folder.
struct Runner {
    // Not owned; the caller keeps the connection alive during the run.
    TMyConnection* connection = nullptr;
    QString folder;  ///< empty: no script file, so no BLOB file
    // Stays open for the following statements until another SET BLOBFILE replaces it.
    std::unique_ptr<QFile> blob;

    void openBlob(const QString& name)
    {
        if (folder.isEmpty())
            throw EScript(QStringLiteral("ScriptFileName not specified (for BlobFile)."));
        if (!IsPlainBlobFileName(name))
            throw EScript(QStringLiteral("The BLOB file must be a plain file name in the script's folder: %1").arg(name));
        blob = std::make_unique<QFile>(QDir(folder).filePath(name));
        if (!blob->exists())
            throw EScript(QStringLiteral("BlobFile not found: ") + blob->fileName());
        if (!blob->open(QIODevice::ReadOnly))
            throw EScript(QStringLiteral("Cannot open the BLOB file %1: %2").arg(blob->fileName(), blob->errorString()));
    }
    void exec(const QString& text)
    {
        // References are resolved before anything is sent, so a bad one fails without reaching the
        // server.
        const QByteArray sql = resolveReferences(text, blob.get());
        TMyStatementHints hints;
        // SET NAMES raises both flags, since it also begins with SET. The tests look at the very
        // start of the text, so it has to arrive trimmed.
        hints.ChangesCharset = text.startsWith(QLatin1String("SET NAMES"), Qt::CaseInsensitive);
        hints.ChangesSettings = text.startsWith(QLatin1String("SET"), Qt::CaseInsensitive)
            || text.startsWith(QLatin1String("USE"), Qt::CaseInsensitive);
        connection->ExecRaw(sql, hints);
    }
    /// After an error: nothing of the open transaction stays.
    void rollback()
    {
        // Errors in here are swallowed, so that the failure which led to the rollback stays the
        // one reported.
        try {
            if (connection->InTransaction())
                connection->Rollback();
            // Sent even if InTransaction() says no, which also ends a transaction that a statement
            // of the script opened itself.
            connection->ExecRaw("ROLLBACK");
        } catch (...) {
        }
    }
};

QString errorText(int line, const QString& message, const QString& sql)
{
    // Message and excerpt go in through one arg() call, which fills both places in one pass. With
    // two calls, a "%3" inside the message would be taken for a placeholder.
    return QStringLiteral("Line %1: %2\r\n%3").arg(line).arg(message, StatementExcerpt(sql));
}

/// Runs one step of a script; the message of what it threw, nothing when it ran through.
template <class Work>
std::optional<QString> failureOf(Work&& work)
{
    // EScript has to be caught before std::exception, its base, or its fixed what() text would
    // replace the message.
    try {
        work();
    } catch (const EScript& e) {
        return e.message;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return std::nullopt;
}

} // namespace

TDataScriptResult ExecuteDataScript(TMyConnection* connection, const QString& scriptFileName)
{
    TDataScriptResult r;
    if (!connection) {
        r.Error = QStringLiteral("TMySQLExec(ExecuteScript): Connection property not assigned.");
        return r;
    }
    QFile file(scriptFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        r.Error = QStringLiteral("File not found: ") + scriptFileName;
        return r;
    }
    const QByteArray raw = file.readAll();
    // The file is decoded as a whole and checked before the first statement runs, so a script with
    // invalid bytes changes nothing.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(raw);
    if (decoder.hasError()) {
        r.Error = QStringLiteral("The script %1 is not valid UTF-8.").arg(scriptFileName);
        return r;
    }
    Runner run{connection, QFileInfo(scriptFileName).absolutePath(), nullptr};
    const QList<Statement> statements = splitScript(text);
    for (const Statement& st : statements) {
        const auto failure = failureOf([&] {
            const QString blobName = blobFileStatement(st.text);
            // SET BLOBFILE is handled here and never sent to the server, nor is it counted in
            // Executed.
            if (!blobName.isNull())
                run.openBlob(blobName);
            else {
                run.exec(st.text);
                ++r.Executed;
            }
        });
        if (failure)
            r.Error = errorText(st.line, *failure, st.text);
        if (!r.Error.isEmpty()) {
            r.ErrorLine = st.line;
            run.rollback();
            return r;
        }
    }
    // Reached only when no statement failed; a script without statements also ends here, with
    // Executed at 0.
    r.Ok = true;
    return r;
}

TDataScriptResult ExecuteStatementList(TCustomSQLExec& list, TMyConnection* connection)
{
    TDataScriptResult r;
    // The qualified name calls the base class version directly, past any override in a derived
    // list.
    list.TCustomSQLExec::ExecuteScript();  // the list's own part of a run: Errors back to 0
    if (list.StatementsCount() == 0) {
        list.LogLine(QStringLiteral("Update script is empty."));
        r.Ok = true;
        return r;
    }
    if (!connection) {
        r.Error = QStringLiteral("TMySQLExec(ExecuteScript): Connection property not assigned.");
        list.ErrorMessage(r.Error);
        return r;
    }
    const QString script = list.ScriptFileName();
    // A list without a script name gets an empty folder, which makes openBlob() refuse any BLOB
    // file.
    Runner run{connection, script.isEmpty() ? QString() : QFileInfo(script).absolutePath(), nullptr};
    list.LogLine(QStringLiteral("Updating target database..."));
    for (int i = 0; i < list.StatementsCount(); ++i) {
        TStatement* st = list.GetStatement(i);
        if (st->Disabled) {
            list.LogLine(QStringLiteral("< Skipping statement >: ") + st->Caption());
            continue;
        }
        const QString text = st->SQL().trimmed();
        if (const auto failure = failureOf([&] {
                // Type and ObjName decide here, not the text, so whoever fills the list must store
                // the file name in ObjName as LoadDataScript() does.
                if (st->Typ == stSetBlobFile)
                    run.openBlob(st->ObjName);
                else if (!text.isEmpty()) {
                    run.exec(text);
                    ++r.Executed;
                }
            }))
            r.Error = *failure;
        if (!r.Error.isEmpty()) {
            // A statement without a line number is reported by its position: the third one gives
            // 3.
            r.ErrorLine = st->Line > 0 ? st->Line : i + 1;
            // The statement keeps the bare message; the line and the excerpt are added to r.Error
            // only afterwards.
            st->ErrMsg = r.Error;
            r.Error = errorText(r.ErrorLine, r.Error, text);
            run.rollback();
            list.ErrorMessage(r.Error);
            list.LogLine(QStringLiteral("< Script executed: 1 errors... >"));
            return r;
        }
    }
    list.LogLine(QStringLiteral("< Script executed succesfully! >"));
    r.Ok = true;
    return r;
}

bool LoadDataScript(TCustomSQLExec& list, const QString& fileName, QString* error)
{
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        list.ErrorMessage(text);
        return false;
    };
    list.Clear();
    // The old name is dropped before anything can fail, so a list left empty by a read or decoding
    // error does not point at a former script's folder.
    list.SetScriptFileName(QString());
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("File not found: ") + fileName);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(file.readAll());
    if (decoder.hasError())
        return fail(QStringLiteral("The script %1 is not valid UTF-8.").arg(fileName));
    list.SetScriptFileName(fileName);
    list.LogLine(QStringLiteral("Loading script..."));
    // Takes up to two leading words; the second only tells SET NAMES from other SET statements.
    // "insert into t" gives INSERT and INTO and becomes stInsert. Text that does not begin with a
    // letter stays stStatement.
    static const QRegularExpression firstWord(QStringLiteral("^\\s*([A-Za-z]+)(?:\\s+([A-Za-z]+))?"));
    for (const Statement& st : splitScript(text)) {
        const QString blobName = blobFileStatement(st.text);
        const QRegularExpressionMatch m = firstWord.match(st.text);
        const QString w1 = m.captured(1).toUpper(), w2 = m.captured(2).toUpper();
        TStatType type = stStatement;
        TDbOperation op = odbUnknown;
        if (!blobName.isNull()) {
            if (!IsPlainBlobFileName(blobName)) {
                // One bad name empties the whole list, so a partly loaded script cannot be run.
                list.Clear();
                return fail(errorText(st.line, QStringLiteral("The BLOB file must be a plain file name in the script's folder: %1").arg(blobName), st.text));
            }
            type = stSetBlobFile;
        } else if (w1 == QLatin1String("INSERT") || w1 == QLatin1String("REPLACE")) {
            type = stInsert;
            op = odbInsert;
        } else if (w1 == QLatin1String("UPDATE")) {
            type = stUpdate;
            op = odbUpdate;
        } else if (w1 == QLatin1String("DELETE")) {
            type = stDelete;
            op = odbDelete;
        } else if (w1 == QLatin1String("COMMIT")) {
            type = st_Commit;
            op = odbCommit;
        } else if (w1 == QLatin1String("SET") && w2 == QLatin1String("NAMES")) {
            type = stSetNames;
        } else if (w1 == QLatin1String("SET")) {
            type = stSet;
            op = odbSet;
        }
        TStatement* added = list.Add(st.text, type, blobName.isNull() ? QString() : blobName, dboUnknown, op);
        // The line in the file is what ExecuteStatementList() later reports for a failure.
        if (added)
            added->Line = st.line;
    }
    list.LogLine(QStringLiteral("Script loaded."));
    return true;
}

TDataScriptResult ExecuteStatements(TMyConnection* connection, const std::function<bool(QString& sql, int& line)>& next)
{
    TDataScriptResult r;
    if (!connection) {
        r.Error = QStringLiteral("TMySQLExec(ExecuteScript): Connection property not assigned.");
        return r;
    }
    // There is no folder and no BLOB file here, so a statement with a :h reference outside quotes
    // fails.
    Runner run{connection, QString(), nullptr};
    QString text;
    int line = 0;
    // Statements are pulled one at a time, so a long series need not be in memory together. next()
    // sets the text and the line to report, and false ends the run; blank texts are passed over
    // uncounted.
    while (next(text, line)) {
        text = text.trimmed();
        if (text.isEmpty())
            continue;
        if (const auto failure = failureOf([&] {
                run.exec(text);
                ++r.Executed;
            }))
            r.Error = *failure;
        if (!r.Error.isEmpty()) {
            r.ErrorLine = line;
            r.Error = errorText(line, r.Error, text);
            run.rollback();
            return r;
        }
    }
    r.Ok = true;
    return r;
}
