#include "backup/CloneObject.h"

#include "backup/BackupQueries.h"

#include "backup/MyDumpNames.h"
#include "driver/DriverErrors.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "editor/MyParser.h"

#include <QHash>
#include <QRegularExpression>

namespace {

QString qualified(const QString& db, const QString& name)
{
    return TMyDumpNames::QuoteIdent(db) + QLatin1Char('.') + TMyDumpNames::QuoteIdent(name);
}

EDatabaseError notUnderstood()
{
    return EDatabaseError(QStringLiteral("The CREATE statement of the source was not understood."));
}

/// One token of the statement as the SQL lexer reads it under the session's mode.
struct Token {
    qsizetype start = 0;
    qsizetype end = 0;
    int code = 0;
};

/// The statement's tokens, blanks and comments included. A quote doubled inside a string or a
/// quoted name (which the lexer gives as two pieces side by side) joins its token again.
QList<Token> tokensOf(const QString& text, bool ansiQuotes, bool backslashEscapes)
{
    TMyParser lexer(text);
    lexer.SetOmitBlank(false);
    lexer.SetOmitComment(false);
    lexer.SetQuotedString(true);
    lexer.SetUppered(false);
    lexer.SetBackslashEscapes(backslashEscapes);
    lexer.SetAnsiQuotes(ansiQuotes);
    QList<Token> out;
    try {
        for (;;) {
            const int code = lexer.GetNextCode();
            if (code == TMyParser::lexEnd)
                break;
            const qsizetype start = lexer.TokenStart();
            const qsizetype end = start + lexer.TokenLength();
            if (!out.isEmpty() && out.last().end == start && out.last().code == code
                && (code == TMyParser::lexString || code == TMyParser::lexIdent)
                && TMyParser::IsSymbolChar(text.at(start)) && text.at(start) == text.at(out.last().start)) {
                out.last().end = end;
                continue;
            }
            out << Token{start, end, code};
        }
    } catch (const EParserError&) {
        throw notUnderstood();
    }
    return out;
}

} // namespace

QString TCloneObject::CloneConstraintName(const QString& newName, const QString& constraint)
{
    return (newName + QLatin1Char('_') + constraint).left(64);
}

QString TCloneObject::CloneCreateStatement(const QString& showCreate, const QString& targetDb,
                                           const QString& newName, const QString& sourceDb,
                                           const QString& sourceTable, bool ansiQuotes, bool backslashEscapes)
{
    const QString& text = showCreate;
    const QList<Token> tokens = tokensOf(text, ansiQuotes, backslashEscapes);
    auto isGap = [&](qsizetype i) {
        return tokens[i].code == TMyParser::lexBlank || tokens[i].code == TMyParser::lexComment;
    };
    auto nextSignificant = [&](qsizetype i) {
        for (++i; i < tokens.size() && isGap(i); ++i) {
        }
        return i;
    };
    auto span = [&](qsizetype i) { return QStringView(text).mid(tokens[i].start, tokens[i].end - tokens[i].start); };
    auto isQuotedName = [&](qsizetype i) {
        const QChar q = text.at(tokens[i].start);
        return tokens[i].code == TMyParser::lexIdent && (q == QLatin1Char('`') || (ansiQuotes && q == QLatin1Char('"')));
    };
    auto isWord = [&](qsizetype i, QLatin1String word) {
        return i < tokens.size() && !isQuotedName(i) && tokens[i].code != TMyParser::lexString
            && span(i).compare(word, Qt::CaseInsensitive) == 0;
    };
    // A name: quoted, or a bare identifier that is no keyword of an element.
    auto isName = [&](qsizetype i) {
        if (i >= tokens.size())
            return false;
        if (isQuotedName(i))
            return true;
        const QChar c = text.at(tokens[i].start);
        if (!(TMyParser::IsLetterChar(c) || c == QLatin1Char('_')))
            return false;
        for (const char* word : {"FOREIGN", "CHECK", "PRIMARY", "UNIQUE", "KEY", "INDEX"})
            if (isWord(i, QLatin1String(word)))
                return false;
        return true;
    };
    auto nameAt = [&](qsizetype i) { return TMyDumpNames::Unquote(span(i).toString()); };
    auto isSymbol = [&](qsizetype i, char c) {
        return i < tokens.size() && tokens[i].end - tokens[i].start == 1 && text.at(tokens[i].start) == QLatin1Char(c)
            && tokens[i].code != TMyParser::lexString && tokens[i].code != TMyParser::lexIdent;
    };

    // Replacements of token ranges [first, last] by a text, in order.
    struct Change {
        qsizetype first, last;
        QString by;
    };
    QList<Change> changes;

    // The head: "CREATE ... TABLE name" or "CREATE ... VIEW name"; only that name is replaced.
    qsizetype i = nextSignificant(-1);
    if (!isWord(i, QLatin1String("CREATE")))
        throw notUnderstood();
    for (i = nextSignificant(i); i < tokens.size(); i = nextSignificant(i)) {
        if (isWord(i, QLatin1String("TABLE")) || isWord(i, QLatin1String("VIEW")))
            break;
        if (isSymbol(i, '(') || isWord(i, QLatin1String("AS")))
            throw notUnderstood();
    }
    i = nextSignificant(i);
    if (!isName(i))
        throw notUnderstood();
    qsizetype last = i;
    if (isSymbol(i + 1, '.') && i + 2 < tokens.size() && isName(i + 2))
        last = i + 2;
    changes << Change{i, last, qualified(targetDb, newName)};

    // The table's elements: "CONSTRAINT name" counts only where an element starts (after the
    // opening parenthesis or a comma at the first level); strings and quoted names are tokens of
    // their own, so nothing inside them is ever taken for an element.
    int depth = 0;
    bool elementStart = false; // at the start of an element of the table's list
    bool inConstraint = false; // inside a CONSTRAINT element whose name was replaced
    for (i = nextSignificant(last); i < tokens.size(); i = nextSignificant(i)) {
        if (isSymbol(i, '(')) {
            ++depth;
            elementStart = depth == 1;
            continue;
        }
        if (isSymbol(i, ')')) {
            if (depth == 1)
                inConstraint = false;
            --depth;
            elementStart = false;
            continue;
        }
        if (isSymbol(i, ',') && depth == 1) {
            elementStart = true;
            inConstraint = false;
            continue;
        }
        if (depth == 1 && elementStart && isWord(i, QLatin1String("CONSTRAINT"))) {
            const qsizetype j = nextSignificant(i);
            if (isName(j)) {
                changes << Change{j, j, TMyDumpNames::QuoteIdent(CloneConstraintName(newName, nameAt(j)))};
                i = j;
                elementStart = false;
                inConstraint = true;
                continue;
            }
        }
        if (depth == 1 && inConstraint && !sourceDb.isEmpty() && isWord(i, QLatin1String("REFERENCES"))) {
            // A reference without its database: to the source table itself it becomes the
            // clone, any other keeps pointing into the source's database.
            const qsizetype j = nextSignificant(i);
            if (isName(j) && !isSymbol(nextSignificant(j), '.')) {
                const QString referenced = nameAt(j);
                changes << Change{j, j,
                                  referenced == sourceTable ? qualified(targetDb, newName)
                                                            : qualified(sourceDb, referenced)};
                i = j;
                continue;
            }
        }
        elementStart = false;
    }

    QString out;
    out.reserve(text.size() + 64);
    qsizetype at = 0;
    for (const Change& c : changes) {
        out += QStringView(text).mid(at, tokens[c.first].start - at);
        out += c.by;
        at = tokens[c.last].end;
    }
    out += QStringView(text).mid(at);
    return out;
}

bool TCloneObject::Exists(const QString& db, const QString& name) const
{
    return !QueryColumn(FConnection, QStringLiteral("SELECT 1 FROM information_schema.TABLES WHERE TABLE_SCHEMA = %1 "
                                             "AND TABLE_NAME = %2")
                                  .arg(TMyDumpNames::StringLiteral(db), TMyDumpNames::StringLiteral(name)))
                .isEmpty();
}

namespace {

/// True when the session's sql_mode has ANSI_QUOTES.
bool sessionAnsiQuotes(TMyConnection* connection)
{
    return QueryColumn(connection, QStringLiteral("SELECT @@SESSION.sql_mode"))
        .value(0)
        .split(QLatin1Char(','))
        .contains(QLatin1String("ANSI_QUOTES"), Qt::CaseInsensitive);
}

/// The server writes SHOW CREATE texts with backslash escapes whatever the session's mode, so
/// the clone reads and runs them with NO_BACKSLASH_ESCAPES left out of the session's mode (the
/// rest kept: ANSI_QUOTES, PIPES_AS_CONCAT... mean the same in the text as when it was read);
/// the session's own mode comes back when the clone ends, however it ends.
class EscapesOnForTheClone {
public:
    explicit EscapesOnForTheClone(TMyConnection* connection) : FConnection(connection)
    {
        if (!connection->NoBackslashEscapes())
            return;
        connection->ExecSQL(QStringLiteral(
            "SET @clone_sql_mode = @@SESSION.sql_mode, SESSION sql_mode = "
            "TRIM(BOTH ',' FROM REPLACE(CONCAT(',', @@SESSION.sql_mode, ','), ',NO_BACKSLASH_ESCAPES,', ','))"));
        FRestore = true;
    }
    ~EscapesOnForTheClone()
    {
        if (!FRestore)
            return;
        try {
            FConnection->ExecSQL(QStringLiteral("SET SESSION sql_mode = @clone_sql_mode"));
        } catch (...) {
        }
    }
    EscapesOnForTheClone(const EscapesOnForTheClone&) = delete;
    EscapesOnForTheClone& operator=(const EscapesOnForTheClone&) = delete;

private:
    TMyConnection* FConnection;
    bool FRestore = false;
};

/// The session's settings for copying the rows, its own back afterwards however the copy ends:
/// no foreign key checks, NO_AUTO_VALUE_ON_ZERO (an AUTO_INCREMENT 0 stays 0), no strict mode
/// for a table with ENUM columns (a server stores the empty index-0 value in no other way; the
/// warnings are checked instead) and, for a history, rows written with their own row start
/// and end.
class CopyMode {
public:
    CopyMode(TMyConnection* connection, bool enumeration, bool history) : FConnection(connection), FHistory(history)
    {
        FMode = QueryColumn(connection, QStringLiteral("SELECT @@SESSION.sql_mode")).value(0);
        QStringList modes;
        for (const QString& m : FMode.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (!enumeration || (m != QLatin1String("STRICT_TRANS_TABLES") && m != QLatin1String("STRICT_ALL_TABLES")))
                modes << m;
        if (!modes.contains(QLatin1String("NO_AUTO_VALUE_ON_ZERO")))
            modes << QStringLiteral("NO_AUTO_VALUE_ON_ZERO");
        QString sql = QStringLiteral("SET @clone_fk = @@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS = 0, SESSION sql_mode = %1")
                          .arg(TMyDumpNames::StringLiteral(modes.join(QLatin1Char(','))));
        if (history)
            sql += QStringLiteral(", @clone_history = @@SESSION.system_versioning_insert_history, "
                                  "SESSION system_versioning_insert_history = 1");
        connection->ExecSQL(sql);
    }
    ~CopyMode()
    {
        if (!FConnection->Connected())
            return;
        try {
            QString sql = QStringLiteral("SET FOREIGN_KEY_CHECKS = @clone_fk, SESSION sql_mode = %1")
                              .arg(TMyDumpNames::StringLiteral(FMode));
            if (FHistory)
                sql += QStringLiteral(", SESSION system_versioning_insert_history = @clone_history");
            FConnection->ExecSQL(sql);
        } catch (...) {
        }
    }
    CopyMode(const CopyMode&) = delete;
    CopyMode& operator=(const CopyMode&) = delete;

private:
    TMyConnection* FConnection;
    QString FMode;
    bool FHistory;
};

} // namespace

void TCloneObject::Clone(const QString& sourceDb, const QString& table, const QString& targetDb,
                         const QString& newName, bool includeData, bool replace)
{
    if (newName.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Enter the name of the new table."));
    if (sourceDb == targetDb && table == newName)
        throw EDatabaseError(QStringLiteral("The new table must have a name of its own."));
    const EscapesOnForTheClone escapes(FConnection);
    const bool view = !QueryColumn(FConnection, QStringLiteral("SELECT 1 FROM information_schema.VIEWS WHERE "
                                                        "TABLE_SCHEMA = %1 AND TABLE_NAME = %2")
                                             .arg(TMyDumpNames::StringLiteral(sourceDb),
                                                  TMyDumpNames::StringLiteral(table)))
                           .isEmpty();
    const QString create = QueryColumn(FConnection,
                                (view ? QStringLiteral("SHOW CREATE VIEW ") : QStringLiteral("SHOW CREATE TABLE ")) +
                                    qualified(sourceDb, table),
                                1)
                               .value(0);
    // The server writes the statement's names in double quotes under ANSI_QUOTES.
    const QString statement = CloneCreateStatement(create, targetDb, newName, sourceDb, table,
                                                   sessionAnsiQuotes(FConnection), !FConnection->NoBackslashEscapes());
    if (Exists(targetDb, newName)) {
        if (!replace)
            throw EDatabaseError(QStringLiteral("%1 already exists.").arg(qualified(targetDb, newName)));
        const bool targetIsView = !QueryColumn(FConnection, QStringLiteral("SELECT 1 FROM information_schema.VIEWS WHERE "
                                                                    "TABLE_SCHEMA = %1 AND TABLE_NAME = %2")
                                                         .arg(TMyDumpNames::StringLiteral(targetDb),
                                                              TMyDumpNames::StringLiteral(newName)))
                                       .isEmpty();
        FConnection->ExecSQL((targetIsView ? QStringLiteral("DROP VIEW ") : QStringLiteral("DROP TABLE ")) +
                             qualified(targetDb, newName));
    }
    FConnection->ExecSQL(statement);
    if (view || !includeData)
        return;
    // Stored columns only: generated ones are computed by the server again (a versioned table's
    // row start and end are copied below, when its history is).
    TMyQuery q;
    q.SetConnection(FConnection);
    q.SetParamCheck(false);
    q.SetSQL(QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, EXTRA FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = %1 "
                            "AND TABLE_NAME = %2 ORDER BY ORDINAL_POSITION")
                 .arg(TMyDumpNames::StringLiteral(sourceDb), TMyDumpNames::StringLiteral(table)));
    q.Open();
    QStringList targets, values, enums;
    QHash<QString, QString> types;
    for (int r = 0; r < q.RecordCount(); ++r) {
        const QString name = q.StringValue(r, 0);
        types.insert(name.toLower(), q.StringValue(r, 1).toLower());
        if (q.StringValue(r, 2).contains(QLatin1String("GENERATED"), Qt::CaseInsensitive))
            continue;
        const QString quoted = TMyDumpNames::QuoteIdent(name);
        targets << quoted;
        // An ENUM by its index: the definitions are the same, and so the empty index-0 value
        // comes along too (its value, '', names no member).
        const bool enumeration = q.StringValue(r, 1).compare(QLatin1String("enum"), Qt::CaseInsensitive) == 0;
        values << (enumeration ? quoted + QStringLiteral(" + 0") : quoted);
        if (enumeration)
            enums << quoted;
    }

    // A system-versioned table: its history comes along where the server lets rows be written
    // with their own row start and end.
    QString history;
    const bool versioned = !QueryColumn(FConnection, QStringLiteral("SELECT 1 FROM information_schema.TABLES WHERE TABLE_SCHEMA = %1 "
                                                                    "AND TABLE_NAME = %2 AND TABLE_TYPE = 'SYSTEM VERSIONED'")
                                                         .arg(TMyDumpNames::StringLiteral(sourceDb), TMyDumpNames::StringLiteral(table)))
                               .isEmpty();
    bool withHistory = false;
    if (versioned) {
        static const QRegularExpression period(
            QStringLiteral(R"(PERIOD\s+FOR\s+SYSTEM_TIME\s*\(\s*(`(?:[^`]|``)+`|"(?:[^"]|"")+"|\w+)\s*,\s*(`(?:[^`]|``)+`|"(?:[^"]|"")+"|\w+)\s*\))"),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = period.match(create);
        const auto unquote = [](QString n) {
            if (n.size() >= 2 && (n.startsWith(QLatin1Char('"')) || n.startsWith(QLatin1Char('`'))))
                n = n.mid(1, n.size() - 2).replace(QString(2, n.at(0)), QString(n.at(0)));
            return n;
        };
        const QString start = m.hasMatch() ? unquote(m.captured(1)) : QStringLiteral("ROW_START");
        const QString end = m.hasMatch() ? unquote(m.captured(2)) : QStringLiteral("ROW_END");
        const bool canInsertHistory =
            !QueryColumn(FConnection, QStringLiteral("SHOW VARIABLES LIKE 'system_versioning_insert_history'")).isEmpty();
        const bool byTransaction = types.value(start.toLower()).contains(QLatin1String("int"));
        if (!canInsertHistory)
            history = QStringLiteral("this server cannot write rows with their own row start and end");
        else if (byTransaction)
            history = QStringLiteral("its rows are versioned by transaction ids, which belong to the source's transactions");
        else {
            withHistory = true;
            targets << TMyDumpNames::QuoteIdent(start) << TMyDumpNames::QuoteIdent(end);
            values << TMyDumpNames::QuoteIdent(start) << TMyDumpNames::QuoteIdent(end);
        }
        if (!withHistory)
            Notes << QStringLiteral("The history of the system-versioned table %1 was not copied (%2): %3 holds its current rows only.")
                         .arg(qualified(sourceDb, table), history, qualified(targetDb, newName));
    }

    const QString into = qualified(targetDb, newName);
    try {
        const CopyMode mode(FConnection, !enums.isEmpty(), withHistory);
        FConnection->ExecSQL(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4%5")
                                 .arg(into, targets.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")),
                                      qualified(sourceDb, table),
                                      withHistory ? QStringLiteral(" FOR SYSTEM_TIME ALL") : QString()));
        // Any warning fails the clone, those of the empty ENUM values excepted (one each).
        const unsigned int count = FConnection->WarningCount();
        if (count > 0) {
            QStringList messages;
            TMyQuery w;
            w.SetConnection(FConnection);
            w.SetParamCheck(false);
            w.SetSQL(QStringLiteral("SHOW WARNINGS"));
            w.Open();
            for (; !w.Eof() && messages.size() < 10; w.Next())
                messages << w.FieldByName(QStringLiteral("Message")).AsString();
            qulonglong zeros = 0;
            if (!enums.isEmpty()) {
                QStringList sums;
                for (const QString& e : enums)
                    sums << QStringLiteral("COALESCE(SUM(%1 + 0 = 0), 0)").arg(e);
                zeros = QueryColumn(FConnection, QStringLiteral("SELECT %1 FROM %2%3")
                                                     .arg(sums.join(QStringLiteral(" + ")), into,
                                                          withHistory ? QStringLiteral(" FOR SYSTEM_TIME ALL") : QString()))
                            .value(0)
                            .toULongLong();
            }
            if (count != zeros)
                throw EDatabaseError(QStringLiteral("The server warned %1 time(s) while copying the rows: %2")
                                         .arg(count)
                                         .arg(messages.join(QStringLiteral("; "))));
        }
    } catch (...) {
        try {
            FConnection->ExecSQL(QStringLiteral("DROP TABLE ") + into);
        } catch (...) {
        }
        throw;
    }
}
