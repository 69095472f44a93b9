/*
 * Holds the fixed privilege lists, the version rules for them and the small accessors of an
 * account's per-database flags. The lists are tied together by position: an index into a word list
 * is also the index into its column list and into the flags of TUserAccount. The version rules
 * work on those same indexes, so a new entry or a changed order must be carried through all of
 * them.
 */
#include "users/UserAccount.h"

QString TObjectGrant::ObjectText() const
{
    QString text = database + QLatin1Char('.') + object;
    if (level == Column)
        text += QStringLiteral(" (") + column + QLatin1Char(')');
    return text;
}

QString TObjectGrant::LevelText(Level level)
{
    switch (level) {
    case Table: return QStringLiteral("Table");
    case Column: return QStringLiteral("Column");
    case Procedure: return QStringLiteral("Procedure");
    case Function: return QStringLiteral("Function");
    }
    return QString();
}

namespace UserPrivileges {

const QStringList& GlobalItems()
{
    static const QStringList items = {
        "Select", "Insert", "Update", "Delete", "Create", "Drop", "Reload", "Shutdown", "Process", "File",
        "References", "Index", "Alter", "Show databases", "Super", "Create temporary tables", "Lock tables",
        "Execute", "Replication slave", "Replication client", "Create view", "Show view", "Create routine",
        "Alter routine", "Create user", "Event", "Trigger"};
    return items;
}

const QStringList& GlobalColumns()
{
    static const QStringList columns = {
        "select_priv", "insert_priv", "update_priv", "delete_priv", "create_priv", "drop_priv", "reload_priv",
        "shutdown_priv", "process_priv", "file_priv", "references_priv", "index_priv", "alter_priv",
        "show_db_priv", "super_priv", "create_tmp_table_priv", "lock_tables_priv", "execute_priv",
        "repl_slave_priv", "repl_client_priv", "create_view_priv", "show_view_priv", "create_routine_priv",
        "alter_routine_priv", "create_user_priv", "event_priv", "trigger_priv"};
    return columns;
}

// Indexes 25 and 26 are "Event" and "Trigger", the last two of GlobalItems().
bool GlobalEnabled(int index, const TUserServer& server)
{
    return index < 25 || server.HasEventTrigger();
}

// Index 14 is "Super" and 24 "Create user". On version 50051, index 24 is read and 25 is not.
bool GlobalRead(int index, const TUserServer& server)
{
    if (index < 14)
        return true;
    if (index < 25)
        return server.HasV5Privileges();
    return server.HasEventTrigger();
}

// Ordered by the version that brought the words in, because SchemaCount() returns the length of a
// leading part: the first 10, the first 15 or all 17. A word inserted in the middle would shift
// these limits.
const QStringList& SchemaWords()
{
    static const QStringList words = {"select", "insert", "update", "delete", "create", "drop",
                                      "grant", "references", "index", "alter", "create temporary tables",
                                      "lock tables", "create view", "show view", "execute", "event", "trigger"};
    return words;
}

const QStringList& SchemaColumns()
{
    static const QStringList columns = {
        "select_priv", "insert_priv", "update_priv", "delete_priv", "create_priv", "drop_priv",
        "grant_priv", "references_priv", "index_priv", "alter_priv", "create_tmp_table_priv",
        "lock_tables_priv", "create_view_priv", "show_view_priv", "execute_priv", "event_priv", "trigger_priv"};
    return columns;
}

int SchemaCount(const TUserServer& server)
{
    if (server.HasEventTrigger())
        return 17;
    return server.HasV5Privileges() ? 15 : 10;
}

// Load() looks its upper-cased words up here, so the spelling must match the words in the server's
// privilege columns apart from case.
QStringList ObjectPrivileges(TObjectGrant::Level level)
{
    switch (level) {
    case TObjectGrant::Table:
        return {"SELECT", "INSERT", "UPDATE", "DELETE", "CREATE", "DROP", "REFERENCES", "INDEX", "ALTER",
                "CREATE VIEW", "SHOW VIEW", "TRIGGER"};
    case TObjectGrant::Column:
        return {"SELECT", "INSERT", "UPDATE", "REFERENCES"};
    case TObjectGrant::Procedure:
    case TObjectGrant::Function:
        return {"EXECUTE", "ALTER ROUTINE"};
    }
    return {};
}

// An empty text, which is what a missing column gives in Load(), counts as no.
bool YesNo(const QString& value)
{
    return value.toUpper() == QLatin1String("Y");
}

} // namespace UserPrivileges

// A missing database or a short vector reads as false; word must not be negative.
bool TUserAccount::SchemaValue(const QString& db, int word) const
{
    const auto it = schema.constFind(db);
    return it != schema.constEnd() && word < it->size() && it->at(word);
}

// Creates the database's entry if needed and fills it up to 17 false values, whatever the server
// supports. Setting word 4 for a new database gives 17 values with only "create" on. word must lie
// between 0 and 16.
void TUserAccount::SetSchemaValue(const QString& db, int word, bool on)
{
    QVector<bool>& values = schema[db];
    if (values.size() < 17)
        values.resize(17);
    values[word] = on;
}
