/*
 * Holds the main window's actions, menus and toolbars as plain data, with a few lookups and rules
 * over them. An action's name is the key that ties it together: the menu, toolbar and navigator
 * lists refer to rows of Table by name, and FindMainAction resolves such a name to its row.
 * Whether an action depends on the connection is worked out from its tag and category.
 * DesktopShortcuts adds keys for three actions, avoiding those the given table and its caller
 * already use.
 */
#include "app/MainActions.h"

#include <QKeySequence>
#include <QSet>

namespace {

// name, category, caption, hint, shortcut, image, tag, enabled at start, visible at start
const MainActionDef Table[] = {
    {"actConect", "Database", "&Connect", "Connect to database", "", 2, -500, true, true},
    {"actDisconect", "Database", "Disconnect", "Disconnect from database", "", 3, 0, false, true},
    {"actObjectNavigator", "Database", "Object navigator", "Object navigator", "", 4, 0, false, true},
    {"actSqlEditor", "Database", "SQL editor", "SQL editor", "", 18, -500, true, true},
    {"actOutPut", "Database", "Message output", "Message output", "Shift+Ctrl+O", 47, 0, false, true},
    {"actTableStatus", "Database", "Table status", "Table status", "", 46, 0, false, true},
    {"actNewTable", "Database", "New table", "New table", "", 54, 0, false, true},
    {"actDropTable", "Database", "Drop tables", "Drop tables", "", 53, 0, false, true},
    {"actDeleteData", "Database", "Delete tables data", "Delete tables data", "", 55, 0, false, true},
    {"actRefresh", "Database", "Refresh", "Refresh", "Ctrl+F3", 5, 0, false, true},
    {"actExpTable", "Database", "Explorer table", "Explorer table", "", 24, -500, false, true},
    {"actDropIndex", "Database", "Drop index", "Drop index", "", 83, 0, false, true},
    {"actGetObjects", "Database", "Get objects", "Get objects", "", -1, 0, false, true},
    {"actDbStataus", "Database", "Database status", "Database status", "", 95, 0, false, true},
    {"actGenTableSQL", "Database", "Generate table SQL", "Generate table SQL", "", 105, 0, false, true},
    {"actQueryBuilder", "Database", "Query builder", "Query builder", "", 111, 0, false, true},
    {"actChangeCurrentPass", "Database", "Change password", "Change password", "", 72, 0, false, true},
    {"actOptimizingTable", "Database", "Optimizing tables", "Optimizing tables", "", 124, 0, false, true},
    {"actTransfer", "Database", "Transfer database", "Transfer database", "", 125, 0, false, true},
    {"actCloneObject", "Database", "Clone object", "Clone object", "", 127, 0, false, true},
    {"actIndex", "Database", "New index", "New index", "", 129, 0, false, true},
    {"actConstraint", "Database", "New constraint", "New Constraint", "", 135, 0, false, true},
    {"actNewUdf", "Database", "New UDF", "New UDF", "", 147, 0, false, true},
    {"actMasterDetail", "Database", "Master detail table browser", "Master detail table browser", "", 148, 0, false, true},
    {"actSQLHsitory", "Database", "SQL history", "SQL History", "", 150, -500, true, true},
    {"actNewView", "Database", "New view", "New view", "", 152, 0, false, true},
    {"actNewProc", "Database", "New procedure", "New procedure", "", 154, 0, false, true},
    {"actNewFunction", "Database", "New function", "New function", "", 155, 0, false, true},
    {"actNewTrigger", "Database", "New trigger", "New trigger", "", 175, 0, false, true},
    {"actDescObj", "Database", "Describe object", "Describe Object", "F4", -1, 0, false, true},
    {"actTruncateTables", "Database", "Truncate tables", "Truncate tables", "", -1, 0, true, true},
    {"actNewObj", "Database", "New", "New", "", 122, 0, false, true},
    {"actNewEvent", "Database", "New schedule event", "New schedule event", "", 292, 0, false, true},
    {"actNewCclumn", "Database", "New column", "New column", "", -1, 0, true, true},
    {"actSearchObj", "Database", "Search objects", "Search objects", "", 298, 0, false, true},
    {"actPrintTable", "Database", "Table information", "Table information", "", 300, 0, true, true},
    {"actExportData", "Database", "Export data manager", "Export data manager", "", 67, 0, true, true},
    {"actImportData", "Database", "Import data manager", "Import data manager", "", 301, 0, true, true},
    {"actTemplates", "Database", "Templates", "Templates", "Shift+Ctrl+T", 305, 0, true, true},
    {"actSetPasswd", "Nav", "Change password", "password", "", 72, 0, false, true},
    {"actRename", "Nav", "Rename", "Rename table", "", 40, 0, false, true},
    {"actDropProc", "Nav", "Drop", "Drop object", "", 128, 0, false, true},
    {"actEditSource", "Nav", "Edit", "Edit", "", 146, 0, false, true},
    {"actDeleteTableData", "Nav", "Delete data", "Delete data", "", 55, 0, false, true},
    {"actTruncateTable", "Nav", "Truncate table", "Truncate table", "", 176, 0, false, true},
    {"actCountRecords", "Nav", "Records count", "Records count", "", 170, 0, false, true},
    {"actCloneObj", "Nav", "Clone object", "Clone object", "", 127, 0, false, true},
    {"actExportDB", "Nav", "Export database", "Export database", "", 38, 0, false, true},
    {"actGentTableSQL", "Nav", "Generate table SQL", "Generate table SQL", "", 105, 0, false, true},
    {"actExpToClip", "Nav", "Export data to clipboard", "Export data to clipboard", "", 177, 0, false, true},
    {"actTest", "Nav", "Test", "Test stored procedure", "", 289, 0, false, true},
    {"actDeleteUser", "Dba", "Drop user", "Drop user", "", 45, 0, false, true},
    {"actSession", "Dba", "Session monitor", "Session monitor", "", 48, 0, false, true},
    {"actStatus", "Dba", "Parameter monitor", "Parameters monitor", "", -1, 0, false, true},
    {"actaddUser", "Dba", "New user", "New user", "", 44, 0, false, true},
    {"actAddDatabase", "Dba", "New database", "New database", "", 23, 0, false, true},
    {"actDropDatabase", "Dba", "Drop database", "Drop database", "", 22, 0, false, true},
    {"actFlushHost", "Dba", "Host", "Host", "", -1, 0, false, true},
    {"actFlushLogs", "Dba", "Logs", "Logs", "", -1, 0, false, true},
    {"actFlushPrivs", "Dba", "Privileges", "Privileges", "", -1, 0, false, true},
    {"actFlushTables", "Dba", "Tables", "Tables", "", -1, 0, false, true},
    {"actFlushTablesRedo", "Dba", "Tables With Read Locks", "Tables With Read Locks", "", -1, 0, false, true},
    {"actFlushStatus", "Dba", "Status", "Status", "", -1, 0, false, true},
    {"actCommit", "Dba", "Commit", "Commit", "F5", 91, 0, false, true},
    {"actRollback", "Dba", "Rollback", "Rollback", "F6", 92, 0, false, true},
    {"actchangedatabase", "Dba", "Change current database", "Change current database", "", 139, 0, false, true},
    {"actExit", "File", "Exit", "Exit", "", 16, -500, true, true},
    {"actOpen", "File", "Open", "Open file", "", 8, -500, true, true},
    {"actSave", "File", "Save", "Save file", "Ctrl+S", 60, -500, false, true},
    {"actSendMail", "File", "Send mail", "Send mail", "", 52, 0, false, true},
    {"actPrint", "File", "&Print", "Print document", "Ctrl+P", 62, 0, true, true},
    {"actPrintSetup", "File", "Print setup", "Print setup", "", 71, 0, true, true},
    {"actSaveAs", "File", "Save as", "Save as file", "", 96, -500, false, true},
    {"actReopen", "File", "Reopen", "Reopen", "", -1, 0, true, true},
    {"actReportDesigner", "File", "Print preview", "Print preview", "", 120, 0, true, true},
    {"actNew", "File", "Other", "Other", "", 122, 0, true, true},
    {"actNewPHPDocument", "File", "PHP document", "PHP document", "", 94, 0, true, true},
    {"actJavaDocument", "File", "JAVA document", "JAVA document", "", 97, 0, true, true},
    {"actXMLDocument", "File", "XML document", "XML document", "", 84, 0, true, true},
    {"actHTMLDocument", "File", "HTML document", "HTML document", "", 140, 0, true, true},
    {"actSQLDocument", "File", "SQL document", "SQL document", "", 18, 0, true, true},
    {"actsaveall", "File", "Save all", "Save all", "Shift+Ctrl+S", 26, 0, true, true},
    {"actSearchReplace", "Edit", "&Replace", "Search replace", "Ctrl+R", 21, -500, false, true},
    {"actFind", "Edit", "Find", "Find", "Ctrl+F", 19, -500, false, true},
    {"actSearchPrevius", "Edit", "Search previous", "Search previous", "Shift+Ctrl+F3", 59, -500, false, true},
    {"actSearchAgain", "Edit", "&Search again", "Search again", "F3", 20, -500, false, true},
    {"EditUndo", "Edit", "&Undo", "Undo|Reverts the last action", "Ctrl+Z", 6, -500, false, true},
    {"EditCut", "Edit", "Cu&t", "Cut", "Ctrl+X", 11, -500, true, true},
    {"EditCopy", "Edit", "&Copy", "Copy", "Ctrl+C", 9, -500, true, true},
    {"EditPaste", "Edit", "&Paste", "Paste", "Ctrl+V", 10, -500, false, true},
    {"EditSelectAll", "Edit", "Select &All", "Select All", "Ctrl+A", 14, -500, true, true},
    {"actCopyTree", "Edit", "Copy tree value", "Copy tree value", "", 93, 0, true, true},
    {"actGotoLine", "Edit", "Go to line", "Go to line", "Alt+G", 149, -500, false, true},
    {"actAutoReplace", "Edit", "Auto replace", "Auto replace", "", -1, 0, true, true},
    {"actClear", "Edit", "Clear", "Clear", "", 262, -500, false, true},
    {"actAddPrj", "Projects", "New MySQL project", "New MySQL project", "", 288, 0, true, true},
    {"actCloseProjects", "Projects", "Close project", "Close active project", "", -1, 0, true, true},
    {"actExpDb", "Backup", "Export full database", "Export database", "", -1, 0, false, true},
    {"actExpTables", "Backup", "Export tables", "Export tables", "", -1, 0, false, true},
    {"actImport", "Backup", "Table data import", "Table data import", "", 104, 0, false, true},
    {"actTableDataExport", "Backup", "Table data export", "Table data export", "", 103, 0, false, true},
    {"actRepTables", "Reports", "Tables", "Tables", "", -1, 0, false, true},
    {"actRepTablesStatictis", "Reports", "Tables statistic", "Tables statistic", "", -1, 0, false, true},
    {"actRepIndex", "Reports", "Index", "Index", "", -1, 0, false, true},
    {"actRepProcess", "Reports", "Database process", "Database process", "", -1, 0, false, true},
    {"actRepDatabaseStatus", "Reports", "Database server status", "Database server status", "", -1, 0, false, true},
    {"actProcReport", "Reports", "Procedures", "Procedures", "", -1, 0, false, true},
    {"actFuncReport", "Reports", "Functions", "Functions", "", -1, 0, false, true},
    {"actReportTriggers", "Reports", "Triggers", "Triggers", "", -1, 0, false, true},
    {"actCompareFiles", "Tools", "Compare files", "Compare Files", "", 50, 0, true, true},
    {"actOptions", "View", "Options", "Options", "", 56, -500, true, true},
    {"actKeyManager", "View", "SSH key manager", "SSH key manager", "", 290, -500, true, true},
    {"actFormatterOptions", "Formatter", "Formatter options", "Formatter options", "", -1, 0, true, false},
    {"actdbdatasyn", "Synchronization", "Database data synchronization", "Database data synchronization", "", 180, 0, false, true},
    {"actdbstructureSyn", "Synchronization", "Database structure synchronization", "Database structure synchronization", "", 179, 0, false, true},
    {"actProcBuilder", "MyPLSQL", "Procedure builder", "Procedure builder", "", 119, 0, false, false},
    {"actShowPHPEditor", "PHP", "PHP editor", "PHP editor", "", 94, 0, true, true},
    {"actCodeGenerator", "PHP", "Code generator", "Code generator", "", 100, 0, false, true},
    {"actShowJavaEditor", "PHP", "Java editor", "Java editor", "", 97, 0, true, true},
    {"actMessage", "WorkGroup", "Database group message", "Database group message", "", 65, 0, false, true},
    {"actUserMessage", "WorkGroup", "User message", "User message", "", 64, 0, false, true},
    {"actHelpManual", "Help", "Help manual", "Help contents", "F1", 17, 0, false, true},
    {"actWebSite", "Help", "WebSite", "WebSite", "", 82, 0, true, false},
    {"actSupport", "Help", "Support", "Support", "", 126, 0, false, true},
    {"actKnowledgebase", "Help", "Knowledge base", "Knowledge base", "", 291, 0, true, true},
    {"actUserForum", "Help", "Forum", "Forum", "", 299, 0, true, false},
    {"WindowCascade1", "Window", "&Cascade", "Cascade", "", 73, 0, false, true},
    {"WindowTileHorizontal1", "Window", "Tile &Horizontally", "Tile Horizontal", "", 74, 0, false, true},
    {"WindowTileVertical1", "Window", "&Tile Vertically", "Tile Vertical", "", 75, 0, false, true},
    {"WindowClose1", "Window", "C&lose", "Close", "", -1, 0, false, true},
    {"WindowMinimizeAll1", "Window", "&Minimize All", "Minimize All", "", -1, 0, false, true},
    {"ecToggleCase1", "EC Editor", "Selection Toggle Case", "", "", -1, 0, true, true},
    {"ecToggleCollapse1", "EC Miscellaneous", "Toggle Collapse", "", "Ctrl+-", -1, 0, true, true},
    {"ecToggleCollapseNearest1", "EC Miscellaneous", "Toggle Collapse Nearest", "", "Ctrl+=", -1, 0, true, true},
    {"ecFullCollapse1", "EC Miscellaneous", "Full Collapse", "", "", -1, 0, true, true},
    {"ecFullExpand1", "EC Miscellaneous", "Full Expand", "", "", -1, 0, true, true},
    {"ecToggleNonPrinted1", "EC Miscellaneous", "Show non printed", "", "", 268, 0, true, true},
    {"ecToggleWordWrap1", "EC Miscellaneous", "Word wrap", "", "", 269, 0, true, true},
    {"ecToggleSyntTreeSync1", "EC Miscellaneous", "Synchronize Tree", "", "", -1, 0, true, true},
    {"ecSyncEditMode1", "EC Miscellaneous", "Sync Edit", "", "", 270, 0, true, true},
    {"ecInSelCollapse1", "EC Miscellaneous", "Collapse in selection", "", "", -1, 0, true, true},
    {"ecInSelExpand1", "EC Miscellaneous", "Expand in selection", "", "", -1, 0, true, true},
    {"ecToggleFolding1", "EC Miscellaneous", "Toggle Folding", "", "", 273, 0, true, true},
    {"ecSortAscending1", "EC Miscellaneous", "&Ascending", "", "", 274, 0, true, true},
    {"ecSortDescending1", "EC Miscellaneous", "&Descending", "", "", 275, 0, true, true},
    {"ecGotoLine1", "EC Miscellaneous", "Go to Line Number", "", "Alt+G", 276, 0, true, true},
    {"ecToggleLineNumbersVisible1", "EC Miscellaneous", "ecToggleLineNumbersVisible1", "", "", -1, 0, true, true},
    {"ecCustomizeEditorOptionsAction1", "EC Configuration", "&Editor Options", "", "", -1, 0, true, true},
    {"ecCustomizeSyntaxHighlightingAction1", "EC Configuration", "Customize &Syntax-Highlighting", "", "", -1, 0, true, true},
    {"ecCustomizeKeyMappingAction1", "EC Configuration", "&Key Mapping", "", "", -1, 0, true, true},
    {"ecCustomizeAutoReplace1", "EC Configuration", "&Auto Replace", "", "", -1, 0, true, true},
    {"ecPrintAction1", "EC Print & Export", "&Print", "", "", 285, 0, true, true},
    {"ecPreviewAction1", "EC Print & Export", "Preview...", "", "", 286, 0, true, true},
    {"ecPageSetupAction1", "EC Print & Export", "Print preview", "", "", 287, 0, true, true},
    {"ecExportRTFAction1", "EC Print & Export", "Export to &RTF", "", "", -1, 0, true, true},
    {"ecExportHTMLAction1", "EC Print & Export", "Export to &HTML", "", "", -1, 0, true, true},
    {"ecRedo1", "EC Editor", "&Redo", "", "Ctrl+Y", 7, 0, true, true},
};

} // namespace

// Gives the rows of Table as a QList, in the order they are written there. The list is a
// function-local static, so it is built on the first call and lives until the program ends; the
// pointers FindMainAction returns point into it and stay valid for that reason. Being built on
// demand, it can also be used by the initialisers of other static objects.
const QList<MainActionDef>& MainActionTable()
{
    // The size is taken from the array, so a new action needs only a new row in Table. Its values
    // must follow the column order given above the array, since they are matched by position and
    // not by name.
    static const QList<MainActionDef> table(std::begin(Table), std::end(Table));
    return table;
}

// Scans the table from the top and returns the first row with exactly this name, or null when
// there is none, so the result has to be tested before use. Case counts: "actsaveall" is found,
// "actSaveAll" is not. Layout entries need preparing first: "actIndex|New index" matches no row
// until the part from "|" on is cut off, and "-", "<", "New>" or "@mru" are notation without a
// row. The row belongs to the table and must not be deleted.
const MainActionDef* FindMainAction(const QString& name)
{
    for (const MainActionDef& def : MainActionTable())
        if (def.name == name)
            return &def;
    return nullptr;
}

// Tells the rows of the "EC" categories from the rest by the category's prefix. The comparison is
// case-sensitive and includes the space, so "EC Editor" and "EC Print & Export" match while "Edit"
// does not. Thus ecGotoLine1 is an editor action and actGotoLine is not, although both go to a
// line. A new editor category has to start with "EC " as well, or followsConnection() will treat
// its actions like the ordinary ones.
bool MainActionDef::isEditorAction() const
{
    return QLatin1String(category).startsWith(QLatin1String("EC "));
}

// True for an action that has neither the always-available tag nor an editor category. Both tests
// are needed: ecFullCollapse1 and actCommit carry the same tag, 0, so the tag cannot tell them
// apart, and the category is what keeps ecFullCollapse1 out. The columns for the state at start
// are not consulted here, so changing them in Table does not change this result.
bool MainActionDef::followsConnection() const
{
    return tag != AlwaysAvailableTag && !isEditorAction();
}

// Offers each action in habits Ctrl plus its letter, then Ctrl+Alt plus the letter, and keeps the
// first key that is still free. With the table above and nothing in taken, the result is actOpen
// with Ctrl+O, actSqlEditor with Ctrl+N and actExit with Ctrl+Q. If taken holds "Ctrl+O", actOpen
// gets Ctrl+Alt+O instead. An action whose two keys are both in use is left out, so the result may
// be shorter than habits, or empty.
QList<QPair<QString, QString>> DesktopShortcuts(const QList<MainActionDef>& table, const QStringList& taken)
{
    QSet<QString> used;
    // Brings a key to one spelling, since the set compares text. Table writes "Shift+Ctrl+O",
    // which Qt gives back as "Ctrl+Shift+O"; without this step the two would count as different
    // keys. PortableText is used both ways, so the result does not depend on the user's language.
    const auto normal = [](const QString& key) {
        return QKeySequence(key, QKeySequence::PortableText).toString(QKeySequence::PortableText);
    };
    // All shortcuts are gathered before the first key is handed out, so a row near the end of the
    // table blocks a key just as well as one at the top. The test looks at the first character: a
    // row without a shortcut must hold "" and not a null pointer, which would be dereferenced
    // here.
    for (const MainActionDef& def : table)
        if (*def.shortcut)
            used.insert(normal(QString::fromLatin1(def.shortcut)));
    // Keys in use outside the table. They go through the same normalisation, so the caller may
    // write the modifiers in either order, but they have to be in Qt's portable spelling.
    for (const QString& key : taken)
        used.insert(normal(key));
    // The order here is both the priority and the order of the result. The names are passed on
    // without a lookup in the table, so they must be kept equal to the names in Table by hand.
    // None of the three has a shortcut there; one that had would be offered a second key, as this
    // is not tested.
    const std::pair<const char*, const char*> habits[] = {
        {"actOpen", "O"}, {"actSqlEditor", "N"}, {"actExit", "Q"}};
    QList<QPair<QString, QString>> out;
    for (const auto& [name, letter] : habits) {
        // The plain Ctrl key comes first because the loop stops at the first free one; swapping
        // the two would hand out Ctrl+Alt even where Ctrl is free.
        for (const QString& key : {QStringLiteral("Ctrl+") + QLatin1String(letter), QStringLiteral("Ctrl+Alt+") + QLatin1String(letter)}) {
            if (used.contains(normal(key)))
                continue;
            // Reserves the key for the rest of the loop. The present letters all differ, so this
            // matters once two entries share one: a second action with "O" would then find Ctrl+O
            // in use and move on to Ctrl+Alt+O.
            used.insert(normal(key));
            out.append({QString::fromLatin1(name), key});
            // Ends the search for this action only; without it a free Ctrl+Alt key would be added
            // as a second entry for the same name.
            break;
        }
    }
    return out;
}

// The list is written out because the category cannot supply it: actSave, actSaveAs and
// actSendMail belong to "File" in Table, while actCopyTree and actAutoReplace are in "Edit" but
// not listed here. The names must match Table letter for letter, including spellings such as
// "actSearchPrevius". No "EC" action is among them; undo and the clipboard actions are the "Edit"
// rows.
QStringList EditMenuActionNames()
{
    return {QStringLiteral("actSearchPrevius"), QStringLiteral("actSearchAgain"),
            QStringLiteral("actSearchReplace"), QStringLiteral("actFind"),
            QStringLiteral("EditUndo"),         QStringLiteral("EditCut"),
            QStringLiteral("EditCopy"),         QStringLiteral("EditPaste"),
            QStringLiteral("EditSelectAll"),    QStringLiteral("actSave"),
            QStringLiteral("actSaveAs"),        QStringLiteral("actSendMail"),
            QStringLiteral("actGotoLine"),      QStringLiteral("actClear")};
}

// Describes the menu bar, menus and entries in display order. The entries form a flat list, so
// nesting rests on the markers alone: in "F&ile", "New>" opens a submenu, the entries up to "<" go
// into it, and "actOpen" is back in the menu itself. Leaving out a "<" would pull the entries
// after it into the submenu. "actExpDb|Export manager" shows actExpDb under that text in place of
// its own caption, "Export full database". One action may stand in several menus, as actaddUser
// does in Create and Database.
const QList<MainMenuDef>& MainMenuLayout()
{
    // "-" is a separator; "Title>" opens a submenu that "<" closes; "name|Caption" shows the
    // action under a caption of the menu's own; "@mru" and "@windows" are lists filled at run time.
    static const QList<MainMenuDef> menus{
        {QStringLiteral("F&ile"),
         {"New>", "actSQLDocument", "actAddPrj", "-", "actNewPHPDocument", "actJavaDocument",
          "actXMLDocument", "actHTMLDocument", "<", "actOpen", "Reopen>", "@mru", "<", "actSave",
          "actSaveAs", "actsaveall", "actCloseProjects", "actSendMail", "-", "actPrint",
          "actPrintSetup", "actReportDesigner", "-", "actCompareFiles", "-", "actExit"}},
        {QStringLiteral("Edit"),
         {"EditUndo", "ecRedo1", "-", "EditCopy", "EditPaste", "EditCut", "actClear",
          "EditSelectAll", "-", "actFind", "actSearchPrevius", "actSearchAgain", "actSearchReplace",
          "ecGotoLine1", "-", "ecFullCollapse1", "ecFullExpand1", "ecToggleCollapse1",
          "ecToggleCollapseNearest1", "ecToggleFolding1", "ecToggleWordWrap1", "-"}},
        {QStringLiteral("&View"), {"&Toolbars>", "@toolbars", "<", "-", "actOutPut"}},
        {QStringLiteral("Create"),
         {"actAddDatabase", "actNewTable", "actNewView", "actNewUdf", "actIndex|New index",
          "actConstraint", "actNewProc", "actNewFunction", "actNewTrigger", "actNewEvent",
          "actaddUser"}},
        {QStringLiteral("Database"),
         {"actConect", "actDisconect", "actGetObjects", "-", "actCommit", "actRollback", "-",
          "actaddUser", "actDeleteUser", "actChangeCurrentPass", "-", "actAddDatabase",
          "actDropDatabase", "actDropTable", "actDbStataus", "-", "actStatus", "Flush>",
          "actFlushHost", "actFlushLogs", "actFlushPrivs", "actFlushTables", "actFlushTablesRedo",
          "actFlushStatus", "<"}},
        {QStringLiteral("Tools"),
         {"actSqlEditor", "actProcBuilder", "actSession", "actQueryBuilder", "actSQLHsitory",
          "actMasterDetail", "actDescObj", "actSearchObj", "-", "actdbdatasyn",
          "actdbstructureSyn", "-", "actOptimizingTable", "actTransfer", "actCloneObject",
          "actGenTableSQL|Generate table SQL", "actDeleteData", "actTableStatus", "-",
          "actTemplates"}},
        {QStringLiteral("Workgroup"), {"actMessage", "actUserMessage", "@Workgroup Enable"}},
        {QStringLiteral("Reports"),
         {"actRepTables", "actRepTablesStatictis", "actProcReport", "actFuncReport",
          "actReportTriggers", "actRepIndex", "actRepProcess", "actRepDatabaseStatus"}},
        {QStringLiteral("Backup"),
         {"actExpDb|Export manager", "actTableDataExport", "actImport"}},
        {QStringLiteral("Options"),
         {"actOptions|General options", "ecCustomizeEditorOptionsAction1|Editor options",
          "actFormatterOptions", "ecCustomizeKeyMappingAction1|Key mapping",
          "ecCustomizeSyntaxHighlightingAction1|Customize highlighting",
          "ecCustomizeAutoReplace1|Auto replace keywords", "actKeyManager"}},
        {QStringLiteral("&Window"),
         {"WindowCascade1", "WindowTileHorizontal1", "WindowTileVertical1", "WindowClose1",
          "WindowMinimizeAll1", "-", "@windows"}},
        {QStringLiteral("&Help and share"),
         {"@Help", "actWebSite", "actUserForum", "@About"}},
    };
    // The same list is returned on each call, built once on the first one. It is const, so a
    // caller that wants to change a menu at run time has to work on a copy.
    return menus;
}

// Describes the toolbars with the notation of MainMenuLayout, of which only "-" and "@windows"
// occur here; submenus and captions after "|" do not. Each bar starts with an identifier such as
// "tbtEditBar", followed by two texts and the entries. The entries are action names from Table, so
// a bar can mix categories: "tbtEditBar" puts ecRedo1, an editor action, next to EditUndo.
const QList<MainToolBarDef>& MainToolBarLayout()
{
    static const QList<MainToolBarDef> bars{
        {QStringLiteral("tbtbarFile"), QStringLiteral("File bar"), QStringLiteral("File bar"),
         {"actOpen", "actSave", "actSaveAs", "actSendMail"}},
        {QStringLiteral("tbtConectionBar"), QStringLiteral("Connection bar"),
         QStringLiteral("Connection bar"), {"actConect", "actDisconect"}},
        {QStringLiteral("tbtDbBar"), QStringLiteral("Tools bar"), QStringLiteral("Tools bar"),
         {"actSqlEditor", "actProcBuilder", "actOutPut", "actQueryBuilder", "actMasterDetail",
          "actTransfer", "actCommit", "actRollback"}},
        {QStringLiteral("tbtEditBar"), QStringLiteral("Edit bar"), QStringLiteral("Edit bar"),
         {"EditUndo", "ecRedo1", "-", "EditCopy", "EditPaste", "EditCut", "EditSelectAll"}},
        {QStringLiteral("tbtMdi"), QStringLiteral("tbtMdi"), QString(), {"@windows"}},
        {QStringLiteral("tbtSerchBar"), QStringLiteral("Search bar"), QStringLiteral("Search bar"),
         {"actFind", "actSearchAgain", "actSearchPrevius", "actSearchReplace"}},
        {QStringLiteral("tbtDbaBar"), QStringLiteral("Database bar"), QStringLiteral("Database bar"),
         {"actAddDatabase", "actDropDatabase", "actaddUser", "actDeleteUser", "actSession"}},
        {QStringLiteral("tbtSchema"), QStringLiteral("Schema bar"), QString(),
         {"actNewTable", "actDropTable", "actDeleteData", "actIndex", "actConstraint", "actNewUdf"}},
    };
    return bars;
}

// Plain action names in order, without separators, submenus or captions. They come from several
// categories of Table, among them "Nav", "Database", "Dba" and "Edit", so the list cannot be
// derived from "Nav" alone. Similar names are different actions: actDeleteData and
// actDeleteTableData both appear, and so do actDropProc and actDropTable. Unlike the two layouts,
// the list is built anew on each call and belongs to the caller, who may change it freely.
QStringList NavigatorMenuActionNames()
{
    return {"actNewObj", "actEditSource", "actTest", "actRename", "actDeleteData",
            "actDeleteTableData", "actTruncateTable", "actDropProc", "actDropTable",
            "actOptimizingTable", "actCountRecords", "actGentTableSQL", "actCloneObj",
            "actchangedatabase", "actImportData", "actExportData", "actExpToClip", "actExportDB",
            "actSetPasswd", "actTableStatus", "actTransfer", "actDropDatabase", "actDbStataus",
            "actPrintTable", "actCopyTree", "actRefresh"};
}
