/*
 * Builds the catalogue statements that fill the navigator's folders and turns their results into
 * child nodes. FolderSql and FolderChildren are a pair: both switch on the folder kind, and the
 * second reads the columns the first asks for, so a change to a statement has to be matched in the
 * reader. Both must get the same TNavServer, because HasViews decides whether a table list carries
 * a type column. No state is kept between calls. Names used as identifiers are back-quoted here,
 * while names compared as values go through the caller's Quote function.
 */
#include "app/NavigatorQueries.h"

#include "driver/MySQLText.h"

namespace NavigatorQueries {

namespace {

QString ident(const QString& name)
{
    return MySQLText::QuoteIdentifier(name);
}

// The first name that matches without regard to letter case wins. The fallback is the position the
// column has in the expected result; a fallback of -1 lets the caller notice that the column is
// missing.
int column(const QStringList& fields, const QString& name, int fallback)
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return fallback;
}

// The bounds check lets a column of -1 or a row shorter than expected give an empty string instead
// of reading outside the list.
QString value(const TCatalogueRow& row, int col)
{
    return col >= 0 && col < row.size() ? row.at(col) : QString();
}

// For objects whose caption is their name. Accounts are built by hand in FolderChildren, because
// their caption also holds the host.
TNavChild object(TNavKind kind, const QString& name, int image)
{
    return TNavChild{kind, name, image, name, QString()};
}

} // namespace

// The filter is appended as it comes, so it must already be a complete literal with its quotes.
// BINARY makes the comparison count letter case: 'shop' does not bring up a database called Shop.
QString Databases(const QString& databaseFilterLiteral)
{
    if (databaseFilterLiteral.isEmpty())
        return QStringLiteral("SHOW DATABASES");
    // An exact match: a name holding "_" or "%" is no pattern.
    return QStringLiteral("SHOW DATABASES WHERE BINARY `Database` = ") + databaseFilterLiteral;
}

// The order of the appends is the order of the folders. A 5.0 server (major 5, number below 50100)
// gets everything except Events; a version 4 server gets just Tables and UDFs.
QList<TNavKind> DatabaseFolders(const TNavServer& server)
{
    QList<TNavKind> folders{TNavKind::TablesFolder};
    if (server.HasViews())
        folders << TNavKind::ViewsFolder << TNavKind::ProceduresFolder << TNavKind::FunctionsFolder
                << TNavKind::TriggersFolder;
    if (server.HasEvents())
        folders << TNavKind::EventsFolder;
    folders << TNavKind::UdfsFolder;
    return folders;
}

// A kind that is not a folder gives an empty caption.
QString FolderText(TNavKind folder)
{
    switch (folder) {
    case TNavKind::UsersFolder: return QStringLiteral("Users");
    case TNavKind::TablesFolder: return QStringLiteral("Tables");
    case TNavKind::ViewsFolder: return QStringLiteral("Views");
    case TNavKind::ProceduresFolder: return QStringLiteral("Procedures");
    case TNavKind::FunctionsFolder: return QStringLiteral("Functions");
    case TNavKind::TriggersFolder: return QStringLiteral("Triggers");
    case TNavKind::EventsFolder: return QStringLiteral("Events");
    case TNavKind::UdfsFolder: return QStringLiteral("UDFs");
    case TNavKind::ColumnsFolder: return QStringLiteral("Columns");
    case TNavKind::IndexFolder: return QStringLiteral("Index");
    default: return QString();
    }
}

// Only Tables and Views use the LIKE pattern, and only Columns and Index use the table name; the
// other folders ignore them. A kind that is not a folder gives an empty statement.
QString FolderSql(TNavKind folder, const QString& database, const QString& table, const QString& likePattern,
                  const TNavServer& server, const Quote& quote)
{
    const QString like = likePattern.isEmpty() ? QString() : QStringLiteral(" LIKE ") + quote(likePattern);
    switch (folder) {
    case TNavKind::TablesFolder:
    case TNavKind::ViewsFolder:
        // Tables and Views send the same statement. FULL adds a second column with the table type,
        // which FolderChildren needs to tell the two apart; servers without views get the plain
        // form with one column.
        return (server.HasViews() ? QStringLiteral("SHOW FULL TABLES FROM ") : QStringLiteral("SHOW TABLES FROM "))
            + ident(database) + like;
    case TNavKind::ProceduresFolder:
    case TNavKind::FunctionsFolder:
        // The database is compared as a value here, so it goes in as a literal and not as an
        // identifier. Both arguments go into one arg call, which fills them in a single pass: a
        // database name that holds "%2" is left as it is.
        return QStringLiteral("SELECT ROUTINE_SCHEMA, ROUTINE_NAME FROM information_schema.ROUTINES"
                              " WHERE ROUTINE_SCHEMA = %1 AND ROUTINE_TYPE = '%2' ORDER BY ROUTINE_NAME")
            .arg(quote(database),
                 folder == TNavKind::ProceduresFolder ? QLatin1String("PROCEDURE") : QLatin1String("FUNCTION"));
    case TNavKind::TriggersFolder:
        return QStringLiteral("SHOW TRIGGERS FROM ") + ident(database);
    case TNavKind::EventsFolder:
        return QStringLiteral("SHOW EVENTS FROM ") + ident(database);
    case TNavKind::UdfsFolder:
        // These functions belong to the server and not to a database, so the list is the same
        // under each database.
        return QStringLiteral("SELECT name FROM mysql.func ORDER BY name");
    // The LENGTH test leaves out anonymous accounts, whose user name is empty. The is_role column
    // is asked for on MariaDB only, since MySQL's table does not have it.
    case TNavKind::UsersFolder:
        // Accounts, one per user and host; MariaDB's roles are no accounts.
        return QStringLiteral("SELECT User, Host FROM mysql.user WHERE LENGTH(User) > 0")
            + (server.mariaDB ? QStringLiteral(" AND is_role <> 'Y'") : QString())
            + QStringLiteral(" ORDER BY User, Host");
    case TNavKind::ColumnsFolder:
        // The table comes first and its database second. One arg call with both values keeps a
        // "%2" inside the table name from being replaced.
        return QStringLiteral("SHOW COLUMNS FROM %1 FROM %2").arg(ident(table), ident(database));
    case TNavKind::IndexFolder:
        return QStringLiteral("SHOW INDEX FROM %1 FROM %2").arg(ident(table), ident(database));
    default:
        return QString();
    }
}

// The nodes keep the order of the rows. Columns are looked up by name first, so the fallback
// positions count only when a name is not found.
QList<TNavChild> FolderChildren(TNavKind folder, const QString& database, const QStringList& fields,
                                const QList<TCatalogueRow>& rows, const TNavServer& server)
{
    QList<TNavChild> children;
    children.reserve(rows.size());
    switch (folder) {
    case TNavKind::TablesFolder:
    case TNavKind::ViewsFolder: {
        const bool views = folder == TNavKind::ViewsFolder;
        for (const TCatalogueRow& row : rows) {
            // Each folder takes its own part of the shared result. Without a type column the type
            // is empty and every row counts as a table. Only the exact text "VIEW" makes a view,
            // so the "SYSTEM VIEW" entries of information_schema stand under Tables.
            const QString type = server.HasViews() ? value(row, 1) : QString();
            const bool isView = type == QLatin1String("VIEW");
            if (isView != views)
                continue;
            if (views)
                children << object(TNavKind::View, value(row, 0), NavImage::View);
            else if (type == QLatin1String("SEQUENCE"))
                children << object(TNavKind::Sequence, value(row, 0), NavImage::Sequence);
            else
                children << object(TNavKind::Table, value(row, 0), NavImage::Table);
        }
        break;
    }
    case TNavKind::ProceduresFolder:
    case TNavKind::FunctionsFolder: {
        const bool procs = folder == TNavKind::ProceduresFolder;
        // The server may match schema names without regard to case, so asking for "shop" can also
        // return routines of "Shop". The exact comparison below drops those rows.
        const int schema = column(fields, QStringLiteral("ROUTINE_SCHEMA"), 0);
        const int name = column(fields, QStringLiteral("ROUTINE_NAME"), 1);
        for (const TCatalogueRow& row : rows)
            if (value(row, schema) == database)
                children << object(procs ? TNavKind::Procedure : TNavKind::Function, value(row, name),
                                   procs ? NavImage::Procedure : NavImage::Function);
        break;
    }
    case TNavKind::TriggersFolder: {
        const int name = column(fields, QStringLiteral("Trigger"), 0);
        for (const TCatalogueRow& row : rows)
            children << object(TNavKind::Trigger, value(row, name), NavImage::Trigger);
        break;
    }
    case TNavKind::EventsFolder: {
        // Without a Db column the index is -1 and the rows are kept unchecked; with it, only rows
        // of exactly this database pass.
        const int db = column(fields, QStringLiteral("Db"), -1);
        const int name = column(fields, QStringLiteral("Name"), 1);
        for (const TCatalogueRow& row : rows)
            if (db < 0 || value(row, db) == database)
                children << object(TNavKind::Event, value(row, name), NavImage::Event);
        break;
    }
    case TNavKind::UdfsFolder: {
        const int name = column(fields, QStringLiteral("name"), 0);
        for (const TCatalogueRow& row : rows)
            children << object(TNavKind::Udf, value(row, name), NavImage::Udf);
        break;
    }
    case TNavKind::UsersFolder: {
        const int user = column(fields, QStringLiteral("User"), 0);
        const int host = column(fields, QStringLiteral("Host"), 1);
        for (const TCatalogueRow& row : rows) {
            const QString u = value(row, user);
            const QString h = value(row, host);
            // The caption joins both parts, as in root@localhost, while name and host stay apart
            // so that a statement can quote each one by itself.
            children << TNavChild{TNavKind::User, u + QLatin1Char('@') + h, NavImage::User, u, h};
        }
        break;
    }
    case TNavKind::ColumnsFolder: {
        const int name = column(fields, QStringLiteral("Field"), 0);
        const int key = column(fields, QStringLiteral("Key"), 3);
        for (const TCatalogueRow& row : rows) {
            const QString k = value(row, key);
            // Any other key value, "UNI" and the empty one included, gets the plain column image.
            const int image = k == QLatin1String("PRI") ? NavImage::PrimaryKey
                : k == QLatin1String("MUL")              ? NavImage::Indexed
                                                         : NavImage::Column;
            children << object(TNavKind::Column, value(row, name), image);
        }
        break;
    }
    case TNavKind::IndexFolder: {
        const int name = column(fields, QStringLiteral("Key_name"), 2);
        const int seq = column(fields, QStringLiteral("Seq_in_index"), 3);
        for (const TCatalogueRow& row : rows) {
            // SHOW INDEX returns one row for each column of an index. Keeping only sequence number
            // 1 gives one node per index: a key over three columns has rows 1, 2 and 3, and the
            // last two are skipped.
            if (value(row, seq) != QLatin1String("1"))
                continue;
            const QString n = value(row, name);
            children << object(TNavKind::Index, n,
                               n == QLatin1String("PRIMARY") ? NavImage::PrimaryKey : NavImage::Indexed);
        }
        break;
    }
    default:
        break;
    }
    return children;
}

// The one literal fills all four %1 places. Triggers and events get a constant as their kind,
// since their catalogue tables have no column that says it. information_schema.EVENTS is read
// without a version check, so the server must have events.
QString ObjectNamesSql(const QString& database, const Quote& quote)
{
    const QString db = quote(database);
    return QStringLiteral(
               "SELECT TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES WHERE TABLE_SCHEMA = %1"
               " UNION ALL SELECT ROUTINE_SCHEMA, ROUTINE_NAME, ROUTINE_TYPE FROM information_schema.ROUTINES"
               " WHERE ROUTINE_SCHEMA = %1"
               " UNION ALL SELECT TRIGGER_SCHEMA, TRIGGER_NAME, 'TRIGGER' FROM information_schema.TRIGGERS"
               " WHERE TRIGGER_SCHEMA = %1"
               " UNION ALL SELECT EVENT_SCHEMA, EVENT_NAME, 'EVENT' FROM information_schema.EVENTS"
               " WHERE EVENT_SCHEMA = %1")
        .arg(db);
}

// The name is returned along with the schema so that the caller can make the exact comparison.
QString DatabasesOfTableSql(const QString& table, const Quote& quote)
{
    return QStringLiteral("SELECT TABLE_SCHEMA, TABLE_NAME FROM information_schema.TABLES WHERE TABLE_NAME = %1"
                          " ORDER BY TABLE_SCHEMA")
        .arg(quote(table));
}

} // namespace NavigatorQueries
