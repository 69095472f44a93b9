/*
 * Composes the SQL and the user-visible texts of the object actions from a node and the session's
 * current database; nothing is run here and no state is held. For a check list, CheckListDatabase
 * picks the database, CheckList gives the list query and the statement template, and ItemCaption
 * and ItemStatement then handle each listed name with the same two database names. The
 * single-object functions resolve the node's database with ResolveDb and qualify the object with
 * it, so those statements do not depend on the session's default database. An empty result means
 * that the action does not apply to the node.
 */
#include "app/ObjectActionSql.h"

#include "driver/MySQLText.h"

#include <QStringList>

namespace {

const QString kObjectMacro = QStringLiteral("&object");

// These two actions list objects inside a database, so their names may need the database in front;
// databases and users never do.
bool isTableList(TCheckListAction action)
{
    return action == TCheckListAction::DropTables || action == TCheckListAction::DeleteData;
}

} // namespace

QString TObjectActionSql::Ident(const QString& name)
{
    return MySQLText::QuoteIdentifier(name);
}

// Each part is quoted by itself, so a dot inside a name stays part of that name: database a.b with
// table c gives `a.b`.`c`.
QString TObjectActionSql::Qualified(const QString& database, const QString& name)
{
    return Ident(database) + QLatin1Char('.') + Ident(name);
}

// With "Shop" as the current database, a node that says "shop" resolves to "Shop". With no current
// database the node's own spelling is returned.
QString TObjectActionSql::ResolveDb(const QString& nodeDb, const QString& current)
{
    return nodeDb.compare(current, Qt::CaseInsensitive) == 0 && !current.isEmpty() ? current : nodeDb;
}

// --- check lists ---------------------------------------------------------------------------------

QString TObjectActionSql::CheckListDatabase(const TObjectNode* selected, const QString& current)
{
    if (!selected)
        return current;
    // The category folders of a database ("Tables" ... "UDFs") stand together in the kinds.
    const bool folder = selected->kind >= TNavKind::TablesFolder && selected->kind <= TNavKind::UdfsFolder;
    // The range test relies on the order of TNavKind: a kind added between TablesFolder and
    // UdfsFolder would count as a category folder. A node outside the range, such as a table,
    // gives the current database even when it belongs to another one.
    return folder && !selected->database.isEmpty() ? selected->database : current;
}

TCheckListSetup TObjectActionSql::CheckList(TCheckListAction action, const QString& db, const QString& current,
                                           bool nothingSelected)
{
    TCheckListSetup s;
    // This comparison is exact, unlike the one in ResolveDb: a database that differs only in
    // letter case counts as another one and is named in the SQL.
    const bool other = db != current;
    const QString from = nothingSelected ? QString() : QStringLiteral("from ") + db;
    switch (action) {
    case TCheckListAction::DropTables:
    case TCheckListAction::DeleteData:
        s.needsCurrentDb = true;
        // For the current database the query names none and relies on the session's default, so a
        // default must be set before it runs.
        s.listSql = QStringLiteral("show table status ") + (other ? QStringLiteral(" from ") + Ident(db) : QString());
        s.field = QStringLiteral("name");
        s.columnCaption = QStringLiteral("Table Name");
        if (action == TCheckListAction::DropTables) {
            // MySQL accepts CASCADE here but gives it no effect, so a foreign key that points to
            // the table can still stop the drop.
            s.statementTemplate = QStringLiteral("DROP TABLE &object CASCADE ");
            s.caption = nothingSelected ? QString() : QStringLiteral("Drop tables ") + from;
        } else {
            s.statementTemplate = QStringLiteral("DELETE FROM &object");
            s.caption = nothingSelected ? QString() : QStringLiteral("Delete tables data ") + from;
        }
        break;
    case TCheckListAction::DropDatabases:
        s.listSql = QStringLiteral("Show databases ");
        // The server calls this column "Database"; RunCheckListAction looks the field up without
        // regard to case, so the two spellings meet.
        s.field = QStringLiteral("DATABASE");
        s.statementTemplate = QStringLiteral("drop database &object");
        s.caption = QStringLiteral("Delete Databases ");
        s.columnCaption = QStringLiteral("Database Name");
        break;
    case TCheckListAction::DropUsers:
        // mysql.user has a row for each user and host pair, so distinct shows a name once. The
        // statement template stays empty, which makes ItemStatement return nothing for users.
        s.listSql = QStringLiteral(" SELECT distinct user FROM mysql.user WHERE LENGTH(user)> 0");
        s.field = QStringLiteral("user");
        s.caption = QStringLiteral("Delete Database Users ");
        s.columnCaption = QStringLiteral("Database Users");
        break;
    }
    return s;
}

// For table lists the caption is also the text ItemStatement puts into the SQL, so its form is
// more than display. Table orders in shop gives `orders` while shop is current, and
// `shop`.`orders` while another database is.
QString TObjectActionSql::ItemCaption(TCheckListAction action, const QString& db, const QString& current,
                                      const QString& name)
{
    if (!isTableList(action))
        return name;
    return db != current ? Qualified(db, name) : Ident(name);
}

QString TObjectActionSql::ItemStatement(TCheckListAction action, const QString& statementTemplate, const QString& db,
                                        const QString& current, const QString& name)
{
    if (action == TCheckListAction::DropUsers || statementTemplate.isEmpty())
        return QString();
    // A table's caption is already quoted and must not be quoted again; a database name is quoted
    // here.
    const QString identifier = isTableList(action) ? ItemCaption(action, db, current, name) : Ident(name);
    // The template's one placeholder; the identifier is inserted once and never scanned again.
    QString sql = statementTemplate;
    // In "DROP TABLE &object CASCADE " the placeholder starts at position 11 and is 7 characters
    // long, so `orders` takes exactly its place. A template without the placeholder comes back
    // unchanged.
    const qsizetype at = sql.indexOf(kObjectMacro, 0, Qt::CaseInsensitive);
    if (at < 0)
        return sql;
    return sql.replace(at, kObjectMacro.size(), identifier);
}

// --- single objects ------------------------------------------------------------------------------

QString TObjectActionSql::Confirmation(const QString& verb, const QString& kind, const QString& name)
{
    // The verb brings its own trailing space: "DROP " with "TABLE" and "orders" reads "DROP TABLE
    // orders ?".
    return verb + kind + QLatin1Char(' ') + name + QStringLiteral(" ?");
}

bool TObjectActionSql::DropDisables(const TObjectNode& node)
{
    // The image is tested as well as the kind, because the current database has the same kind as
    // the other databases and only its image tells it apart.
    return node.image == NavImage::Server || node.image == NavImage::UsersFolder
        || node.image == NavImage::CurrentDatabase || node.kind == TNavKind::UdfsFolder
        || node.kind == TNavKind::Server || node.kind == TNavKind::UsersFolder;
}

TObjectStatement TObjectActionSql::Drop(const TObjectNode& node, const QString& current, const Quote& quote)
{
    const QString drop = QStringLiteral("DROP ");
    // The question shows the node's caption, while the SQL is built from its name.
    const auto confirmed = [&](const QString& kind, const QString& sql) {
        return TObjectStatement{Confirmation(drop, kind, node.text), sql, kind};
    };
    const QString db = ResolveDb(node.database, current);
    const QString object = Qualified(db, node.name);
    switch (node.kind) {
    case TNavKind::Udf:
        // A UDF belongs to no database, so its name stays unqualified; a stored function further
        // down has to be qualified.
        return confirmed(QStringLiteral("FUNCTION"), QStringLiteral("DROP FUNCTION ") + Ident(node.name));
    case TNavKind::Database:
        // The current database is refused here as well, so the rule holds even for a caller that
        // has not asked DropDisables.
        if (node.image == NavImage::CurrentDatabase)
            return {};
        return confirmed(QStringLiteral("DATABASE"), QStringLiteral("DROP DATABASE ") + Ident(node.name));
    case TNavKind::User:
        // The node is one account: that account goes, not every host of the user.
        return {QStringLiteral("DROP USER ") + node.text + QStringLiteral(" ?"),
                QStringLiteral("DROP USER ") + quote(node.name) + QLatin1Char('@') + quote(node.host),
                QStringLiteral("USER")};
    case TNavKind::Procedure:
        return confirmed(QStringLiteral("PROCEDURE"), QStringLiteral("DROP PROCEDURE ") + object);
    case TNavKind::Function:
        return confirmed(QStringLiteral("FUNCTION"), QStringLiteral("DROP FUNCTION ") + object);
    case TNavKind::Trigger:
        return confirmed(QStringLiteral("TRIGGER"), QStringLiteral("DROP TRIGGER ") + object);
    case TNavKind::Event:
        return confirmed(QStringLiteral("EVENT"), QStringLiteral("DROP EVENT ") + object);
    case TNavKind::Table:
        return confirmed(QStringLiteral("TABLE"), QStringLiteral("DROP TABLE ") + object);
    case TNavKind::View:
        return confirmed(QStringLiteral("VIEW"), QStringLiteral("DROP VIEW ") + object);
    case TNavKind::Sequence:
        return confirmed(QStringLiteral("SEQUENCE"), QStringLiteral("DROP SEQUENCE ") + object);
    // The node's own name is the index, so the table has to come from its table field. The primary
    // key is recognised by the image FolderChildren gives to the index named PRIMARY, and it is
    // dropped through ALTER TABLE without a name.
    case TNavKind::Index: {
        const QString table = Qualified(db, node.table);
        if (node.image == NavImage::PrimaryKey)
            return confirmed(QStringLiteral("INDEX"),
                             QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" DROP PRIMARY KEY "));
        return confirmed(QStringLiteral("INDEX"),
                         QStringLiteral("DROP INDEX ") + Ident(node.name) + QStringLiteral(" ON ") + table);
    }
    case TNavKind::Column:
        return confirmed(QStringLiteral("COLUMN"), QStringLiteral("ALTER TABLE ") + Qualified(db, node.table)
                                                       + QStringLiteral(" DROP ") + Ident(node.name));
    default:
        return {};
    }
}

TObjectStatement TObjectActionSql::DeleteData(const TObjectNode& node, const QString& current)
{
    // Views are let through as well; the server decides whether rows can be deleted through a
    // given view.
    if (node.kind != TNavKind::Table && node.kind != TNavKind::View)
        return {};
    const QString kind = node.kind == TNavKind::Table ? QStringLiteral("TABLE") : QStringLiteral("VIEW");
    return {Confirmation(QStringLiteral("DELETE DATA FROM "), kind, node.text),
            QStringLiteral("DELETE FROM ") + Qualified(ResolveDb(node.database, current), node.name), kind};
}

TObjectStatement TObjectActionSql::Truncate(const TObjectNode& node, const QString& current)
{
    if (node.kind != TNavKind::Table)
        return {};
    return {Confirmation(QStringLiteral("TRUNCATE "), QStringLiteral("TABLE"), node.text),
            QStringLiteral("TRUNCATE ") + Qualified(ResolveDb(node.database, current), node.name),
            QStringLiteral("TABLE")};
}

QString TObjectActionSql::CountSql(const TObjectNode& node, const QString& current)
{
    if (node.kind != TNavKind::Table && node.kind != TNavKind::View)
        return QString();
    return QStringLiteral("Select count(*)  From ") + Qualified(ResolveDb(node.database, current), node.name);
}

QString TObjectActionSql::CountText(const TObjectNode& node, const QString& count)
{
    // Any kind other than a view is worded as a table. Lower case is for display only: Orders with
    // 42 rows reads "Records for table orders : 42".
    return (node.kind == TNavKind::View ? QStringLiteral("Records for view ") : QStringLiteral("Records for table "))
        + node.text.toLower() + QStringLiteral(" : ") + count;
}

QString TObjectActionSql::ExportDb(const TObjectNode& node, const QString& current)
{
    // The current database keeps its own spelling: names are case-sensitive on this platform.
    return ResolveDb(node.database, current);
}

// --- FLUSH ---------------------------------------------------------------------------------------

QStringList TObjectActionSql::FlushActions()
{
    // The positions matter: FlushSql uses the index in this list to pick its statement, so both
    // lists must keep the same order and length.
    return {QStringLiteral("actFlushHost"),   QStringLiteral("actFlushLogs"),
            QStringLiteral("actFlushPrivs"),  QStringLiteral("actFlushTables"),
            QStringLiteral("actFlushTablesRedo"), QStringLiteral("actFlushStatus")};
}

QString TObjectActionSql::FlushSql(const QString& action)
{
    static const QStringList statements = {QStringLiteral("FLUSH HOSTS "),  QStringLiteral("FLUSH LOGS "),
                                           QStringLiteral("FLUSH PRIVILEGES "), QStringLiteral("FLUSH TABLES "),
                                           QStringLiteral("FLUSH TABLES WITH READ LOCK "),
                                           QStringLiteral("FLUSH STATUS ")};
    // For example actFlushTablesRedo is at index 4, which is FLUSH TABLES WITH READ LOCK. An
    // unknown name gives -1 and an empty statement.
    const qsizetype i = FlushActions().indexOf(action);
    return i < 0 ? QString() : statements.at(i);
}

QString TObjectActionSql::FlushQuestion(const QString& action)
{
    // Only this action asks first, because its lock stays in force after the statement has
    // finished.
    if (action != QLatin1String("actFlushTablesRedo"))
        return QString();
    return QStringLiteral("FLUSH TABLES WITH READ LOCK blocks every write to the server until this "
                          "session runs UNLOCK TABLES or ends. Go on?");
}
