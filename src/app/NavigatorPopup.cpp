/*
 * Decides which entries of the navigator's popup menu show for a node, from its kind and image
 * alone. VisibleEntries takes the names for the kind from entriesOf, adds actCopyTree and returns
 * them in the order of NavigatorMenuActionNames. Names are compared as exact strings, so one
 * spelled differently from the menu's list is silently left out.
 */
#include "app/NavigatorPopup.h"

#include "app/MainActions.h"

namespace NavigatorPopup {

namespace {

// The order within these lists has no effect on the menu.
QStringList entriesOf(TNavKind kind, int image)
{
    switch (kind) {
    case TNavKind::Server:
        return {"actNewObj", "actDropDatabase", "actDbStataus", "actRefresh"};
    case TNavKind::Database:
        // The only case where the image counts: with 138 the drop and change entries are missing
        // and actTransfer is there instead.
        if (image == NavImage::CurrentDatabase)
            return {"actExportDB", "actTransfer", "actRefresh"};
        return {"actDropProc", "actchangedatabase", "actExportDB", "actRefresh"};
    case TNavKind::UsersFolder:
        return {"actNewObj", "actRefresh"};
    case TNavKind::TablesFolder:
        return {"actNewObj", "actDeleteData", "actDropTable", "actOptimizingTable", "actTableStatus", "actRefresh"};
    case TNavKind::ViewsFolder:
    case TNavKind::ProceduresFolder:
    case TNavKind::FunctionsFolder:
    case TNavKind::TriggersFolder:
    case TNavKind::EventsFolder:
    case TNavKind::UdfsFolder:
    case TNavKind::ColumnsFolder:
    case TNavKind::IndexFolder:
        return {"actNewObj", "actRefresh"};
    case TNavKind::Table:
        return {"actRename", "actDeleteTableData", "actTruncateTable", "actDropProc", "actCountRecords",
                "actGentTableSQL", "actCloneObj", "actImportData", "actExportData", "actExpToClip",
                "actPrintTable"};
    case TNavKind::View:
        return {"actRename", "actDeleteTableData", "actDropProc", "actCountRecords", "actCloneObj"};
    case TNavKind::Sequence:
        // Not a table: none of the table entries, the drop only.
        return {"actDropProc"};
    case TNavKind::Procedure:
    case TNavKind::Function:
        return {"actEditSource", "actTest", "actDropProc"};
    case TNavKind::Trigger:
    case TNavKind::Event:
        return {"actEditSource", "actDropProc"};
    case TNavKind::Udf:
        return {"actDropProc", "actRefresh"};
    case TNavKind::Column:
    case TNavKind::Index:
        return {"actDropProc"};
    case TNavKind::User:
        return {"actEditSource", "actDropProc", "actSetPasswd"};
    }
    // The cases cover every present kind, so only a kind added without its own case would get
    // here.
    return {"actNewObj"};
}

} // namespace

QStringList VisibleEntries(TNavKind kind, int image)
{
    const QStringList entries = entriesOf(kind, image) << QStringLiteral("actCopyTree");
    // In the menu's own order.
    QStringList ordered;
    // A Sequence, for example, ends up with actDropProc and actCopyTree, as far as the menu lists
    // them.
    for (const QString& name : NavigatorMenuActionNames())
        if (entries.contains(name))
            ordered << name;
    return ordered;
}

// In the lists above, these names occur only for the server, the Tables folder and the current
// database.
QStringList MenuItemEntries()
{
    return {"actDropDatabase", "actDeleteData", "actDropTable", "actOptimizingTable",
            "actTableStatus", "actTransfer", "actDbStataus"};
}

} // namespace NavigatorPopup
