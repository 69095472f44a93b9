#include "backup/MyDump.h"

#include "backup/MyDumpNames.h"
#include "backup/MyDumpOutput.h"
#include "backup/MyDumpRowWriter.h"
#include "backup/MyDumpText.h"
#include "driver/DriverErrors.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "driver/MySQLText.h"
#include "driver/WireCharset.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <functional>
#include <memory>
#include <future>
#include <stdexcept>
#include <vector>

const QString TMyDump::DriverVersion = QStringLiteral("5.90.0.60");

EMyDumpIncomplete::EMyDumpIncomplete(const QStringList& messages)
    : EDatabaseError(QStringLiteral("The dump is incomplete:\n") + messages.join(QLatin1Char('\n')))
{
}

namespace {

QString qi(const QString& name) { return TMyDumpNames::QuoteIdent(name); }

/// Chunks of a keyed table read at a time aim at about this many bytes of rows.
constexpr qint64 kChunkBytes = 16 * 1024 * 1024;

struct ColumnInfo {
    QString name;
    TMyDumpColumnKind kind = ckString;
    QString selectExpr;
    bool generated = false;
    bool invisible = false;
    bool sortsByNumber = false; // ENUM and SET: ORDER BY follows the members' numbers, not the text
    QString charset; // text in a set other than utf8 or latin1: read as its bytes
};

TMyDumpColumnKind kindOfType(const QString& type, bool* isFloat)
{
    QString base = type.toLower();
    const qsizetype cut = base.indexOf(QRegularExpression(QStringLiteral("[( ]")));
    if (cut >= 0)
        base.truncate(cut);
    *isFloat = base == QLatin1String("float");
    static const QSet<QString> numbers = {"tinyint", "smallint", "mediumint", "int", "integer", "bigint", "decimal",
                                          "numeric", "dec", "fixed", "year", "float", "double", "real"};
    static const QSet<QString> temporal = {"date", "time", "datetime", "timestamp"};
    static const QSet<QString> binary = {"binary", "varbinary", "tinyblob", "blob", "mediumblob", "longblob",
                                         "geometry", "point", "linestring", "polygon", "multipoint",
                                         "multilinestring", "multipolygon", "geometrycollection"};
    if (numbers.contains(base))
        return ckNumber;
    if (base == QLatin1String("bit"))
        return ckBit;
    if (temporal.contains(base))
        return ckTemporal;
    if (binary.contains(base))
        return ckBinary;
    return ckString;
}

TMyDumpColumnKind kindOfField(const TFieldDesc& d)
{
    switch (d.MySQLType) {
    case TMySQLType::Bit:
        return ckBit;
    case TMySQLType::Decimal:
    case TMySQLType::NewDecimal:
    case TMySQLType::Tiny:
    case TMySQLType::Short:
    case TMySQLType::Long:
    case TMySQLType::LongLong:
    case TMySQLType::Int24:
    case TMySQLType::Year:
    case TMySQLType::Float:
    case TMySQLType::Double:
        return ckNumber;
    case TMySQLType::Date:
    case TMySQLType::NewDate:
    case TMySQLType::Time:
    case TMySQLType::DateTime:
    case TMySQLType::Timestamp:
        return ckTemporal;
    case TMySQLType::Geometry:
        return ckBinary;
    default:
        return d.IsBinary() ? ckBinary : ckString;
    }
}

/// Big-endian bytes of a BIT value as binary digits.
QByteArray bitDigits(const char* data, qsizetype size)
{
    QByteArray digits;
    digits.reserve(size * 8);
    for (qsizetype i = 0; i < size; ++i)
        for (int b = 7; b >= 0; --b)
            digits.append((static_cast<unsigned char>(data[i]) >> b) & 1 ? '1' : '0');
    return digits;
}

/// True for the errors of one object that leave the rest of the dump possible: the object is
/// gone, changed, broken or hidden from the account (a lost connection is not one of them).
bool objectError(const EMyError& e) { return !e.IsConnectionLost() && e.ErrorCode() >= 1000 && e.ErrorCode() < 2000; }

/// A character set or collation name as the server reports it, safe to write bare.
bool plainName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_]+$"));
    return re.match(name).hasMatch();
}

/// DISABLE or ENABLE KEYS for a table, in the usual executable comment unless the name holds
/// "*/", which a reader that skips comments without looking at quotes would take as its end.
QString keysLine(const QString& name, const char* what)
{
    if (name.contains(QLatin1String("*/")))
        return QStringLiteral("ALTER TABLE %1 %2 KEYS;").arg(name, QLatin1String(what));
    return QStringLiteral("/*!40000 ALTER TABLE %1 %2 KEYS */;").arg(name, QLatin1String(what));
}

bool isAscii(const QByteArray& b)
{
    for (char c : b)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

/// Takes a server error of one object's read and names the object in its message.
[[noreturn]] void rethrowNamed(const QString& what)
{
    try {
        throw;
    } catch (const EMyError& e) {
        throw EMyError(e.ErrorCode(), QStringLiteral("%1: %2").arg(what, e.Message()), e.SqlState());
    }
}

} // namespace

// ------------------------------------------------------------------------------------------------

class TMyDump::Processor {
public:
    Processor(TMyDump& dump, TMyDumpOutput& out)
        : D(dump), C(*dump.FConnection), Out(out), O(dump.FOptions), Objs(dump.FObjects)
    {
    }

    void Run(const QString& query);

private:
    struct Item {
        QString db;   // database named with the object, empty for the dumped one
        QString name; // object name, unquoted
        bool isView = false;
        bool isSequence = false;
        bool skip = false; // left out: its structure could not be read
        bool invalid = false; // a view the server cannot list the columns of
        int index = 0;
        QByteArray createText;
        QStringList viewColumns; // a view's column names, for its stand-in
        QString csClient, collation; // a view's creation character set and collation
    };
    /// The settings an object was created under, put in force around its CREATE.
    struct Context {
        QString sqlMode;
        QString timeZone; // null when the object has none (all but events)
        QString csClient, collation, dbCollation;
    };
    struct TableInfo {
        bool transactional = true;
        bool versioned = false;
        qint64 rows = 0;
    };

    std::unique_ptr<TMyQuery> open(const QString& sql)
    {
        auto q = std::make_unique<TMyQuery>(&C);
        q->SetParamCheck(false);
        q->SetErrorEvent(false);
        q->SetSQL(sql);
        q->Open();
        return q;
    }
    QString scalar(const QString& sql)
    {
        auto q = open(sql);
        if (!q->Active() || q->RecordCount() == 0 || q->FieldCount() == 0)
            return QString();
        return q->StringValue(0, 0);
    }
    QByteArray bytes(const TMyQuery& q, int row, int col) const
    {
        if (q.Utf8()) {
            const char* data = nullptr;
            qsizetype len = 0;
            if (!q.RawData(row, col, &data, &len))
                return QByteArray();
            return QByteArray(data, len);
        }
        return q.StringValue(row, col).toUtf8();
    }
    QString lit(const QString& s) const { return C.QuoteString(s); }
    QString used(const QString& db, const QString& name) const
    {
        return (db.isEmpty() || db == Db) ? qi(name) : qi(db) + QLatin1Char('.') + qi(name);
    }
    QString ref(const QString& db, const QString& name) const
    {
        return qi(db.isEmpty() ? Db : db) + QLatin1Char('.') + qi(name);
    }
    void line(const char* text) { Out.AddLine(QByteArrayView(text)); }
    void line(const QString& text) { Out.AddLine(text); }
    void comment(const QString& title)
    {
        if (!O.GenerateHeader)
            return;
        line("-- ");
        line(TMyDumpText::CommentText(title));
        line("-- ");
        line("");
    }
    /// An object the dump could not write: said in the messages and in the script.
    void leftOut(const QString& what, const QString& why)
    {
        const QString text = QStringLiteral("%1 left out: %2").arg(what, why);
        D.FMessages << text;
        D.FIncomplete = true;
        line(QStringLiteral("-- ") + TMyDumpText::CommentText(text));
    }
    void warning(const QString& text)
    {
        D.FMessages << QStringLiteral("Warning: ") + text;
        line(QStringLiteral("-- Warning: ") + TMyDumpText::CommentText(text));
    }
    void progress(const QString& name, int num, int count, int percent)
    {
        if (D.OnBackupProgress)
            D.OnBackupProgress(D, name, num, count, percent);
    }
    bool wantsTablesOrViews() const { return Objs & (doTables | doViews | doData); }

    void header();
    void prologue();
    void epilogue();
    void databaseSection();
    void usersSection();
    void routinesSection();
    void eventsSection();
    void writeRoutine(const QString& kind, const QString& db, const QString& name);
    QByteArray contextBegin(const Context& c, const QByteArray& text, const QByteArray& end, const QString& what);
    void contextEnd(const Context& c, const QByteArray& end);
    Context contextOf(const TMyQuery& q, int modeCol, int zoneCol, int csCol);
    void checkDefiner(const QString& what, const QString& definer);
    const TableInfo& tableInfo(const QString& db, const QString& name);
    void startSnapshot(const QList<Item>& items);
    void releaseLocks();
    TMyConnection* dataSession(const Item& item);
    void tablesAndViews();
    void queryObject(const QString& query);
    QString tableType(const QString& db, const QString& name);
    bool delayedFor(const QString& db, const QString& name);
    void structurePart(Item& item, int count);
    void prefetchStructures(QList<Item>& items);
    void dataPart(const Item& item, int count);
    void triggersSection();
    void writeTriggers(TMyQuery& q, const QString& db);
    void lateGrants();

    TMyDump& D;
    TMyConnection& C;
    TMyDumpOutput& Out;
    const TMyDumpOptions& O;
    const TMyDumpObjects Objs;
    QString Db;
    QString ScriptSqlMode;
    QString ScriptTimeZone;
    QHash<QString, QHash<QString, QString>> TableTypes; // db -> lower-case name -> type
    std::unique_ptr<TMyConnection> Reader;
    bool ReaderTried = false;

    /// A second session with the dump's settings for reading rows, or the dump's own
    /// connection when none can be opened.
    TMyConnection* reader()
    {
        if (!ReaderTried) {
            ReaderTried = true;
            try {
                auto r = C.CreateCopy();
                r->Open();
                r->ExecSQL(QStringLiteral("SET sql_mode = '', time_zone = '+00:00'"));
                Reader = std::move(r);
            } catch (...) {
                Reader.reset();
            }
        }
        return Reader ? Reader.get() : &C;
    }
    QSet<QString> WrittenTriggers;
    QList<QPair<QString, QString>> PendingEvents; // db, name: written after the tables
    QList<QByteArray> ObjectGrants;  // grants on single objects, written once the objects exist
    std::unique_ptr<TMyConnection> Locker; // holds READ locks on the non-transactional tables
    bool Snapshot = false;
    QString DbCollation;
    QHash<QString, QHash<QString, TableInfo>> TableInfos; // db -> name -> info
    QSet<QString> Accounts; // user@host of every account, for the definer check
    bool AccountsRead = false;
    QString CurrentUser; // user@host of the account running the dump, read once
};

void TMyDump::Processor::Run(const QString& query)
{
    const QString original = C.Database();
    Db = D.FDatabase.isEmpty() ? original : D.FDatabase;
    const bool data = Objs & doData;

    // Catalogue texts (views above all) name objects of the current database without their
    // database, so the dumped database is made current for the run.
    bool switched = false;
    if (!Db.isEmpty() && Db != original) {
        C.SetDatabase(Db);
        switched = true;
    }
    QString oldTimeZone;
    bool zoneSet = false;
    QString sessionMode;
    bool modeSet = false;
    auto restore = [&] {
        try {
            if (modeSet)
                C.ExecSQL(QStringLiteral("SET SESSION sql_mode = %1").arg(lit(sessionMode)));
            if (zoneSet)
                C.ExecSQL(QStringLiteral("SET time_zone = %1").arg(lit(oldTimeZone)));
            if (switched && !original.isEmpty())
                C.SetDatabase(original);
        } catch (...) {
        }
    };
    try {
        // The server prints names in double quotes under ANSI_QUOTES, and literals with backslash
        // escapes whatever NO_BACKSLASH_ESCAPES says: the texts are read, and the script written,
        // in the session's mode without both; the session gets its own mode back at the end.
        sessionMode = scalar(QStringLiteral("SELECT @@SESSION.sql_mode"));
        if (const QString plain = MySQLText::PlainQuotingSqlMode(sessionMode); plain != sessionMode) {
            C.ExecSQL(QStringLiteral("SET SESSION sql_mode = %1").arg(MySQLText::Literal(plain)));
            modeSet = true;
        }
        {
            auto q = open(QStringLiteral("SELECT @@SESSION.sql_mode, @@SESSION.time_zone"));
            ScriptSqlMode = q->StringValue(0, 0);
            oldTimeZone = q->StringValue(0, 1);
        }
        ScriptTimeZone = oldTimeZone;
        DbCollation = scalar(QStringLiteral("SELECT DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA "
                                            "WHERE SCHEMA_NAME = %1").arg(lit(Db)));
        if (data) {
            // TIMESTAMP values are read in UTC and the script says so.
            C.ExecSQL(QStringLiteral("SET time_zone = '+00:00'"));
            zoneSet = true;
            ScriptSqlMode = QStringLiteral("NO_AUTO_VALUE_ON_ZERO");
            ScriptTimeZone = QStringLiteral("+00:00");
        }
        header();
        prologue();
        // Accounts before the database's DROP: a restore that may not create them stops
        // before anything was dropped.
        if (Objs & doUsers)
            usersSection();
        if (Objs & doDatabase)
            databaseSection();
        if (Objs & doStoredProcs)
            routinesSection();
        if (!query.isEmpty())
            queryObject(query);
        else if (wantsTablesOrViews())
            tablesAndViews();
        releaseLocks();
        if (Objs & doTriggers)
            triggersSection();
        // Events last: an enabled one would run during the restore, before the rows are in.
        if (Objs & doStoredProcs)
            eventsSection();
        lateGrants();
        epilogue();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void TMyDump::Processor::lateGrants()
{
    if (ObjectGrants.isEmpty())
        return;
    comment(QStringLiteral("-- Object permissions"));
    for (const QByteArray& g : ObjectGrants)
        Out.AddBlock(QByteArrayView(g));
    line("");
}

/// Rows of transactional tables are read in one transaction with a consistent snapshot on the
/// reading session; the other tables are locked for reading first on a session of their own and
/// stay locked until they were read, so every table shows the same moment.
void TMyDump::Processor::startSnapshot(const QList<Item>& items)
{
    QStringList locks;
    for (const Item& it : items) {
        if (it.isView || it.isSequence)
            continue;
        if (!tableInfo(it.db, it.name).transactional)
            locks << ref(it.db, it.name) + QStringLiteral(" READ");
    }
    if (!locks.isEmpty()) {
        try {
            auto l = C.CreateCopy();
            l->Open();
            l->ExecSQL(QStringLiteral("SET sql_mode = '', time_zone = '+00:00'"));
            l->ExecSQL(QStringLiteral("LOCK TABLES ") + locks.join(QStringLiteral(", ")));
            Locker = std::move(l);
        } catch (const std::exception& e) {
            warning(QStringLiteral("the non-transactional tables could not be locked for reading: %1")
                        .arg(QString::fromUtf8(e.what())));
        }
    }
    TMyConnection* r = reader();
    if (r == &C) {
        warning(QStringLiteral("no reading session could be opened: tables are read one after another"));
        return;
    }
    r->ExecSQL(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL REPEATABLE READ"));
    r->ExecSQL(QStringLiteral("START TRANSACTION WITH CONSISTENT SNAPSHOT"));
    Snapshot = true;
}

void TMyDump::Processor::releaseLocks()
{
    if (Locker) {
        try {
            Locker->ExecSQL(QStringLiteral("UNLOCK TABLES"));
        } catch (...) {
        }
        Locker.reset();
    }
    if (Snapshot && Reader) {
        try {
            Reader->ExecSQL(QStringLiteral("COMMIT"));
        } catch (...) {
        }
        Snapshot = false;
    }
}

TMyConnection* TMyDump::Processor::dataSession(const Item& item)
{
    if (Locker && !tableInfo(item.db, item.name).transactional)
        return Locker.get();
    return reader();
}

const TMyDump::Processor::TableInfo& TMyDump::Processor::tableInfo(const QString& db, const QString& name)
{
    const QString schema = db.isEmpty() ? Db : db;
    auto it = TableInfos.find(schema);
    if (it == TableInfos.end()) {
        QHash<QString, TableInfo> infos;
        auto q = open(QStringLiteral("SELECT t.TABLE_NAME, IFNULL(e.TRANSACTIONS, 'NO'), t.TABLE_TYPE, IFNULL(t.TABLE_ROWS, 0) "
                                     "FROM information_schema.TABLES t LEFT JOIN information_schema.ENGINES e "
                                     "ON e.ENGINE = t.ENGINE WHERE t.TABLE_SCHEMA = %1")
                          .arg(lit(schema)));
        for (int r = 0; r < q->RecordCount(); ++r) {
            TableInfo info;
            info.transactional = q->StringValue(r, 1).compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0;
            info.versioned = q->StringValue(r, 2).compare(QLatin1String("SYSTEM VERSIONED"), Qt::CaseInsensitive) == 0;
            info.rows = q->StringValue(r, 3).toLongLong();
            infos.insert(q->StringValue(r, 0), info);
        }
        it = TableInfos.insert(schema, infos);
    }
    static const TableInfo unknown;
    auto found = it->find(name);
    return found == it->end() ? unknown : *found;
}

/// Reports an object whose definer account is gone: the server takes it back, but it cannot
/// run until that account exists again.
void TMyDump::Processor::checkDefiner(const QString& what, const QString& definer)
{
    if (!AccountsRead) {
        AccountsRead = true;
        try {
            auto q = open(QStringLiteral("SELECT User, Host FROM mysql.user"));
            for (int r = 0; r < q->RecordCount(); ++r)
                Accounts.insert(q->StringValue(r, 0) + QLatin1Char('@') + q->StringValue(r, 1));
        } catch (const EMyError&) {
            Accounts.clear(); // not allowed to look: no check
        }
    }
    if (Accounts.isEmpty() || definer.isEmpty())
        return;
    const qsizetype at = definer.lastIndexOf(QLatin1Char('@'));
    if (at < 0 || Accounts.contains(definer) || Accounts.contains(definer.left(at) + QLatin1Char('@')))
        return;
    warning(QStringLiteral("the definer %1 of %2 does not exist").arg(definer, what));
}

TMyDump::Processor::Context TMyDump::Processor::contextOf(const TMyQuery& q, int modeCol, int zoneCol, int csCol)
{
    Context c;
    c.sqlMode = modeCol >= 0 ? q.StringValue(0, modeCol) : ScriptSqlMode;
    if (zoneCol >= 0)
        c.timeZone = q.StringValue(0, zoneCol);
    if (csCol >= 0 && q.FieldCount() > csCol + 1) {
        c.csClient = q.StringValue(0, csCol);
        c.collation = q.StringValue(0, csCol + 1);
        if (q.FieldCount() > csCol + 2)
            c.dbCollation = q.StringValue(0, csCol + 2);
    }
    return c;
}

/// Writes the settings an object was created under, each statement ended by `end`, and returns
/// its text in the bytes of the character set it was created in.
QByteArray TMyDump::Processor::contextBegin(const Context& c, const QByteArray& text, const QByteArray& end,
                                           const QString& what)
{
    const QByteArray tail = ' ' + end;
    if (c.sqlMode != ScriptSqlMode)
        line(QStringLiteral("SET @OLD_SQL_MODE_OBJ=@@SQL_MODE, SQL_MODE=%1").arg(lit(c.sqlMode)) + QString::fromUtf8(tail));
    if (!c.timeZone.isNull() && c.timeZone != ScriptTimeZone)
        line(QStringLiteral("SET @OLD_TIME_ZONE_OBJ=@@TIME_ZONE, TIME_ZONE=%1").arg(lit(c.timeZone)) + QString::fromUtf8(tail));
    if (!c.dbCollation.isEmpty() && c.dbCollation != DbCollation && plainName(c.dbCollation) && plainName(DbCollation))
        line(QStringLiteral("ALTER DATABASE COLLATE %1").arg(c.dbCollation) + QString::fromUtf8(tail));
    QByteArray bytes = text;
    if (c.csClient.isEmpty() || !plainName(c.csClient) || !plainName(c.collation))
        return bytes;
    QString client = c.csClient;
    if (!client.startsWith(QLatin1String("utf8"), Qt::CaseInsensitive) && !isAscii(text)) {
        const TWireCharset cs = TWireCharset::ForName(client);
        if (cs.IsValid()) {
            bytes = cs.Encode(QString::fromUtf8(text));
        } else {
            warning(QStringLiteral("%1 is written in utf8mb4: its character set %2 cannot be converted").arg(what, client));
            client = QStringLiteral("utf8mb4");
        }
    }
    if (client != QLatin1String("utf8mb4") || c.collation != QLatin1String("utf8mb4_general_ci"))
        line(QStringLiteral("SET character_set_client = %1, character_set_results = %1, collation_connection = %2")
                 .arg(client, c.collation)
             + QString::fromUtf8(tail));
    return bytes;
}

void TMyDump::Processor::contextEnd(const Context& c, const QByteArray& end)
{
    const QString tail = QLatin1Char(' ') + QString::fromUtf8(end);
    if (!c.csClient.isEmpty() && plainName(c.csClient) && plainName(c.collation)
        && (c.csClient != QLatin1String("utf8mb4") || c.collation != QLatin1String("utf8mb4_general_ci")))
        line(QStringLiteral("SET NAMES utf8mb4") + tail);
    if (!c.dbCollation.isEmpty() && c.dbCollation != DbCollation && plainName(c.dbCollation) && plainName(DbCollation))
        line(QStringLiteral("ALTER DATABASE COLLATE %1").arg(DbCollation) + tail);
    if (!c.timeZone.isNull() && c.timeZone != ScriptTimeZone)
        line(QStringLiteral("SET TIME_ZONE=@OLD_TIME_ZONE_OBJ") + tail);
    if (c.sqlMode != ScriptSqlMode)
        line(QStringLiteral("SET SQL_MODE=@OLD_SQL_MODE_OBJ") + tail);
}

QStringList TMyDump::HeaderLines(const QString& serverVersion, const QString& clientVersion, const QString& date,
                                 const QString& host, const QString& database)
{
    const auto c = TMyDumpText::CommentText;
    return {QStringLiteral("-- MyDAC version: %1").arg(DriverVersion),
            QStringLiteral("-- MySQL server version: %1").arg(c(serverVersion)),
            QStringLiteral("-- MySQL client version: %1").arg(c(clientVersion)),
            QStringLiteral("-- Script date %1").arg(c(date)),
            QStringLiteral("-- ") + QString(70, QLatin1Char('-')) + QLatin1Char(' '),
            QStringLiteral("-- Server: %1").arg(c(host)),
            QStringLiteral("-- Database: %1").arg(c(database))};
}

void TMyDump::Processor::header()
{
    if (!O.GenerateHeader)
        return;
    const QString date = QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    for (const QString& l : HeaderLines(C.ServerVersion(), C.ClientVersion(), date, C.Server(), Db))
        line(l);
    line("");
}

void TMyDump::Processor::prologue()
{
    line("/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;");
    line("/*!40101 SET @OLD_CHARACTER_SET_RESULTS=@@CHARACTER_SET_RESULTS */;");
    line("/*!40101 SET @OLD_COLLATION_CONNECTION=@@COLLATION_CONNECTION */;");
    line("/*!40101 SET NAMES utf8mb4 */;");
    if (wantsTablesOrViews())
        line("/*!40014 SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0 */;");
    if (Objs & doData) {
        line("/*!40014 SET @OLD_UNIQUE_CHECKS=@@UNIQUE_CHECKS, UNIQUE_CHECKS=0 */;");
        line("/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;");
        line("/*!40103 SET @OLD_TIME_ZONE=@@TIME_ZONE, TIME_ZONE='+00:00' */;");
    } else if (wantsTablesOrViews()) {
        // Definitions are written as the server shows them (backslash escapes, back quotes):
        // they read back the same only under a mode the script states.
        line("/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;");
    }
}

void TMyDump::Processor::epilogue()
{
    if (Objs & doData) {
        line("/*!40103 SET TIME_ZONE=@OLD_TIME_ZONE */;");
        line("/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;");
        line("/*!40014 SET UNIQUE_CHECKS=@OLD_UNIQUE_CHECKS */;");
    } else if (wantsTablesOrViews()) {
        line("/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;");
    }
    if (wantsTablesOrViews())
        line("/*!40014 SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS */;");
    line("/*!40101 SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT */;");
    line("/*!40101 SET CHARACTER_SET_RESULTS=@OLD_CHARACTER_SET_RESULTS */;");
    line("/*!40101 SET COLLATION_CONNECTION=@OLD_COLLATION_CONNECTION */;");
}

void TMyDump::Processor::databaseSection()
{
    const QString name = qi(Db);
    comment(QStringLiteral("-- Database %1 structure").arg(name));
    QString create;
    try {
        auto q = open(QStringLiteral("SHOW CREATE DATABASE %1").arg(name));
        create = q->StringValue(0, 1);
    } catch (...) {
        rethrowNamed(QStringLiteral("Database %1").arg(name));
    }
    // No other database is made current first: its owner may be the only one the restoring
    // account can reach.
    if (O.AddDrop)
        line(QStringLiteral("DROP DATABASE IF EXISTS %1;").arg(name));
    // The server's own text keeps the database's character set and collation; without the DROP
    // a restore onto the existing database goes on.
    if (create.isEmpty())
        create = QStringLiteral("CREATE DATABASE %1").arg(name);
    if (!O.AddDrop && create.startsWith(QLatin1String("CREATE DATABASE "), Qt::CaseInsensitive)
        && !create.mid(16).startsWith(QLatin1String("IF NOT EXISTS"), Qt::CaseInsensitive))
        create.insert(16, QLatin1String("IF NOT EXISTS "));
    Out.AddBlock(create + QLatin1Char(';'));
    line(QStringLiteral("USE %1;").arg(name));
    line("");
}

void TMyDump::Processor::usersSection()
{
    comment(QStringLiteral("-- User permissions"));
    struct Account {
        QString user, host;
    };
    QList<Account> accounts;
    QStringList serverRoles;
    try {
        // Only the names: the password hashes stay on the server.
        std::unique_ptr<TMyQuery> q;
        try {
            q = open(QStringLiteral("SELECT User, Host, is_role FROM mysql.user"));
        } catch (const EMyError& e) {
            if (e.ErrorCode() != 1054) // servers without roles
                throw;
            q = open(QStringLiteral("SELECT User, Host, 'N' FROM mysql.user"));
        }
        for (int r = 0; r < q->RecordCount(); ++r) {
            if (q->StringValue(r, 2).compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0) {
                serverRoles << q->StringValue(r, 0);
                continue; // roles are no accounts: they are written with the roles section below
            }
            accounts.append({q->StringValue(r, 0), q->StringValue(r, 1)});
        }
    } catch (const EMyError& e) {
        if (e.IsConnectionLost() || (e.ErrorCode() != 1142 && e.ErrorCode() != 1044 && e.ErrorCode() != 1227))
            throw;
        // An account that may not read the account list still exports its database.
        warning(QStringLiteral("the accounts are left out: this account cannot read the account list (%1)").arg(e.Message()));
        line("");
        return;
    }
    if (D.FUsers.isEmpty()) {
        // The accounts (and roles) that hold privileges on the dumped database, not every
        // account of the server: root and the other administrators stay out of the file.
        QSet<QString> holders;
        const QString db = lit(Db);
        for (const QString& sql :
             {QStringLiteral("SELECT User, Host FROM mysql.db WHERE %1 LIKE Db").arg(db),
              QStringLiteral("SELECT User, Host FROM mysql.tables_priv WHERE Db = %1").arg(db),
              QStringLiteral("SELECT User, Host FROM mysql.columns_priv WHERE Db = %1").arg(db),
              QStringLiteral("SELECT User, Host FROM mysql.procs_priv WHERE Db = %1").arg(db)}) {
            try {
                auto q = open(sql);
                for (int r = 0; r < q->RecordCount(); ++r)
                    holders.insert(q->StringValue(r, 0) + QLatin1Char('@') + q->StringValue(r, 1));
            } catch (const EMyError& e) {
                if (e.IsConnectionLost() || (e.ErrorCode() != 1142 && e.ErrorCode() != 1146))
                    throw;
            }
        }
        QList<Account> chosen;
        for (const Account& a : accounts)
            if (holders.contains(a.user + QLatin1Char('@') + a.host))
                chosen.append(a);
        accounts = chosen;
        QStringList roles;
        for (const QString& r : serverRoles)
            if (holders.contains(r + QLatin1Char('@')))
                roles << r;
        serverRoles = roles;
    } else {
        QList<Account> chosen;
        for (const Account& a : accounts) {
            for (const QString& wanted : D.FUsers) {
                const qsizetype at = wanted.lastIndexOf(QLatin1Char('@'));
                const QString u = TMyDumpNames::Unquote(at < 0 ? wanted : wanted.left(at));
                const QString h = at < 0 ? QString() : TMyDumpNames::Unquote(wanted.mid(at + 1));
                if (u == a.user && (at < 0 || h == a.host)) {
                    chosen.append(a);
                    break;
                }
            }
        }
        accounts = chosen;
    }
    // A grant on one table, column or routine runs once that object exists: it is written at the
    // end of the script; accounts, roles and wider grants come first.
    // Grants on other databases stay in a comment: their objects are not in this dump, and a
    // grant on a missing table or routine stops the restore.
    auto writeGrant = [&](const QString& grant) {
        const bool object = TMyDumpText::IsObjectGrant(grant);
        const QString on = TMyDumpText::GrantDatabase(grant);
        if (!on.isEmpty() && (object ? on != Db : !TMyDumpText::MatchesGrantPattern(on, Db))) {
            line(QStringLiteral("-- Grant on another database, not restored: ")
                 + TMyDumpText::CommentText(grant + QLatin1Char(';')));
            return;
        }
        if (object)
            ObjectGrants << (grant + QLatin1Char(';')).toUtf8();
        else
            Out.AddBlock(grant + QLatin1Char(';'));
    };
    static const QRegularExpression identified(
        QStringLiteral(R"(\s+IDENTIFIED\s+(BY|VIA|WITH)\s.*?(?=\s+WITH\s+(GRANT|MAX_|ADMIN)\b|\s+REQUIRE\s|$))"),
        QRegularExpression::CaseInsensitiveOption);
    // Roles the accounts hold (directly or through other roles) come first, each after the
    // roles it holds itself: a grant of a role that does not exist fails on restore.
    QStringList roles;
    {
        QMultiHash<QString, QString> held; // grantee (user + '@' + host; a role has no host) -> role
        try {
            auto m = open(QStringLiteral("SELECT User, Host, Role FROM mysql.roles_mapping"));
            for (int r = 0; r < m->RecordCount(); ++r)
                held.insert(m->StringValue(r, 0) + QLatin1Char('@') + m->StringValue(r, 1), m->StringValue(r, 2));
        } catch (const EMyError& e) {
            if (e.ErrorCode() != 1146) // servers without roles
                throw;
        }
        std::function<void(const QString&)> visit = [&](const QString& grantee) {
            for (const QString& role : held.values(grantee)) {
                if (roles.contains(role))
                    continue;
                visit(role + QLatin1Char('@'));
                if (!roles.contains(role))
                    roles << role;
            }
        };
        for (const Account& a : accounts)
            visit(a.user + QLatin1Char('@') + a.host);
        // Roles with privileges on the database are written, also those nobody holds.
        if (D.FUsers.isEmpty())
            for (const QString& role : serverRoles)
                if (!roles.contains(role)) {
                    visit(role + QLatin1Char('@'));
                    if (!roles.contains(role))
                        roles << role;
                }
    }
    for (const QString& role : roles) {
        const QString quoted = qi(role);
        try {
            line(QStringLiteral("CREATE ROLE IF NOT EXISTS %1;").arg(quoted));
            auto g = open(QStringLiteral("SHOW GRANTS FOR %1").arg(quoted));
            const QString to = QStringLiteral(" TO ") + quoted;
            for (int r = 0; r < g->RecordCount(); ++r) {
                const QString grant = g->StringValue(r, 0);
                // The list also shows the grants of the roles it holds, written with those.
                const qsizetype at = grant.indexOf(to);
                if (at >= 0 && (at + to.size() == grant.size() || grant.mid(at + to.size()).startsWith(QLatin1String(" WITH "))))
                    writeGrant(grant);
            }
        } catch (...) {
            rethrowNamed(QStringLiteral("Role %1").arg(quoted));
        }
    }
    for (const Account& a : accounts) {
        const QString account = qi(a.user) + QLatin1Char('@') + qi(a.host);
        try {
            // The account itself first (with its authentication), then every grant it holds.
            bool created = false;
            try {
                auto cu = open(QStringLiteral("SHOW CREATE USER %1").arg(account));
                QString create = cu->StringValue(0, 0);
                if (create.startsWith(QLatin1String("CREATE USER "), Qt::CaseInsensitive))
                    create.insert(12, QLatin1String("IF NOT EXISTS "));
                Out.AddBlock(create + QLatin1Char(';'));
                created = true;
            } catch (const EMyError& e) {
                if (e.ErrorCode() != 1064) // servers without SHOW CREATE USER: the grants carry it
                    throw;
            }
            auto g = open(QStringLiteral("SHOW GRANTS FOR %1").arg(account));
            for (int r = 0; r < g->RecordCount(); ++r) {
                QString grant = g->StringValue(r, 0);
                // The authentication travels with CREATE USER, which leaves existing accounts'
                // passwords alone on restore.
                if (created && grant.startsWith(QLatin1String("GRANT "), Qt::CaseInsensitive))
                    grant.remove(identified);
                writeGrant(grant);
            }
        } catch (...) {
            rethrowNamed(QStringLiteral("Account %1").arg(account));
        }
    }
    line("");
}

void TMyDump::Processor::routinesSection()
{
    struct Routine {
        QString kind, db, name;
    };
    QList<Routine> routines;
    QList<Routine> events;
    if (D.FStoredProcs.isEmpty()) {
        auto q = open(QStringLiteral("SELECT ROUTINE_TYPE, ROUTINE_NAME FROM information_schema.ROUTINES "
                                     "WHERE ROUTINE_SCHEMA = %1 ORDER BY ROUTINE_NAME, ROUTINE_TYPE")
                          .arg(lit(Db)));
        for (int r = 0; r < q->RecordCount(); ++r)
            routines.append({q->StringValue(r, 0).toUpper(), QString(), q->StringValue(r, 1)});
        auto e = open(QStringLiteral("SELECT EVENT_NAME FROM information_schema.EVENTS WHERE EVENT_SCHEMA = %1 "
                                     "ORDER BY EVENT_NAME")
                          .arg(lit(Db)));
        for (int r = 0; r < e->RecordCount(); ++r)
            events.append({QStringLiteral("EVENT"), QString(), e->StringValue(r, 0)});
    } else {
        for (const QString& entry : D.FStoredProcs) {
            const auto [db, name] = TMyDumpNames::SplitQualified(entry);
            const QString schema = db.isEmpty() ? Db : db;
            auto q = open(QStringLiteral("SELECT ROUTINE_TYPE FROM information_schema.ROUTINES "
                                         "WHERE ROUTINE_SCHEMA = %1 AND ROUTINE_NAME = %2 ORDER BY ROUTINE_TYPE")
                              .arg(lit(schema), lit(name)));
            auto e = open(QStringLiteral("SELECT EVENT_NAME FROM information_schema.EVENTS "
                                         "WHERE EVENT_SCHEMA = %1 AND EVENT_NAME = %2")
                              .arg(lit(schema), lit(name)));
            if (q->RecordCount() == 0 && e->RecordCount() == 0)
                throw EDatabaseError(QStringLiteral("Routine %1 not found").arg(used(db, name)));
            for (int r = 0; r < q->RecordCount(); ++r)
                routines.append({q->StringValue(r, 0).toUpper(), db, name});
            if (e->RecordCount() > 0)
                events.append({QStringLiteral("EVENT"), db, name});
        }
    }
    const int count = int(routines.size());
    int index = 0;
    for (const Routine& r : routines) {
        progress(used(r.db, r.name), index++, count, 0);
        writeRoutine(r.kind, r.db, r.name);
        line("");
    }
    PendingEvents.clear();
    for (const Routine& e : events)
        PendingEvents.append({e.db, e.name});
    Q_UNUSED(index);
}

void TMyDump::Processor::eventsSection()
{
    const int count = int(PendingEvents.size());
    int index = 0;
    for (const auto& [db, name] : std::as_const(PendingEvents)) {
        progress(used(db, name), index++, count, 0);
        writeRoutine(QStringLiteral("EVENT"), db, name);
        line("");
    }
    PendingEvents.clear();
}

/// One procedure, function (kind PROCEDURE, FUNCTION) or event (kind EVENT) in its DELIMITER block.
void TMyDump::Processor::writeRoutine(const QString& kind, const QString& db, const QString& name)
{
    const bool event = kind == QLatin1String("EVENT");
    const int textCol = event ? 3 : 2;
    const QString n = used(db, name);
    const QString what = QStringLiteral("%1 %2").arg(kind, n);
    QByteArray text;
    Context ctx;
    QString definer;
    try {
        auto q = open(QStringLiteral("SHOW CREATE %1 %2").arg(kind, ref(db, name)));
        if (q->RecordCount() > 0 && q->FieldCount() > textCol && !q->IsNull(0, textCol)) {
            ctx = contextOf(*q, 1, event ? 2 : -1, textCol + 1);
            text = bytes(*q, 0, textCol);
        }
        const QString schema = lit(db.isEmpty() ? Db : db);
        definer = scalar(event ? QStringLiteral("SELECT DEFINER FROM information_schema.EVENTS WHERE EVENT_SCHEMA = %1 "
                                                "AND EVENT_NAME = %2")
                                     .arg(schema, lit(name))
                               : QStringLiteral("SELECT DEFINER FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = %1 "
                                                "AND ROUTINE_NAME = %2 AND ROUTINE_TYPE = %3")
                                     .arg(schema, lit(name), lit(kind)));
    } catch (const EMyError& e) {
        if (!objectError(e))
            rethrowNamed(what);
        leftOut(what, e.Message());
        return;
    }
    // Without the privilege to see it the server hides the text: writing the DROP alone would
    // delete the object on restore.
    if (text.isEmpty()) {
        leftOut(what, QStringLiteral("its definition cannot be read by this account"));
        return;
    }
    checkDefiner(what, definer);
    comment((event ? QStringLiteral("-- Event  %1") : QStringLiteral("-- StoredProc  %1")).arg(n));
    const QString drop = QStringLiteral("DROP %1 IF EXISTS %2").arg(kind, n);
    const QByteArray d = TMyDumpText::ChooseDelimiter({text, drop.toUtf8()});
    line(QStringLiteral("DELIMITER ") + QString::fromUtf8(d));
    if (O.AddDrop)
        line(drop + QLatin1Char(' ') + QString::fromUtf8(d));
    const QByteArray body = contextBegin(ctx, text, d, what);
    Out.AddBlock(QByteArrayView(TMyDumpText::WithDelimiter(body, d)));
    contextEnd(ctx, d);
    line("DELIMITER ;");
    line("");
}

QString TMyDump::Processor::tableType(const QString& db, const QString& name)
{
    const QString schema = db.isEmpty() ? Db : db;
    auto it = TableTypes.find(schema);
    if (it == TableTypes.end()) {
        QHash<QString, QString> types;
        auto q = open(QStringLiteral("SHOW FULL TABLES FROM %1").arg(qi(schema)));
        for (int r = 0; r < q->RecordCount(); ++r)
            types.insert(q->StringValue(r, 0), q->StringValue(r, 1).toUpper());
        it = TableTypes.insert(schema, types);
    }
    auto found = it->find(name);
    if (found != it->end())
        return *found;
    for (auto i = it->cbegin(); i != it->cend(); ++i)
        if (i.key().compare(name, Qt::CaseInsensitive) == 0)
            return i.value();
    return QStringLiteral("BASE TABLE");
}

/// INSERT DELAYED only where the table's engine takes it: the server refuses it for the others
/// (InnoDB among them), which would make every row of the table fail on restore.
bool TMyDump::Processor::delayedFor(const QString& db, const QString& name)
{
    if (!O.UseDelayedIns)
        return false;
    const QString engine = scalar(QStringLiteral("SELECT ENGINE FROM information_schema.TABLES "
                                                 "WHERE TABLE_SCHEMA = %1 AND TABLE_NAME = %2")
                                      .arg(lit(db.isEmpty() ? Db : db), lit(name)))
                               .toUpper();
    return engine == QLatin1String("MYISAM") || engine == QLatin1String("MEMORY") || engine == QLatin1String("ARCHIVE");
}

void TMyDump::Processor::tablesAndViews()
{
    QList<Item> items;
    if (D.FTables.isEmpty()) {
        auto q = open(QStringLiteral("SHOW FULL TABLES FROM %1").arg(qi(Db)));
        for (int r = 0; r < q->RecordCount(); ++r) {
            const QString type = q->StringValue(r, 1).toUpper();
            Item it;
            it.name = q->StringValue(r, 0);
            it.isView = type == QLatin1String("VIEW");
            it.isSequence = type == QLatin1String("SEQUENCE");
            items.append(it);
        }
    } else {
        for (const QString& entry : D.FTables) {
            const auto [db, name] = TMyDumpNames::SplitQualified(entry);
            Item it;
            it.db = db == Db ? QString() : db;
            it.name = name;
            const QString type = tableType(db, name);
            it.isView = type == QLatin1String("VIEW");
            it.isSequence = type == QLatin1String("SEQUENCE");
            items.append(it);
        }
    }
    // Sequences first: a table's default may take its next value from one (NEXTVAL(s)).
    std::stable_partition(items.begin(), items.end(), [](const Item& it) { return it.isSequence; });
    const int count = int(items.size());
    for (int i = 0; i < count; ++i)
        items[i].index = i;

    if ((Objs & doTables) && O.ReadConnections > 1)
        prefetchStructures(items);

    // Rows of every table come from one moment, fixed before the first one is read.
    if (Objs & doData)
        startSnapshot(items);

    // Views: their columns are read first (a view whose tables are gone cannot be restored). With
    // more than one view each gets a stand-in of its column names before the tables, and the real
    // views replace them after the data, so a view may use any other whatever their order.
    QList<qsizetype> views;
    if (Objs & doViews) {
        for (qsizetype i = 0; i < items.size(); ++i) {
            Item& it = items[i];
            if (!it.isView)
                continue;
            const QString n = used(it.db, it.name);
            try {
                try {
                    auto c = open(QStringLiteral("SHOW COLUMNS FROM %1").arg(ref(it.db, it.name)));
                    for (int r = 0; r < c->RecordCount(); ++r)
                        it.viewColumns << c->StringValue(r, 0);
                } catch (const EMyError& e) {
                    if (!O.KeepInvalidViews || e.ErrorCode() != 1356)
                        throw;
                    warning(QStringLiteral("VIEW %1 is invalid (%2); it is written from its definition").arg(n, e.Message()));
                    it.invalid = true;
                }
                auto q = open(QStringLiteral("SHOW CREATE VIEW %1").arg(ref(it.db, it.name)));
                it.createText = bytes(*q, 0, 1);
                if (q->FieldCount() > 3) {
                    it.csClient = q->StringValue(0, 2);
                    it.collation = q->StringValue(0, 3);
                }
                checkDefiner(QStringLiteral("VIEW %1").arg(n),
                             scalar(QStringLiteral("SELECT DEFINER FROM information_schema.VIEWS WHERE TABLE_SCHEMA = %1 "
                                                   "AND TABLE_NAME = %2")
                                        .arg(lit(it.db.isEmpty() ? Db : it.db), lit(it.name))));
                views << i;
            } catch (const EMyError& e) {
                if (!objectError(e))
                    rethrowNamed(QStringLiteral("View %1").arg(n));
                it.skip = true;
                leftOut(QStringLiteral("VIEW %1").arg(n), e.Message());
            }
        }
    }
    const bool standIns = views.size() > 1;
    if (standIns) {
        for (qsizetype i : views) {
            const Item& it = items[i];
            if (it.invalid)
                continue; // no columns known for a stand-in
            const QString n = used(it.db, it.name);
            comment(QStringLiteral("-- Stand-in structure for view  %1").arg(n));
            if (O.AddDrop)
                line(QStringLiteral("DROP VIEW IF EXISTS %1;").arg(n));
            QStringList cols;
            for (const QString& c : it.viewColumns)
                cols << QStringLiteral("1 AS ") + qi(c);
            line(QStringLiteral("CREATE VIEW %1 AS SELECT %2;").arg(n, cols.join(QStringLiteral(", "))));
            line("");
        }
    }

    if (Objs & (doTables | doData)) {
        for (Item& it : items) {
            if (it.isView)
                continue;
            const QString n = used(it.db, it.name);
            progress(n, it.index, count, 0);
            try {
                structurePart(it, count);
                if ((Objs & doData) && !it.isSequence && !it.skip)
                    dataPart(it, count);
                if ((Objs & doData) && it.isSequence && !it.skip) {
                    // A sequence has no rows to insert: its next value is set instead.
                    TMyQuery q(dataSession(it));
                    q.SetParamCheck(false);
                    q.SetErrorEvent(false);
                    q.SetSQL(QStringLiteral("SELECT next_not_cached_value, cycle_count FROM %1").arg(ref(it.db, it.name)));
                    q.Open();
                    const QString round = q.StringValue(0, 1);
                    line(QStringLiteral("DO SETVAL(%1, %2, 0%3);")
                             .arg(n, q.StringValue(0, 0),
                                  round.isEmpty() || round == QLatin1String("0") ? QString() : QStringLiteral(", ") + round));
                }
            } catch (const EMyError& e) {
                if (!objectError(e))
                    rethrowNamed(QStringLiteral("Table %1").arg(n));
                leftOut(QStringLiteral("TABLE %1").arg(n), e.Message());
            }
            line("");
        }
    }
    releaseLocks();
    for (qsizetype i : views) {
        Item& it = items[i];
        const QString n = used(it.db, it.name);
        progress(n, it.index, count, 0);
        QByteArray text = TMyDumpText::WithoutDatabase(it.createText, qi(it.db.isEmpty() ? Db : it.db).toUtf8());
        if (!it.db.isEmpty()) {
            const QByteArray bare = qi(it.name).toUtf8();
            const qsizetype at = text.indexOf(bare);
            if (at >= 0)
                text.replace(at, bare.size(), n.toUtf8());
        }
        comment(QStringLiteral("-- Table structure for table  %1").arg(n));
        if (O.AddDrop || standIns)
            line(QStringLiteral("DROP VIEW IF EXISTS %1;").arg(n));
        Context ctx;
        ctx.sqlMode = ScriptSqlMode;
        ctx.csClient = it.csClient;
        ctx.collation = it.collation;
        text = contextBegin(ctx, text, ";", QStringLiteral("VIEW %1").arg(n));
        text.append(';');
        Out.AddBlock(QByteArrayView(text));
        contextEnd(ctx, ";");
        line("");
        progress(n, it.index, count, 0);
        line("");
    }
}

/// Reads the CREATE statements of the tables on sessions of their own, side by side, so that
/// the round trips overlap. A table one of them could not read is read again (and reported) when
/// it is written.
void TMyDump::Processor::prefetchStructures(QList<Item>& items)
{
    QList<qsizetype> todo;
    for (qsizetype i = 0; i < items.size(); ++i)
        if (!items.at(i).isView && items.at(i).createText.isEmpty())
            todo << i;
    const int wanted = std::min(O.ReadConnections, 16);
    if (todo.size() < 2 * wanted)
        return;
    const QString mode = scalar(QStringLiteral("SELECT @@SESSION.sql_mode"));
    std::vector<std::unique_ptr<TMyConnection>> sessions;
    for (int j = 0; j < wanted; ++j) {
        try {
            auto c = C.CreateCopy();
            c->Open();
            // The text the server prints follows the session's mode: the same as the dump's.
            c->ExecSQL(QStringLiteral("SET SESSION sql_mode = %1").arg(lit(mode)));
            c->SetMultiStatements(true); // the session is ours: batches need no switching

            sessions.push_back(std::move(c));
        } catch (...) {
            break;
        }
    }
    if (sessions.size() < 2)
        return;
    const qsizetype n = qsizetype(sessions.size());
    Item* const data = items.data(); // detached once here, written by one job per item below
    const auto statement = [&](const Item& it) {
        return QStringLiteral("SHOW CREATE %1 %2")
            .arg(it.isSequence ? QStringLiteral("SEQUENCE") : QStringLiteral("TABLE"), ref(it.db, it.name));
    };
    std::vector<std::future<void>> jobs;
    for (qsizetype j = 0; j < n; ++j) {
        jobs.push_back(std::async(std::launch::async, [&, j] {
            TMyConnection* c = sessions.at(size_t(j)).get();
            QList<qsizetype> mine;
            for (qsizetype x = j; x < todo.size(); x += n)
                mine << todo.at(x);
            if (c->ResultsUtf8()) {
                // Many statements a round trip: the server stops at one that fails, and the
                // batch goes on after it (that table is read again, and reported, when written).
                constexpr qsizetype kBatch = 64;
                qsizetype from = 0;
                while (from < mine.size()) {
                    const qsizetype count = std::min(kBatch, mine.size() - from);
                    QString sql;
                    for (qsizetype k = 0; k < count; ++k)
                        sql += statement(data[mine.at(from + k)]) + QLatin1Char(';');
                    try {
                        c->ExecuteBatchRows(sql, [&](int index, const QByteArrayView* values, int columns) {
                            if (index >= 0 && index < count && columns > 1)
                                data[mine.at(from + index)].createText = values[1].toByteArray();
                        });
                        from += count;
                    } catch (const EMyError& e) {
                        const int failed = e.StatementIndex();
                        if (failed < 0 || failed >= count || e.IsConnectionLost())
                            return; // the session is gone: the rest is read when written
                        from += failed + 1;
                    } catch (...) {
                        return;
                    }
                }
                return;
            }
            for (qsizetype x : mine) {
                Item& it = data[x];
                try {
                    TMyQuery q(c);
                    q.SetParamCheck(false);
                    q.SetErrorEvent(false);
                    q.SetSQL(statement(it));
                    q.Open();
                    it.createText = bytes(q, 0, 1);
                } catch (...) {
                    it.createText.clear();
                }
            }
        }));
    }
    for (auto& job : jobs)
        job.get();
    for (auto& c : sessions) {
        try {
            c->Close();
        } catch (...) {
        }
    }
}

void TMyDump::Processor::structurePart(Item& item, int count)
{
    if (!(Objs & doTables))
        return;
    const QString n = used(item.db, item.name);
    QByteArray text = std::move(item.createText); // read once: its memory goes with it
    if (text.isEmpty()) {
        try {
            auto q = open(QStringLiteral("SHOW CREATE %1 %2")
                              .arg(item.isSequence ? QStringLiteral("SEQUENCE") : QStringLiteral("TABLE"),
                                   ref(item.db, item.name)));
            text = bytes(*q, 0, 1);
        } catch (const EMyError& e) {
            if (!objectError(e))
                rethrowNamed(QStringLiteral("Table %1").arg(n));
            item.skip = true;
            leftOut(QStringLiteral("TABLE %1").arg(n), e.Message());
            return;
        }
    }
    if (!item.db.isEmpty()) {
        const QByteArray bare = qi(item.name).toUtf8();
        const qsizetype at = text.indexOf(bare);
        if (at >= 0)
            text.replace(at, bare.size(), n.toUtf8());
    }
    comment(QStringLiteral("-- Table structure for table  %1").arg(n));
    if (O.AddDrop)
        line(QStringLiteral("DROP TABLE IF EXISTS %1;").arg(n));
    text.append(';');
    Out.AddBlock(QByteArrayView(text));
    line("");
    progress(n, item.index, count, 0);
}

void TMyDump::Processor::dataPart(const Item& item, int count)
{
    const QString n = used(item.db, item.name);
    const QString r = ref(item.db, item.name);
    try {
        comment(QStringLiteral("-- Dumping data for table %1").arg(n));
        if (O.AddDrop && !(Objs & doTables)) {
            // A system-versioned table refuses TRUNCATE: its rows and then its history are deleted.
            if (tableInfo(item.db, item.name).versioned) {
                line(QStringLiteral("DELETE FROM %1;").arg(n));
                line(QStringLiteral("DELETE HISTORY FROM %1;").arg(n));
            } else
                line(QStringLiteral("TRUNCATE TABLE %1;").arg(n));
        }

        // Columns as the table declares them: generated ones get no values, invisible ones are
        // named, FLOAT is read at full precision and BIT as binary digits.
        QList<ColumnInfo> columns;
        bool needList = O.CompleteInsert;
        {
            auto q = open(QStringLiteral("SHOW FULL COLUMNS FROM %1").arg(r));
            TField& field = q->FieldByName(QStringLiteral("Field"));
            TField& type = q->FieldByName(QStringLiteral("Type"));
            TField& extra = q->FieldByName(QStringLiteral("Extra"));
            TField& collation = q->FieldByName(QStringLiteral("Collation"));
            for (int row = 0; row < q->RecordCount(); ++row) {
                ColumnInfo c;
                c.name = q->StringValue(row, field.Index());
                const QString ex = q->StringValue(row, extra.Index()).toUpper();
                c.generated = ex.contains(QLatin1String("GENERATED"));
                c.invisible = ex.contains(QLatin1String("INVISIBLE"));
                bool isFloat = false;
                const QString typeText = q->StringValue(row, type.Index());
                c.kind = kindOfType(typeText, &isFloat);
                c.sortsByNumber = c.sortsByNumber || typeText.startsWith(QLatin1String("enum("), Qt::CaseInsensitive)
                                  || typeText.startsWith(QLatin1String("set("), Qt::CaseInsensitive);
                // Text of another character set may hold bytes the conversion to utf8mb4 would
                // change (a lone surrogate in ucs2): such columns are read as their own bytes.
                const QString set = q->StringValue(row, collation.Index()).section(QLatin1Char('_'), 0, 0).toLower();
                static const QSet<QString> lossless = {"", "utf8mb4", "utf8mb3", "utf8", "latin1", "binary"};
                if (c.kind == ckString && !lossless.contains(set)) {
                    c.charset = set;
                    c.kind = ckLiteral;
                    c.sortsByNumber = true; // not followed by chunks: its order is the set's own
                }
                if (isFloat)
                    c.selectExpr = QStringLiteral("CAST(%1 AS DOUBLE)").arg(qi(c.name));
                else if (!c.charset.isEmpty())
                    c.selectExpr = QStringLiteral("CAST(%1 AS BINARY)").arg(qi(c.name));
                else if (c.kind == ckBit)
                    c.selectExpr = QStringLiteral("BIN(%1)").arg(qi(c.name));
                else
                    c.selectExpr = qi(c.name);
                if (c.generated || c.invisible)
                    needList = true;
                if (!c.generated)
                    columns.append(c);
            }
        }
        // The server's estimate serves the progress only: counting would read the table twice.
        const TableInfo& info = tableInfo(item.db, item.name);
        const qint64 total = qMax<qint64>(1, info.rows);
        progress(n, item.index, count, 0);
        // A table whose default takes a sequence's value cannot be written to under LOCK TABLES
        // unless the sequence is locked too: the restore would stop at its rows.
        const bool lock = O.AddLock && !O.UseDelayedIns
            && scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = %1 AND "
                                     "TABLE_NAME = %2 AND (COLUMN_DEFAULT LIKE '%%nextval(%%' OR COLUMN_DEFAULT LIKE "
                                     "'%%lastval(%%' OR COLUMN_DEFAULT LIKE '%%next value for%%' OR COLUMN_DEFAULT LIKE "
                                     "'%%previous value for%%')")
                          .arg(lit(item.db.isEmpty() ? Db : item.db), lit(item.name)))
                   == QLatin1String("0");
        // System-versioned rows come with their history where the server can take it back.
        const bool history = info.versioned && C.IsMariaDB() && C.ServerVersionNumber() >= 101100;
        if (info.versioned && !history)
            warning(QStringLiteral("the history of the system-versioned table %1 is not dumped: "
                                   "the server cannot take it back").arg(n));
        QString periodFrom = QStringLiteral("ROW_START"), periodTo = QStringLiteral("ROW_END");
        // The server refuses REPLACE naming the period columns (rows with their history) and
        // REPLACE into a table with a WITHOUT OVERLAPS key: their rows are plain INSERTs.
        bool replaceRefused = O.InsertType == itReplaceInto && history;
        if (O.InsertType == itReplaceInto && !history) {
            static const QRegularExpression overlaps(QStringLiteral(R"(`\s+WITHOUT\s+OVERLAPS\s*\))"),
                                                     QRegularExpression::CaseInsensitiveOption);
            auto q = open(QStringLiteral("SHOW CREATE TABLE %1").arg(r));
            replaceRefused = q->FieldCount() > 1 && overlaps.match(q->StringValue(0, 1)).hasMatch();
        }
        if (replaceRefused && O.GenerateHeader)
            line(QStringLiteral("-- The server takes no REPLACE for the rows of %1: they are inserted")
                     .arg(TMyDumpText::CommentText(n)));
        if (history) {
            auto q = open(QStringLiteral("SHOW CREATE TABLE %1").arg(r));
            static const QRegularExpression period(
                QStringLiteral(R"(PERIOD FOR SYSTEM_TIME\s*\(\s*`((?:[^`]|``)+)`\s*,\s*`((?:[^`]|``)+)`\s*\))"),
                QRegularExpression::CaseInsensitiveOption);
            const QRegularExpressionMatch m = period.match(q->StringValue(0, 1));
            if (m.hasMatch()) {
                periodFrom = m.captured(1).replace(QLatin1String("``"), QLatin1String("`"));
                periodTo = m.captured(2).replace(QLatin1String("``"), QLatin1String("`"));
            }
            // The period columns show as generated: they are written with the rows.
            for (const QString& pc : {periodFrom, periodTo}) {
                bool known = false;
                for (const ColumnInfo& c : columns)
                    known = known || c.name.compare(pc, Qt::CaseInsensitive) == 0;
                if (!known) {
                    ColumnInfo c;
                    c.name = pc;
                    c.kind = ckTemporal;
                    c.selectExpr = qi(pc);
                    columns.append(c);
                }
            }
            needList = true;
        }
        bool started = false;
        auto startRows = [&] {
            if (started)
                return;
            started = true;
            if (history)
                line("/*!101100 SET @@session.system_versioning_insert_history=1 */;");
            if (lock)
                line(QStringLiteral("LOCK TABLES %1 WRITE;").arg(n));
            if (O.DisableKeys)
                line(keysLine(n, "DISABLE"));
        };

        QStringList selectList, names;
        std::vector<TMyDumpColumnKind> kinds;
        for (const ColumnInfo& c : columns) {
            selectList << c.selectExpr;
            names << qi(c.name);
            kinds.push_back(c.kind);
        }

        // A primary key (or a unique key without NULLs) lets the rows be read in chunks.
        QList<int> keyCols;
        bool primaryKey = false;
        {
            auto q = open(QStringLiteral("SHOW KEYS FROM %1").arg(r));
            const int nonUnique = q->FieldByName(QStringLiteral("Non_unique")).Index();
            const int keyName = q->FieldByName(QStringLiteral("Key_name")).Index();
            const int colName = q->FieldByName(QStringLiteral("Column_name")).Index();
            const int nullable = q->FieldByName(QStringLiteral("Null")).Index();
            QMap<QString, QList<int>> candidates;
            QSet<QString> rejected;
            QStringList order;
            // The history holds each key many times: it is read in one pass, without chunks.
            for (int row = 0; !history && row < q->RecordCount(); ++row) {
                const QString key = q->StringValue(row, keyName);
                if (q->StringValue(row, nonUnique) != QLatin1String("0")
                    || !q->StringValue(row, nullable).isEmpty()) {
                    rejected.insert(key);
                    continue;
                }
                const QString col = q->StringValue(row, colName);
                int at = -1;
                for (int i = 0; i < columns.size(); ++i)
                    if (columns[i].name.compare(col, Qt::CaseInsensitive) == 0)
                        at = i;
                // A key the chunks cannot follow: "> value" compares the text of an ENUM or SET
                // while ORDER BY walks its members' numbers, so rows would be skipped.
                if (at < 0 || columns[at].sortsByNumber) {
                    rejected.insert(key);
                    continue;
                }
                if (!order.contains(key))
                    order << key;
                candidates[key].append(at);
            }
            if (order.contains(QStringLiteral("PRIMARY")) && !rejected.contains(QStringLiteral("PRIMARY"))) {
                keyCols = candidates.value(QStringLiteral("PRIMARY"));
                primaryKey = true;
            } else
                for (const QString& k : order)
                    if (!rejected.contains(k)) {
                        keyCols = candidates.value(k);
                        break;
                    }
        }

        TMyDumpRowWriter writer(O, Out);
        writer.Start(TMyDumpRowWriter::InsertHead(replaceRefused ? itInsert : O.InsertType, delayedFor(item.db, item.name), n,
                                                  needList ? names : QStringList()));
        const QString base = QStringLiteral("SELECT %1 FROM %2%3")
                                 .arg(selectList.join(QStringLiteral(", ")), r,
                                      history ? QStringLiteral(" FOR SYSTEM_TIME ALL") : QString());
        QString orderBy;
        for (int k : keyCols)
            orderBy += (orderBy.isEmpty() ? QStringLiteral(" ORDER BY ") : QStringLiteral(", ")) + names[k];
        // The first chunk is one row; each next one is sized from the rows read so far, so a
        // chunk holds about kChunkBytes whatever the size of the rows.
        qint64 limit = 1;
        auto chunkSql = [&](const QString& condition) {
            QString sql = base;
            if (!condition.isEmpty())
                sql += QStringLiteral(" WHERE ") + condition;
            if (!keyCols.isEmpty())
                sql += orderBy + QStringLiteral(" LIMIT %1").arg(limit);
            return sql;
        };
        // A transactional table the server reads in its primary key's order without sorting
        // (InnoDB keeps its rows in that order) comes in one ordered pass, as a table without a
        // key does: the server sends its rows without stopping between chunks.
        bool onePass = keyCols.isEmpty();
        if (!onePass && primaryKey && tableInfo(item.db, item.name).transactional) {
            try {
                auto plan = open(QStringLiteral("EXPLAIN ") + base + orderBy);
                const int extra = plan->FieldByName(QStringLiteral("Extra")).Index();
                const int type = plan->FieldByName(QStringLiteral("type")).Index();
                onePass = plan->RecordCount() == 1
                          && plan->StringValue(0, type).compare(QLatin1String("index"), Qt::CaseInsensitive) == 0
                          && !plan->StringValue(0, extra).contains(QLatin1String("filesort"), Qt::CaseInsensitive);
            } catch (const std::exception&) {
                onePass = false;
            }
        }
        // The next chunk starts after the last key read.
        auto nextCondition = [&](const TMyQuery& q, int row) {
            QStringList alternatives;
            for (int i = 0; i < keyCols.size(); ++i) {
                QStringList parts;
                for (int j = 0; j <= i; ++j) {
                    const int c = keyCols[j];
                    const char* data = nullptr;
                    qsizetype len = 0;
                    QByteArray value;
                    const bool notNull = q.RawData(row, c, &data, &len);
                    const QByteArray text = q.Utf8() || kinds[size_t(c)] == ckBinary
                                                ? QByteArray()
                                                : q.StringValue(row, c).toUtf8();
                    TMyDumpCell cell = notNull ? TMyDumpCell{data ? data : "", len} : TMyDumpCell();
                    if (notNull && !text.isNull())
                        cell = TMyDumpCell{text.constData(), text.size()};
                    TMyDumpRowWriter::WriteFieldValue(value, kinds[size_t(c)], cell, true);
                    parts << QStringLiteral("%1 %2 %3").arg(names[c], j == i ? QStringLiteral(">") : QStringLiteral("="),
                                                           QString::fromUtf8(value));
                }
                alternatives << QLatin1Char('(') + parts.join(QStringLiteral(" AND ")) + QLatin1Char(')');
            }
            return alternatives.join(QStringLiteral(" OR "));
        };
        // Rows are read on a second session of the dump with its settings. Keyed tables come in
        // chunks, the next chunk being fetched while the current one is written.
        TMyConnection* rowSession = dataSession(item);
        auto fetch = [this](TMyConnection* session, QString sql) {
            auto q = std::make_unique<TMyQuery>(session);
            q->SetParamCheck(false);
            q->SetErrorEvent(false);
            q->SetSQL(sql);
            q->Open();
            return q;
        };
        std::vector<TMyDumpCell> cells(columns.size());
        QList<QByteArray> converted(columns.size());
        qint64 recNo = 0;
        int lastPercent = -1;
        auto writeRow = [&](const TMyQuery& q, int row) {
            const bool utf8 = q.Utf8();
            for (int c = 0; c < int(cells.size()); ++c) {
                const char* data = nullptr;
                qsizetype len = 0;
                if (!q.RawData(row, c, &data, &len)) {
                    cells[c] = TMyDumpCell();
                    continue;
                }
                if (kinds[c] == ckLiteral) {
                    converted[c].resize(0);
                    TMyDumpRowWriter::WriteTextLiteral(converted[c], columns[c].charset, data ? data : "", len);
                    data = converted[c].constData();
                    len = converted[c].size();
                } else if (!utf8 && kinds[c] != ckBinary) {
                    converted[c] = q.StringValue(row, c).toUtf8();
                    data = converted[c].constData();
                    len = converted[c].size();
                }
                cells[c] = TMyDumpCell{data ? data : "", len};
            }
            ++recNo;
            startRows();
            const int percent = int(qMin<qint64>(99, (recNo * 100 + total / 2) / total));
            if (percent != lastPercent || !O.UseExtSyntax) {
                progress(n, item.index, count, percent);
                lastPercent = percent;
            }
            TMyDumpRowWriter::WriteRowValues(writer.BeginRow(), kinds, cells, O.HexBlob);
            writer.EndRow();
        };
        auto finish = [&] {
            writer.Finish();
            if (started) {
                if (O.DisableKeys)
                    line(keysLine(n, "ENABLE"));
                if (lock)
                    line("UNLOCK TABLES;");
                if (history)
                    line("/*!101100 SET @@session.system_versioning_insert_history=0 */;");
            }
        };
        try {
        if (onePass) {
            // Rows in one pass come forward-only, one at a time: each is written from where the
            // connection received it, and none is held once written.
            TMyQuery q(rowSession);
            q.SetParamCheck(false);
            q.SetErrorEvent(false);
            q.SetFetchAll(false);
            q.SetUniDirectional(true);
            q.SetFetchRows(1);
            q.SetSQL(base + orderBy);
            try {
                q.Open();
                for (bool more = q.Active() && !q.Eof(); more; more = q.Advance())
                    writeRow(q, q.RecNo() - 1);
            } catch (...) {
                // A failed write leaves the rest of the table unread: the dump's own reading
                // session is closed rather than made to drain it.
                if (Reader && rowSession == Reader.get())
                    Reader.reset();
                throw;
            }
        } else {
            std::unique_ptr<TMyQuery> q = fetch(rowSession, chunkSql(QString()));
            std::future<std::unique_ptr<TMyQuery>> ahead;
            for (;;) {
                const int rows = q->RecordCount();
                const bool more = rows >= limit;
                if (more) {
                    const QString condition = nextCondition(*q, rows - 1);
                    const qint64 perRow = qMax<qint64>(1, q->MemoryUsed() / qMax(1, rows));
                    limit = qBound<qint64>(qint64(1), kChunkBytes / perRow, qint64(100000));
                    if (rowSession != &C)
                        ahead = std::async(std::launch::async, fetch, rowSession, chunkSql(condition));
                    else
                        ahead = std::async(std::launch::deferred, fetch, rowSession, chunkSql(condition));
                }
                for (int row = 0; row < rows; ++row)
                    writeRow(*q, row);
                if (!more)
                    break;
                auto next = ahead.get();
                q = std::move(next);
            }
        }
        } catch (const EMyError& e) {
            // The rows read so far stay a complete statement; the table is reported.
            if (objectError(e))
                finish();
            throw EMyError(e.ErrorCode(), QStringLiteral("after %1 rows: %2").arg(recNo).arg(e.Message()), e.SqlState());
        }
        finish();
        if (lastPercent != 100)
            progress(n, item.index, count, 100);
    } catch (const EMyError& e) {
        if (objectError(e))
            throw;
        rethrowNamed(QStringLiteral("Table %1").arg(n));
    }
}

void TMyDump::Processor::queryObject(const QString& query)
{
    auto q = open(query);
    if (!q->Active())
        throw EDatabaseError(QStringLiteral("The query returns no rows"));
    // The first table the query reads from names the object; only its columns are written.
    QString tableDb, table;
    for (int i = 0; i < q->FieldCount(); ++i) {
        const TFieldDesc& d = q->Fields()[i].Desc();
        if (!d.OrgTable.isEmpty()) {
            tableDb = d.DatabaseName;
            table = d.OrgTable;
            break;
        }
    }
    if (table.isEmpty())
        throw EDatabaseError(QStringLiteral("The query reads from no table"));
    Item item;
    item.db = tableDb == Db ? QString() : tableDb;
    item.name = table;
    item.isView = tableType(item.db, table) == QLatin1String("VIEW");
    const QString n = used(item.db, item.name);
    progress(n, 0, 1, 0);

    structurePart(item, 1);
    if (!item.isView && (Objs & doData)) {
        QList<int> dataCols;
        QStringList names;
        std::vector<TMyDumpColumnKind> kinds;
        for (int i = 0; i < q->FieldCount(); ++i) {
            const TFieldDesc& d = q->Fields()[i].Desc();
            if (d.OrgTable == table && d.DatabaseName == tableDb && !d.OrgName.isEmpty()) {
                dataCols << i;
                names << qi(d.OrgName);
                kinds.push_back(kindOfField(d));
            }
        }
        // The server writes FLOAT values with six digits only: when the query has FLOAT columns
        // its rows are read again through it with those columns at full precision.
        bool hasFloat = false;
        for (int i : dataCols)
            hasFloat = hasFloat || q->Fields()[i].Desc().MySQLType == TMySQLType::Float;
        if (hasFloat) {
            QSet<QString> labels;
            for (int i = 0; i < q->FieldCount(); ++i)
                labels.insert(q->Fields()[i].Desc().Name.toLower());
            if (labels.size() != q->FieldCount())
                throw EDatabaseError(QStringLiteral("The query's FLOAT columns cannot be read exactly: "
                                                    "give its columns distinct names"));
            QStringList exprs;
            for (int i : dataCols) {
                const TFieldDesc& d = q->Fields()[i].Desc();
                exprs << (d.MySQLType == TMySQLType::Float ? QStringLiteral("CAST(%1 AS DOUBLE)").arg(qi(d.Name))
                                                           : qi(d.Name));
            }
            QString inner = query;
            while (inner.endsWith(QLatin1Char(';')) || (!inner.isEmpty() && inner.back().isSpace()))
                inner.chop(1);
            q = open(QStringLiteral("SELECT %1 FROM (%2\n) AS `dump rows`").arg(exprs.join(QStringLiteral(", ")), inner));
            for (int c = 0; c < dataCols.size(); ++c)
                dataCols[c] = c;
        }
        comment(QStringLiteral("-- Dumping data for table %1").arg(n));
        if (O.AddDrop && !(Objs & doTables))
            line(QStringLiteral("TRUNCATE TABLE %1;").arg(n));
        qint64 total = 0;
        try {
            total = scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(ref(item.db, table))).toLongLong();
        } catch (...) {
            rethrowNamed(QStringLiteral("Table %1").arg(n));
        }
        progress(n, 0, 1, 0);
        if (total > 0) {
            const bool lock = O.AddLock && !O.UseDelayedIns;
            if (lock)
                line(QStringLiteral("LOCK TABLES %1 WRITE;").arg(n));
            if (O.DisableKeys)
                line(keysLine(n, "DISABLE"));
            TMyDumpRowWriter writer(O, Out);
            writer.Start(TMyDumpRowWriter::InsertHead(O.InsertType, delayedFor(item.db, table), n, names));
            const bool utf8 = q->Utf8();
            std::vector<TMyDumpCell> cells(dataCols.size());
            QList<QByteArray> converted(dataCols.size());
            for (int row = 0; row < q->RecordCount(); ++row) {
                for (int c = 0; c < dataCols.size(); ++c) {
                    const char* data = nullptr;
                    qsizetype len = 0;
                    if (!q->RawData(row, dataCols[c], &data, &len)) {
                        cells[size_t(c)] = TMyDumpCell();
                        continue;
                    }
                    if (kinds[size_t(c)] == ckBit) {
                        converted[c] = bitDigits(data, len);
                    } else if (!utf8 && kinds[size_t(c)] != ckBinary) {
                        converted[c] = q->StringValue(row, dataCols[c]).toUtf8();
                    } else {
                        cells[size_t(c)] = TMyDumpCell{data ? data : "", len};
                        continue;
                    }
                    cells[size_t(c)] = TMyDumpCell{converted[c].constData(), converted[c].size()};
                }
                progress(n, 0, 1, int(qMin<qint64>(100, ((row + 1) * qint64(100) + total / 2) / total)));
                TMyDumpRowWriter::WriteRowValues(writer.BeginRow(), kinds, cells, O.HexBlob);
                writer.EndRow();
            }
            writer.Finish();
            if (O.DisableKeys)
                line(keysLine(n, "ENABLE"));
            if (lock)
                line("UNLOCK TABLES;");
        }
    }
    line("");
}

void TMyDump::Processor::triggersSection()
{
    const QString columns = QStringLiteral(
        "SELECT TRIGGER_NAME, EVENT_MANIPULATION, EVENT_OBJECT_TABLE, ACTION_STATEMENT, ACTION_TIMING, SQL_MODE, DEFINER "
        "FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = %1 AND %2 "
        "ORDER BY EVENT_OBJECT_TABLE, ACTION_TIMING, EVENT_MANIPULATION, ACTION_ORDER");
    if (D.FTables.isEmpty() || !D.FTriggers.isEmpty()) {
        QList<QPair<QString, QString>> names; // database, trigger
        if (D.FTriggers.isEmpty()) {
            auto q = open(QStringLiteral("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = %1 "
                                         "ORDER BY EVENT_OBJECT_TABLE, ACTION_TIMING, EVENT_MANIPULATION, ACTION_ORDER")
                              .arg(lit(Db)));
            for (int r = 0; r < q->RecordCount(); ++r)
                names.append({QString(), q->StringValue(r, 0)});
        } else {
            for (const QString& entry : D.FTriggers) {
                const auto parts = TMyDumpNames::SplitQualified(entry);
                names.append({parts.first == Db ? QString() : parts.first, parts.second});
            }
        }
        for (int i = 0; i < names.size(); ++i) {
            const auto& [db, name] = names[i];
            progress(used(db, name), i, int(names.size()), 0);
            auto q = open(columns.arg(lit(db.isEmpty() ? Db : db), QStringLiteral("TRIGGER_NAME = %1").arg(lit(name))));
            writeTriggers(*q, db);
            line("");
        }
        return;
    }
    for (int i = 0; i < D.FTables.size(); ++i) {
        const auto [db0, table] = TMyDumpNames::SplitQualified(D.FTables[i]);
        const QString db = db0 == Db ? QString() : db0;
        progress(used(db, table), i, int(D.FTables.size()), 0);
        // Exact table name: a LIKE pattern would also pick up the triggers of other tables.
        auto q = open(columns.arg(lit(db.isEmpty() ? Db : db),
                                  QStringLiteral("EVENT_OBJECT_TABLE = CAST(%1 AS BINARY)").arg(lit(table))));
        writeTriggers(*q, db);
        line("");
    }
}

void TMyDump::Processor::writeTriggers(TMyQuery& q, const QString& db)
{
    QList<int> rows;
    for (int r = 0; r < q.RecordCount(); ++r) {
        const QString key = (db.isEmpty() ? Db : db) + QLatin1Char('\n') + q.StringValue(r, 0);
        if (WrittenTriggers.contains(key))
            continue; // each trigger once, however it was asked for
        WrittenTriggers.insert(key);
        rows << r;
    }
    if (rows.isEmpty())
        return;
    // The trigger's own text keeps its body, its layout, its order clause and its definer.
    QList<QByteArray> texts;
    QList<Context> contexts;
    QList<int> kept;
    QList<QByteArray> all;
    for (int r : rows) {
        const QString name = used(db, q.StringValue(r, 0));
        const QString what = QStringLiteral("TRIGGER %1").arg(name);
        try {
            auto t = open(QStringLiteral("SHOW CREATE TRIGGER %1").arg(ref(db, q.StringValue(r, 0))));
            QByteArray text = t->RecordCount() > 0 && !t->IsNull(0, 2) ? bytes(*t, 0, 2) : QByteArray();
            if (!O.KeepDefiners && !text.isEmpty()) {
                if (CurrentUser.isNull())
                    CurrentUser = scalar(QStringLiteral("SELECT CURRENT_USER()"));
                if (q.StringValue(r, 6) == CurrentUser) {
                    static const QRegularExpression definer(
                        QStringLiteral(R"re(^(\s*CREATE\s+)DEFINER\s*=\s*(`(?:[^`]|``)*`|'(?:[^']|'')*'|[^\s@]+))re"
                                       R"re((?:@(`(?:[^`]|``)*`|'(?:[^']|'')*'|\S+))?\s+)re"),
                        QRegularExpression::CaseInsensitiveOption);
                    QString s = QString::fromUtf8(text);
                    const QRegularExpressionMatch m = definer.match(s);
                    if (m.hasMatch())
                        text = s.replace(m.capturedStart(0), m.capturedLength(0), m.captured(1)).toUtf8();
                }
            }
            if (text.isEmpty()) {
                leftOut(what, QStringLiteral("its definition cannot be read by this account"));
                continue;
            }
            checkDefiner(what, q.StringValue(r, 6));
            texts << text;
            contexts << contextOf(*t, 1, -1, 3);
            kept << r;
            all << text << name.toUtf8();
        } catch (const EMyError& e) {
            if (!objectError(e))
                rethrowNamed(what);
            leftOut(what, e.Message());
        }
    }
    if (kept.isEmpty())
        return;
    const QByteArray d = TMyDumpText::ChooseDelimiter(all);
    line(QStringLiteral("DELIMITER ") + QString::fromUtf8(d));
    for (int i = 0; i < kept.size(); ++i) {
        const QString name = used(db, q.StringValue(kept[i], 0));
        comment(QStringLiteral("-- Trigger  %1").arg(name));
        if (O.AddDrop && !(Objs & doTables))
            line(QStringLiteral("DROP TRIGGER IF EXISTS %1 ").arg(name) + QString::fromUtf8(d));
        const QByteArray body = contextBegin(contexts[i], texts[i], d, QStringLiteral("TRIGGER %1").arg(name));
        Out.AddBlock(QByteArrayView(TMyDumpText::WithDelimiter(body, d)));
        contextEnd(contexts[i], d);
        line("");
    }
    line("DELIMITER ;");
}

// ------------------------------------------------------------------------------------------------

TMyDump::TMyDump() = default;
TMyDump::~TMyDump() = default;

QString TMyDump::TableNames() const { return TMyDumpNames::JoinList(FTables); }
void TMyDump::SetTableNames(const QString& names) { FTables = TMyDumpNames::SplitList(names); }
QString TMyDump::StoredProcNames() const { return TMyDumpNames::JoinList(FStoredProcs); }
void TMyDump::SetStoredProcNames(const QString& names) { FStoredProcs = TMyDumpNames::SplitList(names); }
QString TMyDump::TriggerNames() const { return TMyDumpNames::JoinList(FTriggers); }
void TMyDump::SetTriggerNames(const QString& names) { FTriggers = TMyDumpNames::SplitList(names); }

void TMyDump::SetSQL(const QStringList& lines)
{
    if (lines.join(QLatin1Char('\n')) != FSQL.join(QLatin1Char('\n')))
        FSQL = lines;
}

void TMyDump::run(const QString& query, TMyDumpOutput& output, bool toList)
{
    if (!FConnection)
        throw EDatabaseError(QStringLiteral("Connection is not defined"));
    const QString q = query.trimmed();
    if (!q.isEmpty() && FTables.size() > 1)
        throw EDatabaseError(QStringLiteral("To execute BackupQuery TableNames must have not more than one table"));
    FConnection->InternalConnect();
    struct Release {
        TMyConnection* c;
        ~Release()
        {
            try {
                c->InternalDisconnect();
            } catch (...) {
            }
        }
    } release{FConnection};
    if (toList)
        FSQL.clear();
    FMessages.clear();
    FIncomplete = false;
    // A session in another character set gets text from the server already converted to it,
    // with every character it lacks turned into '?': such a dump runs on a session of its own
    // that talks utf8mb4, like the script it writes.
    std::unique_ptr<TMyConnection> unicode;
    if (!FConnection->Options().UseUnicode
        && FConnection->EffectiveCharset().compare(QLatin1String("utf8mb4"), Qt::CaseInsensitive) != 0) {
        unicode = FConnection->CreateCopy();
        unicode->Options().UseUnicode = true;
        unicode->Open();
    }
    TMyConnection* const own = FConnection;
    FConnection = unicode ? unicode.get() : own;
    try {
        Processor(*this, output).Run(q);
    } catch (...) {
        FConnection = own;
        throw;
    }
    FConnection = own;
}

void TMyDump::throwIfIncomplete() const
{
    if (FIncomplete)
        throw EMyDumpIncomplete(FMessages);
}

void TMyDump::Backup()
{
    TMyDumpListOutput out(FSQL);
    run(QString(), out, true);
    throwIfIncomplete();
}

void TMyDump::BackupQuery(const QString& query)
{
    if (query.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("No SQL statement provided"));
    const QStringList saved = FTables;
    FTables.clear();
    try {
        TMyDumpListOutput out(FSQL);
        run(query, out, true);
    } catch (...) {
        FTables = saved;
        throw;
    }
    FTables = saved;
    throwIfIncomplete();
}

void TMyDump::BackupToStream(QIODevice* stream, const QString& query)
{
    if (!stream)
        throw EDatabaseError(QStringLiteral("No output stream for the dump"));
    const QStringList saved = FTables;
    if (!query.trimmed().isEmpty())
        FTables.clear();
    try {
        TMyDumpStreamOutput out(stream);
        // A file that is flushed to disk when complete is written to the disk as the dump goes.
        out.SetDirect(qobject_cast<QSaveFile*>(stream) != nullptr);
        run(query, out, false);
        out.Flush();
        // A file keeps data in its own buffer: a full disk shows only when it is written out.
        if (auto* file = qobject_cast<QFileDevice*>(stream); file && !file->flush())
            throw std::runtime_error(QStringLiteral("Cannot write \"%1\": %2")
                                         .arg(file->fileName(), file->errorString())
                                         .toStdString());
    } catch (...) {
        FTables = saved;
        throw;
    }
    FTables = saved;
    throwIfIncomplete();
}

void TMyDump::BackupToFile(const QString& fileName, const QString& query)
{
    // Written under a temporary name; the file appears under its own name only when complete.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(
            QStringLiteral("Cannot create \"%1\": %2").arg(fileName, file.errorString()).toStdString());
    if (FObjects & doUsers)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    try {
        BackupToStream(&file, query);
    } catch (const EMyDumpIncomplete&) {
        // Everything but the objects named was written: the file is kept, the run still fails.
        if (!file.commit())
            throw std::runtime_error(
                QStringLiteral("Cannot write \"%1\": %2").arg(fileName, file.errorString()).toStdString());
        throw;
    }
    if (!file.commit())
        throw std::runtime_error(
            QStringLiteral("Cannot write \"%1\": %2").arg(fileName, file.errorString()).toStdString());
}
