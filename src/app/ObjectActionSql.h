#pragma once
// What the main window's object actions send and ask, with no session and no widgets: the
// statement for a navigator node, the database an action works in, the confirmation and
// information texts, and the lists of the check-list actions. Every object name goes into SQL
// as a back-quoted identifier (back quotes inside doubled); user names as string literals made
// by the caller's quoting function (it follows the session's SQL mode).
#include "app/NavigatorNodes.h"

#include <QString>
#include <functional>

/// The parts of a navigator node the actions read.
struct TObjectNode {
    TNavKind kind = TNavKind::Server;
    int image = -1;
    QString text;     ///< the node's caption
    QString database; ///< the database it belongs to (empty above the databases)
    QString table;    ///< the table of a column or index
    QString name;     ///< the object's own name (the user name of an account)
    QString host;     ///< the host of an account
};

/// A single-object action: the question asked first (empty: none) and the statement.
struct TObjectStatement {
    QString question;
    QString sql;
    /// The object kind named in the question ("TABLE", "VIEW" ...); empty when nothing applies.
    QString kind;
    bool IsEmpty() const { return sql.isEmpty(); }
};

/// The check-list actions.
enum class TCheckListAction { DropTables, DeleteData, DropDatabases, DropUsers };

/// How a check-list action fills its dialog.
struct TCheckListSetup {
    bool needsCurrentDb = false; ///< calls currentdb first
    QString listSql;             ///< the list query
    QString field;               ///< the list query's field with the names
    QString statementTemplate;   ///< the statement with "&object"; empty: users are dropped
    QString caption;             ///< the dialog's caption
    QString columnCaption;       ///< the list's column caption
};

class TObjectActionSql {
public:
    using Quote = std::function<QString(const QString&)>;

    /// The name as a back-quoted identifier.
    static QString Ident(const QString& name);
    /// `db`.`name`.
    static QString Qualified(const QString& database, const QString& name);
    /// The database named in statements for an object of `nodeDb`: the session's own spelling
    /// when the two are equal ignoring case, else `nodeDb`.
    static QString ResolveDb(const QString& nodeDb, const QString& current);

    // --- check lists ----------------------------------------------------------------------------
    /// The database of a check-list action: the folder's database when a category folder (or a
    /// database) is selected, else the current one. `selected` may be null.
    static QString CheckListDatabase(const TObjectNode* selected, const QString& current);
    /// The dialog's texts and queries; `db` as CheckListDatabase gives it, `nothingSelected`
    /// empties the caption of the table lists.
    static TCheckListSetup CheckList(TCheckListAction action, const QString& db, const QString& current,
                                    bool nothingSelected);
    /// The caption of a list item: for tables the identifier, qualified by the database when it
    /// is not the current one; the plain name otherwise.
    static QString ItemCaption(TCheckListAction action, const QString& db, const QString& current,
                               const QString& name);
    /// The statement of one checked item: "&object" of the template replaced by the item's
    /// identifier (tables: the item caption; databases: the quoted name). Empty for users.
    static QString ItemStatement(TCheckListAction action, const QString& statementTemplate, const QString& db,
                                 const QString& current, const QString& name);

    // --- single objects -------------------------------------------------------------------------
    /// "Drop" of a node: nothing (empty) for kinds that cannot be dropped. `quote` makes string
    /// literals (accounts).
    static TObjectStatement Drop(const TObjectNode& node, const QString& current, const Quote& quote);
    /// True for the nodes on which "Drop" disables itself (root, current database, Users and
    /// UDFs folders).
    static bool DropDisables(const TObjectNode& node);
    /// "Delete data" of a table or view; empty for other nodes.
    static TObjectStatement DeleteData(const TObjectNode& node, const QString& current);
    /// "Truncate table" of a table; empty for other nodes.
    static TObjectStatement Truncate(const TObjectNode& node, const QString& current);
    /// The row count query of a table or view; empty for other nodes.
    static QString CountSql(const TObjectNode& node, const QString& current);
    /// "Records for table name : n" (lower-case name; "view" for views).
    static QString CountText(const TObjectNode& node, const QString& count);
    /// The database of "Export data to clipboard".
    static QString ExportDb(const TObjectNode& node, const QString& current);

    /// verb + kind + " " + name + " ?".
    static QString Confirmation(const QString& verb, const QString& kind, const QString& name);

    // --- FLUSH ---------------------------------------------------------------------------------
    /// The statement of a FLUSH action by its name (empty for other names).
    static QString FlushSql(const QString& action);
    /// The question asked before a FLUSH action (empty: it runs at once).
    static QString FlushQuestion(const QString& action);
    /// The FLUSH actions, in menu order.
    static QStringList FlushActions();
};
