#include "backup/CloneObject.h"

#include "backup/BackupQueries.h"

#include "backup/MyDumpNames.h"
#include "driver/DriverErrors.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"

#include <QRegularExpression>

namespace {

QString qualified(const QString& db, const QString& name)
{
    return TMyDumpNames::QuoteIdent(db) + QLatin1Char('.') + TMyDumpNames::QuoteIdent(name);
}

/// Length of a back-quoted name starting at `pos` (quotes included), 0 when none starts there.
qsizetype quotedLength(const QString& text, qsizetype pos)
{
    if (pos >= text.size() || text.at(pos) != QLatin1Char('`'))
        return 0;
    for (qsizetype i = pos + 1; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('`'))
            continue;
        if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('`')) {
            ++i;
            continue;
        }
        return i - pos + 1;
    }
    return 0;
}

} // namespace

QString TCloneObject::CloneConstraintName(const QString& newName, const QString& constraint)
{
    return (newName + QLatin1Char('_') + constraint).left(64);
}

QString TCloneObject::CloneCreateStatement(const QString& showCreate, const QString& targetDb,
                                           const QString& newName, const QString& sourceDb,
                                           const QString& sourceTable)
{
    QString text = showCreate;
    // The head: "CREATE TABLE `t`" or "CREATE ... VIEW `v`"; only the first name is replaced.
    static const QRegularExpression head(QStringLiteral(
        "^CREATE\\s+(?:ALGORITHM=\\w+\\s+)?(?:DEFINER=(?:`(?:[^`]|``)*`|[^@\\s]+)@(?:`(?:[^`]|``)*`|\\S+)\\s+)?"
        "(?:SQL\\s+SECURITY\\s+\\w+\\s+)?(?:TEMPORARY\\s+)?(TABLE|VIEW)\\s+"));
    const QRegularExpressionMatch m = head.match(text);
    if (!m.hasMatch())
        throw EDatabaseError(QStringLiteral("The CREATE statement of the source was not understood."));
    const qsizetype at = m.capturedEnd();
    const qsizetype len = quotedLength(text, at);
    if (len == 0)
        throw EDatabaseError(QStringLiteral("The CREATE statement of the source was not understood."));
    text.replace(at, len, qualified(targetDb, newName));
    // The table's elements are read from the statement itself: "CONSTRAINT `name`" counts only
    // where an element starts (after the opening parenthesis or a comma at the first level),
    // never inside a quoted name or a literal, whatever line breaks those hold.
    QString out;
    out.reserve(text.size() + 64);
    const qsizetype n = text.size();
    int depth = 0;
    bool elementStart = false;   // at the start of an element of the table's list
    bool inConstraint = false;   // inside a CONSTRAINT element whose name was replaced
    auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); };
    auto wordAt = [&](qsizetype i, QLatin1String word) {
        const qsizetype len = word.size();
        return i + len <= n && QStringView(text).mid(i, len).compare(word, Qt::CaseInsensitive) == 0 &&
               (i + len == n || !isWordChar(text.at(i + len))) && (i == 0 || !isWordChar(text.at(i - 1)));
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('`')) {
            const qsizetype len = quotedLength(text, i);
            const qsizetype take = len > 0 ? len : n - i;
            out += QStringView(text).mid(i, take);
            i += take;
            elementStart = false;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            while (j < n) {
                if (text.at(j) == QLatin1Char('\\')) {
                    j += 2;
                    continue;
                }
                if (text.at(j) == c) {
                    if (j + 1 < n && text.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            const qsizetype take = qMin(n, j + 1) - i;
            out += QStringView(text).mid(i, take);
            i += take;
            elementStart = false;
            continue;
        }
        if (c == QLatin1Char('(')) {
            ++depth;
            elementStart = depth == 1;
            out += c;
            ++i;
            continue;
        }
        if (c == QLatin1Char(')')) {
            if (depth == 1)
                inConstraint = false;
            --depth;
            elementStart = false;
            out += c;
            ++i;
            continue;
        }
        if (c == QLatin1Char(',') && depth == 1) {
            elementStart = true;
            inConstraint = false;
            out += c;
            ++i;
            continue;
        }
        if (c.isSpace()) {
            out += c;
            ++i;
            continue;
        }
        if (depth == 1 && elementStart && wordAt(i, QLatin1String("CONSTRAINT"))) {
            qsizetype j = i + 10;
            while (j < n && text.at(j).isSpace())
                ++j;
            const qsizetype len = quotedLength(text, j);
            if (len > 0) {
                const QString old = TMyDumpNames::Unquote(text.mid(j, len));
                out += QStringView(text).mid(i, j - i);
                out += TMyDumpNames::QuoteIdent(CloneConstraintName(newName, old));
                i = j + len;
                elementStart = false;
                inConstraint = true;
                continue;
            }
        }
        if (depth == 1 && inConstraint && !sourceDb.isEmpty() && wordAt(i, QLatin1String("REFERENCES"))) {
            // A reference without its database: to the source table itself it becomes the
            // clone, any other keeps pointing into the source's database.
            qsizetype j = i + 10;
            while (j < n && text.at(j).isSpace())
                ++j;
            const qsizetype len = quotedLength(text, j);
            if (len > 0 && text.mid(j + len, 1) != QLatin1String(".")) {
                const QString referenced = TMyDumpNames::Unquote(text.mid(j, len));
                out += QStringView(text).mid(i, j - i);
                out += referenced == sourceTable ? qualified(targetDb, newName) : qualified(sourceDb, referenced);
                i = j + len;
                continue;
            }
        }
        elementStart = false;
        // A word or other character: copied whole.
        if (isWordChar(c)) {
            qsizetype j = i;
            while (j < n && isWordChar(text.at(j)))
                ++j;
            out += QStringView(text).mid(i, j - i);
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

bool TCloneObject::Exists(const QString& db, const QString& name) const
{
    return !QueryColumn(FConnection, QStringLiteral("SELECT 1 FROM information_schema.TABLES WHERE TABLE_SCHEMA = %1 "
                                             "AND TABLE_NAME = %2")
                                  .arg(TMyDumpNames::StringLiteral(db), TMyDumpNames::StringLiteral(name)))
                .isEmpty();
}

void TCloneObject::Clone(const QString& sourceDb, const QString& table, const QString& targetDb,
                         const QString& newName, bool includeData, bool replace)
{
    if (newName.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Enter the name of the new table."));
    if (sourceDb == targetDb && table == newName)
        throw EDatabaseError(QStringLiteral("The new table must have a name of its own."));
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
    const QString statement = CloneCreateStatement(create, targetDb, newName, sourceDb, table);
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
    // Stored columns only: generated ones are computed by the server again.
    const QStringList columns = QueryColumn(
        FConnection, QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = %1 AND "
                                    "TABLE_NAME = %2 AND EXTRA NOT LIKE '%GENERATED%' ORDER BY ORDINAL_POSITION")
                         .arg(TMyDumpNames::StringLiteral(sourceDb), TMyDumpNames::StringLiteral(table)));
    QStringList quoted;
    for (const QString& c : columns)
        quoted << TMyDumpNames::QuoteIdent(c);
    const QString list = quoted.join(QStringLiteral(", "));
    try {
        FConnection->ExecSQL(QStringLiteral("SET @clone_fk = @@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS = 0"));
        FConnection->ExecSQL(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                                 .arg(qualified(targetDb, newName), list, qualified(sourceDb, table)));
        FConnection->ExecSQL(QStringLiteral("SET FOREIGN_KEY_CHECKS = @clone_fk"));
    } catch (...) {
        try {
            FConnection->ExecSQL(QStringLiteral("SET FOREIGN_KEY_CHECKS = @clone_fk"));
            FConnection->ExecSQL(QStringLiteral("DROP TABLE ") + qualified(targetDb, newName));
        } catch (...) {
        }
        throw;
    }
}
