#pragma once
// What a navigator node is: its kind, the image index of its icon, its state index and the item
// data roles through which views and tests read them.
#include <Qt>

/// The kinds of node in the navigator tree. Level in brackets (the server root is level 0).
enum class TNavKind {
    Server,          ///< [0] "MySQL Server[host]"
    Database,        ///< [1] a database (image 1, or 138 for the session's current one)
    UsersFolder,     ///< [1] "Users"
    TablesFolder,    ///< [2] "Tables"
    ViewsFolder,     ///< [2] "Views"
    ProceduresFolder,///< [2] "Procedures"
    FunctionsFolder, ///< [2] "Functions"
    TriggersFolder,  ///< [2] "Triggers"
    EventsFolder,    ///< [2] "Events"
    UdfsFolder,      ///< [2] "UDFs"
    User,            ///< [2] an account, shown as user@host
    Table,           ///< [3] a base table (its "Columns" and "Index" folders below)
    View,            ///< [3]
    Sequence,        ///< [3] a MariaDB sequence, listed with the tables but not a table
    Procedure,       ///< [3]
    Function,        ///< [3]
    Trigger,         ///< [3]
    Event,           ///< [3]
    Udf,             ///< [3] a loadable function of mysql.func
    ColumnsFolder,   ///< [4] "Columns"
    IndexFolder,     ///< [4] "Index"
    Column,          ///< [5]
    Index,           ///< [5]
};

/// Image indexes of the icon list (resources/icons/image-index.txt names their pictures).
namespace NavImage {
constexpr int Server = 0;
constexpr int Database = 1;
constexpr int CurrentDatabase = 138;
constexpr int Folder = 8;
constexpr int UsersFolder = 36;
constexpr int User = 37;
constexpr int Table = 24;
constexpr int View = 151;
constexpr int Procedure = 113;
constexpr int Function = 114;
constexpr int Udf = 115;
constexpr int Trigger = 171;
constexpr int Event = 292;
constexpr int PrimaryKey = 41;
constexpr int Indexed = 130;
constexpr int Column = 39;
/// Our own index (the list has no picture for sequences).
constexpr int Sequence = 1000;
} // namespace NavImage

/// State indexes: a folder that loads its children when expanded, an object filled from a query.
namespace NavState {
constexpr int None = -1;
constexpr int LazyFolder = -500;
constexpr int Object = -600;
} // namespace NavState

/// Item data roles of the navigator model.
namespace NavRole {
constexpr int Kind = Qt::UserRole + 1;  ///< int(TNavKind)
constexpr int Level = Qt::UserRole + 2; ///< depth below the server root (root 0)
constexpr int State = Qt::UserRole + 3; ///< NavState value, or the database image for databases
constexpr int Image = Qt::UserRole + 4; ///< image index
constexpr int Database = Qt::UserRole + 5; ///< the database the node belongs to (empty above)
constexpr int Table = Qt::UserRole + 6;    ///< the table of a Columns/Index folder, column or index
constexpr int Name = Qt::UserRole + 7;     ///< the object's own name (user name for accounts)
constexpr int Host = Qt::UserRole + 8;     ///< the host of an account
constexpr int Loaded = Qt::UserRole + 9;   ///< folder: 0 not loaded, 1 loading, 2 loaded
} // namespace NavRole

/// True for the kinds whose children come from the server when expanded.
constexpr bool IsLazyKind(TNavKind k)
{
    switch (k) {
    case TNavKind::Server:
    case TNavKind::UsersFolder:
    case TNavKind::TablesFolder:
    case TNavKind::ViewsFolder:
    case TNavKind::ProceduresFolder:
    case TNavKind::FunctionsFolder:
    case TNavKind::TriggersFolder:
    case TNavKind::EventsFolder:
    case TNavKind::UdfsFolder:
    case TNavKind::ColumnsFolder:
    case TNavKind::IndexFolder:
        return true;
    default:
        return false;
    }
}
