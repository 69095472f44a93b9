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
    // Constraint lines of SHOW CREATE TABLE: "  CONSTRAINT `name` ..." each on its own line.
    QStringList lines = text.split(QLatin1Char('\n'));
    static const QString key = QStringLiteral("  CONSTRAINT ");
    for (QString& line : lines) {
        if (!line.startsWith(key))
            continue;
        const qsizetype n = quotedLength(line, key.size());
        if (n == 0)
            continue;
        const QString old = TMyDumpNames::Unquote(line.mid(key.size(), n));
        line.replace(key.size(), n, TMyDumpNames::QuoteIdent(CloneConstraintName(newName, old)));
        // A reference without its database: to the source table itself it becomes the clone,
        // any other keeps pointing into the source's database.
        static const QString refs = QStringLiteral(" REFERENCES ");
        const qsizetype r = line.indexOf(refs);
        if (r < 0 || sourceDb.isEmpty())
            continue;
        const qsizetype start = r + refs.size();
        const qsizetype rn = quotedLength(line, start);
        if (rn == 0 || line.mid(start + rn, 1) == QLatin1String("."))
            continue;
        const QString referenced = TMyDumpNames::Unquote(line.mid(start, rn));
        line.replace(start, rn, referenced == sourceTable ? qualified(targetDb, newName)
                                                          : qualified(sourceDb, referenced));
    }
    return lines.join(QLatin1Char('\n'));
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
