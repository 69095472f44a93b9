#include "backup/MyBackup.h"

#include "backup/BackupQueries.h"

#include "backup/ExportDb.h"
#include "backup/MyDumpNames.h"
#include "driver/DriverErrors.h"
#include "driver/MyConnection.h"
#include "driver/MyConnectionPrivate.h"
#include "driver/MyQuery.h"
#include "driver/MySQLText.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <mysql.h>

#include <cstring>

namespace {

/// Serves LOAD DATA LOCAL for exactly one file: any other name the server asks for is refused.
struct LocalFile {
    QByteArray allowed;
    QFile file;
    QString error;
};

int localInit(void** ptr, const char* filename, void* userdata)
{
    auto* lf = static_cast<LocalFile*>(userdata);
    *ptr = lf;
    if (QByteArray(filename) != lf->allowed) {
        lf->error = QStringLiteral("The server asked for the file \"%1\", not the one chosen.")
                        .arg(QString::fromLocal8Bit(filename));
        return 1;
    }
    lf->file.setFileName(QString::fromLocal8Bit(filename));
    if (!lf->file.open(QIODevice::ReadOnly)) {
        lf->error = QStringLiteral("Cannot read \"%1\": %2").arg(lf->file.fileName(), lf->file.errorString());
        return 1;
    }
    return 0;
}

int localRead(void* ptr, char* buf, unsigned int len)
{
    auto* lf = static_cast<LocalFile*>(ptr);
    const qint64 n = lf->file.read(buf, len);
    if (n < 0)
        lf->error = lf->file.errorString();
    return int(n);
}

void localEnd(void* ptr)
{
    if (ptr)
        static_cast<LocalFile*>(ptr)->file.close();
}

int localError(void* ptr, char* msg, unsigned int len)
{
    auto* lf = static_cast<LocalFile*>(ptr);
    const QByteArray text = (lf && !lf->error.isEmpty() ? lf->error : QStringLiteral("Local file refused")).toUtf8();
    if (len > 0) {
        const size_t n = std::min<size_t>(len - 1, size_t(text.size()));
        std::memcpy(msg, text.constData(), n);
        msg[n] = 0;
    }
    return 2000; // CR_UNKNOWN_ERROR
}

bool isNoValue(const QString& s) { return s.trimmed().isEmpty(); }

} // namespace

void TMyBackup::SetTableNames(const QString& names)
{
    FTables.clear();
    for (const QString& piece : TMyDumpNames::SplitList(names))
        FTables << TMyDumpNames::Unquote(piece);
}

QString TMyBackup::DecodeEscapes(const QString& text)
{
    if (text == QLatin1String("\"\""))
        return QStringLiteral("\"");
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\\') || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        const QChar n = text.at(++i);
        switch (n.unicode()) {
        case 't': out += QLatin1Char('\t'); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case '0': out += QChar(0); break;
        case 'b': out += QLatin1Char('\b'); break;
        case 'Z': out += QChar(0x1a); break;
        default: out += n; break; // \\ \' \" and any other character stand for themselves
        }
    }
    return out;
}

namespace {

/// A plain quoted string (file names and FIELDS/LINES options take no other form of literal),
/// escaped for the session's own sql_mode.
QString plainLiteral(const TMyConnection* connection, const QString& text)
{
    return connection ? connection->QuoteString(text) : MySQLText::QuoteString(text);
}

} // namespace

namespace {

/// The session's sql_mode for one load, the session's own back afterwards however the load
/// ends: NO_AUTO_VALUE_ON_ZERO, so that an AUTO_INCREMENT 0 stays 0, and, for a table with ENUM
/// columns, no strict mode (a server stores the empty index-0 value in no other way; any
/// warning then makes the load fail, those of the index-0 values excepted).
class LoadMode {
public:
    LoadMode(TMyConnection* connection, bool enumeration) : FConnection(connection)
    {
        FMode = QueryColumn(connection, QStringLiteral("SELECT @@SESSION.sql_mode")).value(0);
        QStringList modes;
        for (const QString& m : FMode.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (!enumeration || (m != QLatin1String("STRICT_TRANS_TABLES") && m != QLatin1String("STRICT_ALL_TABLES")))
                modes << m;
        if (!modes.contains(QLatin1String("NO_AUTO_VALUE_ON_ZERO")))
            modes << QStringLiteral("NO_AUTO_VALUE_ON_ZERO");
        const QString mode = modes.join(QLatin1Char(','));
        if (mode == FMode)
            return;
        connection->ExecSQL(QStringLiteral("SET SESSION sql_mode = %1").arg(TMyDumpNames::StringLiteral(mode)));
        FRestore = true;
    }
    ~LoadMode()
    {
        if (!FRestore || !FConnection->Connected())
            return;
        try {
            FConnection->ExecSQL(QStringLiteral("SET SESSION sql_mode = %1").arg(TMyDumpNames::StringLiteral(FMode)));
        } catch (...) {
        }
    }
    LoadMode(const LoadMode&) = delete;
    LoadMode& operator=(const LoadMode&) = delete;

private:
    TMyConnection* FConnection;
    QString FMode;
    bool FRestore = false;
};

} // namespace

QString TMyBackup::literal(const QString& text) const { return plainLiteral(Connection, DecodeEscapes(text)); }

QString TMyBackup::table(const QString& name) const
{
    const QString db = Database.isEmpty() && Connection ? Connection->Database() : Database;
    return db.isEmpty() ? TMyDumpNames::QuoteIdent(name)
                        : TMyDumpNames::QuoteIdent(db) + QLatin1Char('.') + TMyDumpNames::QuoteIdent(name);
}

QString TMyBackup::columns() const
{
    QStringList out;
    for (const QString& f : TMyDumpNames::SplitList(Fields))
        out << TMyDumpNames::QuoteIdent(TMyDumpNames::Unquote(f));
    return out.join(QLatin1Char(','));
}

QString TMyBackup::FileOf(const QString& tableName) const
{
    return TExportDb::FileInFolder(Path.isEmpty() ? QStringLiteral(".") : Path, tableName, QString());
}

QList<TMyBackup::Column> TMyBackup::columnsOf(const QString& t) const
{
    const QList<Column> known = FColumns.value(t);
    if (isNoValue(Fields))
        return known;
    // The chosen columns, with what the server said of them.
    QList<Column> out;
    for (const QString& f : TMyDumpNames::SplitList(Fields)) {
        Column c;
        c.name = TMyDumpNames::Unquote(f);
        for (const Column& k : known)
            if (k.name.compare(c.name, Qt::CaseInsensitive) == 0)
                c = k;
        out << c;
    }
    return out;
}

void TMyBackup::readColumns(const QString& t)
{
    const QString db = Database.isEmpty() ? Connection->Database() : Database;
    TMyQuery q;
    q.SetConnection(Connection);
    q.SetParamCheck(false);
    q.SetSQL(QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, IS_GENERATED, CHARACTER_SET_NAME, COLUMN_TYPE, EXTRA FROM information_schema.COLUMNS "
                            "WHERE TABLE_SCHEMA = %1 AND TABLE_NAME = %2 ORDER BY ORDINAL_POSITION")
                 .arg(TMyDumpNames::StringLiteral(db), TMyDumpNames::StringLiteral(t)));
    q.Open();
    QList<Column> cols;
    for (int r = 0; r < q.RecordCount(); ++r) {
        if (q.StringValue(r, 2).compare(QLatin1String("ALWAYS"), Qt::CaseInsensitive) == 0)
            continue; // the server computes it
        Column c;
        c.name = q.StringValue(r, 0);
        const QString type = q.StringValue(r, 1).toLower();
        c.bit = type == QLatin1String("bit");
        c.single = type == QLatin1String("float");
        const QString full = q.StringValue(r, 4).toLower();
        c.typed = type == QLatin1String("inet6") || type == QLatin1String("uuid") || type == QLatin1String("inet4")
            || full.startsWith(QLatin1String("inet6")) || full.startsWith(QLatin1String("uuid"))
            || full.startsWith(QLatin1String("inet4"));
        c.enumeration = type == QLatin1String("enum");
        c.autoIncrement = q.StringValue(r, 5).contains(QLatin1String("auto_increment"), Qt::CaseInsensitive);
        const QString cs = q.StringValue(r, 3).toLower();
        c.text = !cs.isEmpty() && cs != QLatin1String("binary") && !cs.startsWith(QLatin1String("utf8"));
        cols << c;
    }
    FColumns.insert(t, cols);
}

QString TMyBackup::BackupStatement(const QString& t) const
{
    // Every column by name (SELECT * leaves out invisible ones); a BIT column as its number and
    // a FLOAT with all its digits, so that the import gives back the same value.
    QString list;
    const QList<Column> cols = columnsOf(t);
    if (cols.isEmpty()) {
        list = isNoValue(Fields) ? QStringLiteral("*") : columns();
    } else {
        QStringList items;
        for (const Column& c : cols) {
            const QString n = TMyDumpNames::QuoteIdent(c.name);
            // An ENUM by its value (in hex: any character set, any byte), and its empty index-0
            // value, which no value names, as "0".
            items << (c.enumeration ? QStringLiteral("IF(%1 + 0 = 0, '0', CONCAT('x', HEX(%1)))").arg(n)
                      : c.bit    ? n + QStringLiteral(" + 0")
                      : c.single ? QStringLiteral("CAST(%1 AS DOUBLE)").arg(n)
                      : c.text   ? QStringLiteral("HEX(%1)").arg(n)
                                 : n);
        }
        list = items.join(QLatin1Char(','));
    }
    // Bytes unconverted, escaped byte by byte, which the import reads back the same way; text in
    // other character sets goes in hex (in Shift_JIS a character may hold the escape byte, and
    // not every set maps to Unicode and back byte for byte).
    return QStringLiteral("SELECT ") + list +
        QStringLiteral(" INTO OUTFILE ") + plainLiteral(Connection, FileOf(t)) + QStringLiteral(" CHARACTER SET binary") +
        QStringLiteral("\r\nFIELDS TERMINATED BY ") + literal(FieldsTerminatedBy) +
        QStringLiteral(" OPTIONALLY ENCLOSED BY ") + literal(EnclosedBy) + QStringLiteral(" ESCAPED BY ") +
        literal(EscapedBy) + QStringLiteral("\r\nLINES TERMINATED BY ") + literal(LinesTerminatedBy) +
        QStringLiteral("\r\nFROM ") + table(t);
}

QString TMyBackup::RestoreStatement(const QString& t) const { return restoreStatement(t, Local); }

QString TMyBackup::restoreStatement(const QString& t, bool local) const
{
    QString sql = QStringLiteral("LOAD DATA ");
    if (BackupPriority == bpLowPriority)
        sql += QStringLiteral("LOW_PRIORITY ");
    else if (BackupPriority == bpConcurrent)
        sql += QStringLiteral("CONCURRENT ");
    if (local)
        sql += QStringLiteral("LOCAL ");
    sql += QStringLiteral("INFILE ") + plainLiteral(Connection, FileOf(t)) + QStringLiteral("\r\n");
    if (Duplicates == bdIgnore)
        sql += QStringLiteral("IGNORE ");
    else if (Duplicates == bdReplace)
        sql += QStringLiteral("REPLACE ");
    // The file holds the bytes the export wrote: binary values and UTF-8 text as stored, the text
    // of other character sets in hex, turned back into its bytes.
    sql += QStringLiteral("INTO TABLE ") + table(t) + QStringLiteral(" CHARACTER SET binary") + QStringLiteral("\r\nFIELDS TERMINATED BY ") +
        literal(FieldsTerminatedBy) + QStringLiteral(" OPTIONALLY ENCLOSED BY ") + literal(EnclosedBy) +
        QStringLiteral(" ESCAPED BY ") + literal(EscapedBy) + QStringLiteral("\r\nLINES TERMINATED BY ") +
        literal(LinesTerminatedBy) + QStringLiteral("\r\n");
    if (IgnoreLines != 0)
        sql += QStringLiteral("IGNORE %1 LINES\r\n").arg(IgnoreLines);
    const QList<Column> cols = columnsOf(t);
    if (!cols.isEmpty()) {
        QStringList items, sets;
        for (int i = 0; i < cols.size(); ++i) {
            const QString n = TMyDumpNames::QuoteIdent(cols.at(i).name);
            if (cols.at(i).enumeration) {
                // By value; "0" is the empty index-0 value, counted so that its warning (the
                // only way a server stores it) is told from any other.
                items << QStringLiteral("@enum%1").arg(i);
                sets << QStringLiteral("%1 = IF(@enum%2 = '0', 0 * (@%3 := @%3 + 1), UNHEX(SUBSTRING(@enum%2, 2)))")
                            .arg(n)
                            .arg(i)
                            .arg(QLatin1String(EnumZeroVariable));
            } else if (cols.at(i).bit) {
                items << QStringLiteral("@bit%1").arg(i);
                sets << QStringLiteral("%1 = CAST(@bit%2 AS UNSIGNED)").arg(n).arg(i);
            } else if (cols.at(i).text) {
                items << QStringLiteral("@text%1").arg(i);
                sets << QStringLiteral("%1 = UNHEX(@text%2)").arg(n).arg(i);
            } else if (cols.at(i).typed) {
                // Read as binary these types take 16 (4) raw bytes: their text is converted first.
                items << QStringLiteral("@typed%1").arg(i);
                sets << QStringLiteral("%1 = CONVERT(@typed%2 USING ascii)").arg(n).arg(i);
            } else if (cols.at(i).autoIncrement) {
                // Loaded straight into its column beside a SET clause, a 0 takes the next number
                // whatever the sql_mode; set from a variable it stays 0.
                items << QStringLiteral("@auto%1").arg(i);
                sets << QStringLiteral("%1 = @auto%2").arg(n).arg(i);
            } else {
                items << n;
            }
        }
        sql += QLatin1Char('(') + items.join(QLatin1Char(',')) + QLatin1Char(')');
        if (!sets.isEmpty())
            sql += QStringLiteral("\r\nSET ") + sets.join(QStringLiteral(", "));
    } else if (!isNoValue(Fields)) {
        sql += QLatin1Char('(') + columns() + QLatin1Char(')');
    }
    return sql;
}

QStringList TMyBackup::BinaryBackupStatements(const QStringList& tables) const
{
    QStringList locks, names;
    for (const QString& t : tables) {
        locks << table(t) + QStringLiteral(" READ");
        names << table(t);
    }
    return {QStringLiteral("LOCK TABLES ") + locks.join(QStringLiteral(", ")),
            QStringLiteral("FLUSH TABLES ") + names.join(QStringLiteral(", ")),
            QStringLiteral("BACKUP TABLE ") + names.join(QStringLiteral(", ")) + QStringLiteral(" TO ") +
                plainLiteral(Connection, Path)};
}

QString TMyBackup::BinaryRestoreStatement(const QStringList& tables) const
{
    QStringList names;
    for (const QString& t : tables)
        names << table(t);
    return QStringLiteral("RESTORE TABLE ") + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
        plainLiteral(Connection, Path);
}

QString TMyBackup::CheckResult(const QList<TMyBackupResultRow>& rows)
{
    QStringList lines;
    for (const TMyBackupResultRow& r : rows) {
        const bool status = r.MsgType == QLatin1String("status") || r.MsgType == QLatin1String("sta");
        if (!(status && r.MsgText == QLatin1String("OK")))
            lines << QStringLiteral("%1 %2 - %3").arg(r.MsgType, r.Table, r.MsgText);
    }
    return lines.join(QStringLiteral("\r\n"));
}

bool TMyBackup::HasBinaryMode(const TMyConnection* connection)
{
    return connection && connection->Connected() && !connection->IsMariaDB() &&
        connection->ServerVersionNumber() < 50500;
}

QStringList TMyBackup::workList() const
{
    if (!FTables.isEmpty())
        return FTables;
    const QString db = Database.isEmpty() ? Connection->Database() : Database;
    return QueryColumn(Connection, QStringLiteral("SHOW FULL TABLES FROM %1 WHERE Table_type = 'BASE TABLE'")
                                       .arg(TMyDumpNames::QuoteIdent(db)));
}

void TMyBackup::Backup()
{
    if (!Connection)
        throw EDatabaseError(QStringLiteral("Connection is not defined"));
    Mode == bmText ? runText(true) : runBinary(true);
}

void TMyBackup::Restore()
{
    if (!Connection)
        throw EDatabaseError(QStringLiteral("Connection is not defined"));
    Mode == bmText ? runText(false) : runBinary(false);
}

bool TMyBackup::SameMachine(TMyConnection* connection)
{
    QString host;
    try {
        const QStringList v = QueryColumn(connection, QStringLiteral("SELECT @@hostname"));
        host = v.isEmpty() ? QString() : v.first();
    } catch (const std::exception&) {
        return false;
    }
    const auto shortName = [](const QString& h) { return h.section(QLatin1Char('.'), 0, 0).toLower(); };
    return !host.isEmpty() && shortName(host) == shortName(QSysInfo::machineHostName());
}

bool TMyBackup::fileExists(const QString& path, bool sameMachine)
{
    if (sameMachine && QFileInfo::exists(path))
        return true;
    // On another machine, or in a folder this program may not look into, the server tells (it
    // reads files it may write; a missing file costs nothing, one larger than max_allowed_packet
    // reads as missing, and the export then stops at it naming what was done).
    try {
        const QStringList v = QueryColumn(
            Connection, QStringLiteral("SELECT LOAD_FILE(%1) IS NOT NULL").arg(TMyDumpNames::StringLiteral(path)));
        return !v.isEmpty() && v.first() == QLatin1String("1");
    } catch (const std::exception&) {
        return false;
    }
}

void TMyBackup::runText(bool backup)
{
    const bool wasConnected = Connection->Connected();
    if (!wasConnected)
        Connection->Open();
    const QStringList tables = workList();
    QStringList done;
    try {
        const bool sameMachine = SameMachine(Connection);
        // The server never writes over a file and the program cannot delete one on another
        // machine: every file in the way is named before the first table is written.
        if (backup) {
            QStringList existing;
            for (const QString& t : tables)
                if (fileExists(FileOf(t), sameMachine))
                    existing << FileOf(t);
            if (!existing.isEmpty())
                throw EDatabaseError(QStringLiteral("Nothing was exported: the server does not write over existing files, "
                                                    "and these are in the way (move or delete them, or choose another "
                                                    "folder):\n%1").arg(existing.join(QLatin1Char('\n'))));
        }
        const bool local = Local && sameMachine;
        for (int i = 0; i < tables.size(); ++i) {
            const QString& t = tables.at(i);
            if (OnProgress && !OnProgress(t, i, int(tables.size())))
                break;
            try {
                readColumns(t);
                if (backup) {
                    Connection->ExecSQL(BackupStatement(t));
                } else {
                    st_mysql* handle = Connection->d_func()->mysql;
                    LocalFile lf;
                    lf.allowed = FileOf(t).toLocal8Bit();
                    if (local) {
                        // LOCAL INFILE only for this statement, and only for this file.
                        unsigned int on = 1;
                        mysql_optionsv(handle, MYSQL_OPT_LOCAL_INFILE, &on);
                        mysql_set_local_infile_handler(handle, localInit, localRead, localEnd, localError, &lf);
                    }
                    const auto restoreDefault = [&] {
                        if (!local)
                            return;
                        st_mysql* h = Connection->d_func()->mysql;
                        if (!h)
                            return;
                        unsigned int off = 0;
                        mysql_optionsv(h, MYSQL_OPT_LOCAL_INFILE, &off);
                        TMyConnection::RefuseLocalFiles(h);
                    };
                    // In a transaction, so that a file whose lines do not match the columns
                    // leaves a transactional table as it was.
                    const bool ownTransaction = !Connection->InTransaction();
                    if (ownTransaction)
                        Connection->StartTransaction();
                    QString info;
                    try {
                        bool hasEnum = false;
                        for (const Column& c : columnsOf(t))
                            hasEnum = hasEnum || c.enumeration;
                        const LoadMode mode(Connection, hasEnum);
                        if (hasEnum)
                            Connection->ExecSQL(QStringLiteral("SET @%1 = 0").arg(QLatin1String(EnumZeroVariable)));
                        Connection->ExecSQL(restoreStatement(t, local));
                        if (const char* text = mysql_info(Connection->d_func()->mysql))
                            info = QString::fromUtf8(text);
                        restoreDefault();
                        const QString warning = loadWarning(hasEnum);
                        if (!warning.isEmpty())
                            throw EDatabaseError(warning);
                    } catch (...) {
                        restoreDefault();
                        if (ownTransaction)
                            Connection->Rollback();
                        throw;
                    }
                    if (ownTransaction)
                        Connection->Commit();
                    if (OnTableMsg)
                        OnTableMsg(*this, t, info);
                }
            } catch (const std::exception& e) {
                const QString before = done.isEmpty()
                    ? QStringLiteral("no table was done before it")
                    : QStringLiteral("done before it: %1").arg(done.join(QStringLiteral(", ")));
                throw EDatabaseError(QStringLiteral("%1 of table %2 failed (%3): %4")
                                         .arg(backup ? QStringLiteral("Export") : QStringLiteral("Import"), t,
                                              before, QString::fromUtf8(e.what())));
            }
            done << t;
        }
    } catch (...) {
        if (!wasConnected)
            Connection->Close();
        throw;
    }
    if (!wasConnected)
        Connection->Close();
}

QString TMyBackup::loadWarning(bool hasEnum)
{
    const unsigned int count = Connection->WarningCount();
    if (count == 0)
        return QString();
    // Read before anything else runs: the next statement clears them.
    QStringList messages;
    unsigned int deprecated = 0;
    TMyQuery q;
    q.SetConnection(Connection);
    q.SetParamCheck(false);
    q.SetSQL(QStringLiteral("SHOW WARNINGS"));
    q.Open();
    for (; !q.Eof(); q.Next()) {
        const int code = q.FieldByName(QStringLiteral("Code")).AsString().toInt();
        if (code == 1287 && hasEnum) { // a variable set inside an expression (the count of index-0 values)
            ++deprecated;
            continue;
        }
        messages << q.FieldByName(QStringLiteral("Message")).AsString();
    }
    // Each empty index-0 ENUM value loads with one warning of its own, and with no other.
    qulonglong zeros = 0;
    if (hasEnum)
        zeros = QueryColumn(Connection, QStringLiteral("SELECT @%1").arg(QLatin1String(EnumZeroVariable))).value(0).toULongLong();
    if (count - deprecated == zeros)
        return QString();
    const int shown = 10;
    QString text = QStringLiteral("The server warned %1 time(s) while loading").arg(count - deprecated);
    if (zeros > 0)
        text += QStringLiteral(" (%1 of them for empty ENUM values, which are kept)").arg(zeros);
    text += QStringLiteral(": ") + messages.mid(0, shown).join(QStringLiteral("; "));
    if (messages.size() > shown)
        text += QStringLiteral("; ...");
    return text + QStringLiteral(". The table was not loaded (a table without transactions may hold some of the rows).");
}

QList<TMyBackupResultRow> TMyBackup::runChecked(const QString& sql)
{
    TMyQuery q;
    q.SetConnection(Connection);
    q.SetParamCheck(false);
    q.SetSQL(sql);
    q.Open();
    QList<TMyBackupResultRow> rows;
    for (; !q.Eof(); q.Next())
        rows.append({q.FieldByName(QStringLiteral("Table")).AsString(),
                     q.FieldByName(QStringLiteral("Msg_type")).AsString(),
                     q.FieldByName(QStringLiteral("Msg_text")).AsString()});
    return rows;
}

void TMyBackup::runBinary(bool backup)
{
    if (!HasBinaryMode(Connection))
        throw EDatabaseError(QStringLiteral("This server has no BACKUP TABLE and RESTORE TABLE statements: "
                                            "use the text mode."));
    const QStringList tables = workList();
    QString errors;
    if (backup) {
        const QStringList statements = BinaryBackupStatements(tables);
        Connection->ExecSQL(statements.at(0));
        try {
            Connection->ExecSQL(statements.at(1));
            errors = CheckResult(runChecked(statements.at(2)));
        } catch (...) {
            Connection->ExecSQL(QStringLiteral("UNLOCK TABLES"));
            throw;
        }
        Connection->ExecSQL(QStringLiteral("UNLOCK TABLES"));
    } else {
        errors = CheckResult(runChecked(BinaryRestoreStatement(tables)));
    }
    if (!errors.isEmpty())
        throw EDatabaseError(errors);
}
