#pragma once
// Key paths and value names of the settings store.

// Key paths and value names of the settings store, spelled exactly as stored: leading and
// trailing blanks and misspellings are part of the names and must never be "fixed".
// Each reader keeps its own default; only the names live here.

#include <QString>

/// General options.
inline const QString OptionsKey = QStringLiteral("\\SOFTWARE\\OrvigenLabs\\Tessaly for MySQL\\Options");
/// Options of the visual query builder.
inline const QString QueryBuilderKey =
    QStringLiteral("\\SOFTWARE\\OrvigenLabs\\Tessaly for MySQL\\Options\\QueryBuilder");
/// Object kinds loaded into the object-name cache after connecting.
inline const QString StartingUserKey =
    QStringLiteral("\\SOFTWARE\\OrvigenLabs\\Tessaly for MySQL\\Starting\\User");
/// One sub-key per connection profile: AccountsKey + "\" + profile name.
inline const QString AccountsKey = QStringLiteral("\\SOFTWARE\\OrvigenLabs\\Tessaly for MySQL\\Accounts");
/// Settings of the SQL templates dialog.
inline const QString TemplatesMainKey = QStringLiteral("Software\\Pellow\\syn\\Main");
/// Editor settings of the SQL templates dialog.
inline const QString TemplatesEditorKey = QStringLiteral("Software\\Pellow\\syn\\Editor");

/// Value names under OptionsKey (S = text, B = Boolean REG_DWORD).
namespace opt {
// Text values written by the Options dialog.
inline const QString BackupDirectory = QStringLiteral("Backup Directory ");          // S
inline const QString CertificatesPath = QStringLiteral("Certificates path ");        // S
inline const QString DefaultDataBasePort = QStringLiteral("Default DataBase Port");  // S
inline const QString EditorCharset = QStringLiteral("Editor Charset");               // S
inline const QString EditorEncoding = QStringLiteral("Editor Encoding");             // S
inline const QString EditorFont = QStringLiteral("Editor Font ");                    // S
inline const QString EditorFormat = QStringLiteral("Editor Format");                 // S
inline const QString ExtraLines = QStringLiteral("Extra Lines ");                    // S
inline const QString Font = QStringLiteral("Font");                                  // S
inline const QString FontCharset = QStringLiteral("Font Charset");                   // S
inline const QString FontSizeGrid = QStringLiteral("Font Size");                     // S, grid font
inline const QString FontSizeEditor = QStringLiteral("Font Size ");                  // S, SQL editor font
inline const QString LimitIncrementValue = QStringLiteral("Limit Increment Value");  // S
inline const QString LimitSize = QStringLiteral("Limit Size");                       // S
inline const QString MenuSkin = QStringLiteral("Menu Skin ");                        // S
inline const QString MysqlBinDirectory = QStringLiteral("Mysql Bin Directory ");     // S
inline const QString ProjectDirectory = QStringLiteral("Project Directory ");        // S
inline const QString RightEdge = QStringLiteral("Right Edge");                       // S
inline const QString ScriptDelimiter = QStringLiteral("Script Delimiter");           // S
inline const QString SkinType = QStringLiteral("Skin Type");                         // S
inline const QString TabWidth = QStringLiteral("Tab Width ");                        // S
// Boolean values written by the Options dialog.
inline const QString AutoCommit = QStringLiteral(" Auto Commit");
inline const QString DefaultHostOption = QStringLiteral(" Default Host Option ");
inline const QString AllowMarkObject = QStringLiteral("Allow mark object in the SQL editor");
inline const QString AutoSize = QStringLiteral("Auto Size ");
inline const QString AutoSearch = QStringLiteral("AutoSearch");
inline const QString CellHints = QStringLiteral("Cell Hints");
inline const QString ColumnHiding = QStringLiteral("chkColumn Hiding");
inline const QString ColumnHidingOnGrouping = QStringLiteral("chkColumn Hiding on Grouping");
inline const QString ColumnAutoWidth = QStringLiteral("ColumnAutoWidth");
inline const QString ColumnsBestFit = QStringLiteral("Columns Best Fit");
inline const QString DeletingConfirmation = QStringLiteral("Deleting Confirmation");
inline const QString DropObject = QStringLiteral("Drop Object");
inline const QString FetchAllRecords = QStringLiteral("FetchAll Records");
inline const QString FilterValueList = QStringLiteral("Filter Value List");
inline const QString FocusFirstCellOnNewRecord = QStringLiteral("Focus Firts cell on new record");
inline const QString GroupRowStyle = QStringLiteral("Group Row Style");
inline const QString GroupFooters = QStringLiteral("GroupFooters ");
inline const QString GutterVisible = QStringLiteral("Gutter Visible ");
inline const QString LoadObjectsInDatabaseChange = QStringLiteral("Load objects in database change");
inline const QString NextCellOnEnter = QStringLiteral("Next cell on pressing Enter");
inline const QString NextCellOnTab = QStringLiteral("Next cell on pressing Tab");
inline const QString RowNumber = QStringLiteral("Row Number");
inline const QString RowSizing = QStringLiteral("Row Sizing");
inline const QString RowAutoHeight = QStringLiteral("RowAutoHeight");
inline const QString SafeTransaction = QStringLiteral("Safe Transaction");
inline const QString SavePassWord = QStringLiteral("SavePassWord");
inline const QString ScriptExecutionOptime = QStringLiteral("Script Execution Optime ");
inline const QString ShowAllDatabases = QStringLiteral("Show All Databases");
inline const QString ShowLeadingZeros = QStringLiteral("Show leading zeros");
inline const QString ShowLines = QStringLiteral("Show Lines ");
inline const QString SQLTrace = QStringLiteral("SQL Trace");
inline const QString SQLTreeEnable = QStringLiteral("SQL Tree Enable");
inline const QString StartAtZero = QStringLiteral("Start at zero ");
inline const QString UseLimit = QStringLiteral("Use Limit");
inline const QString ValueListForForeingKeys = QStringLiteral("Value List for Foreing Keys");
inline const QString WantsReturns = QStringLiteral("WantsReturns");
// Boolean values read by the Options dialog and written by nothing else.
inline const QString AltSetsColumnMode = QStringLiteral("Alt sets column mode");
inline const QString AutoIndent = QStringLiteral("Auto indent");
inline const QString DisableScrollArrows = QStringLiteral("Disable scroll arrows");
inline const QString DragAndDropEditing = QStringLiteral("Drag and drop editing");
inline const QString DragAndDropFiles = QStringLiteral("Drag and drop files");
inline const QString EnhanceHomeKey = QStringLiteral("Enhance Home Key");
inline const QString GroupUndo = QStringLiteral("Group undo");
inline const QString HalfPageScroll = QStringLiteral("Half page scroll");
inline const QString MaintainCaretColumn = QStringLiteral("Maintain caret column");
inline const QString RightMouseMovesCursor = QStringLiteral("Right mouse moves cursor");
inline const QString ScrollByOneLess = QStringLiteral("Scroll by one less");
inline const QString ScrollHintFollowsMouse = QStringLiteral("Scroll hint follows mouse");
inline const QString ScrollPastEndOfFile = QStringLiteral("Scroll past end of file");
inline const QString ScrollPastEndOfLine = QStringLiteral("Scroll past end of line");
inline const QString ShowScrollHint = QStringLiteral("Show scroll hint");
inline const QString ShowSpecialChars = QStringLiteral("Show Special Chars");
inline const QString SmartTabDelete = QStringLiteral("Smart tab delete");
inline const QString SmartTabs = QStringLiteral("Smart tabs");
inline const QString TabsToSpaces = QStringLiteral("Tabs to spaces");
inline const QString TrimTrailingSpaces = QStringLiteral("Trim trailing spaces");
inline const QString WantTabs = QStringLiteral("Want tabs");
// Values the Options dialog does not touch.
inline const QString DefaultDatabaseHost = QStringLiteral("Default Database Host"); // S
inline const QString DefaultPassword = QStringLiteral("Default Password ");        // S, protected form only
inline const QString EncryptSSH = QStringLiteral("Encrypt SSH");                   // S
inline const QString OutputSize = QStringLiteral("Output Size");                   // S
inline const QString RowSize = QStringLiteral("Row Size");                         // S
inline const QString AutoSynchronize = QStringLiteral("Auto synchronize");         // B
inline const QString OutputWithStatment = QStringLiteral("Output with statment "); // B
/// Key of the password protection, 32 hexadecimal digits (S); missing means the built-in key.
inline const QString PasswordKey = QStringLiteral("Password Protection Key");
} // namespace opt

/// Value names under QueryBuilderKey.
namespace qbopt {
inline const QString AddObjectListStyle = QStringLiteral("Add object list style"); // S
inline const QString BkImageDarkness = QStringLiteral("Bk image darkness");        // S
inline const QString BorderStyle = QStringLiteral("Border style");                 // S
inline const QString LinkPaintingStyle = QStringLiteral("Link painting style");    // S
inline const QString SyntaxSQLProvider = QStringLiteral("Syntax SQL provider");    // S
inline const QString TreeGrouping = QStringLiteral("Tree Grouping");               // S
inline const QString ExpandFieldsNodes = QStringLiteral("Expand Fields Nodes");    // B
inline const QString ExpandFromNodes = QStringLiteral("Expand From Nodes");        // B
inline const QString ExpandQueryNodes = QStringLiteral("Expand uery Nodes");       // B
inline const QString ExpandUnionsNodes = QStringLiteral("Expand Unions Nodes");    // B
inline const QString IncludeAllSchemas = QStringLiteral("Include all schemas");    // B
inline const QString SchemaAutoexpand = QStringLiteral("Schema autoexpand");       // B
inline const QString ShowFields = QStringLiteral("Show Fields");                   // B
inline const QString ShowFrom = QStringLiteral("Show From");                       // B
inline const QString ShowSystemProcedure = QStringLiteral("Show System Procedure"); // B
inline const QString ShowSystemTable = QStringLiteral("Show System Table");        // B
inline const QString ShowSystemView = QStringLiteral("Show System View");          // B
inline const QString ShowUserProcedure = QStringLiteral("Show User Procedure");    // B
inline const QString ShowUserTable = QStringLiteral("Show User Table");            // B
inline const QString ShowUserView = QStringLiteral("Show User View");              // B
} // namespace qbopt

/// Value names under StartingUserKey, all Boolean.
namespace startopt {
inline const QString Procedures = QStringLiteral("Procedures ");
inline const QString Functions = QStringLiteral("Functions ");
inline const QString Triggers = QStringLiteral("Triggers ");
inline const QString Tables = QStringLiteral("Tables ");
inline const QString Views = QStringLiteral("Wiews ");
inline const QString UDF = QStringLiteral("UDF ");
} // namespace startopt

/// Properties of the template editor kept in section "templateEditor" of the editor INI file.
namespace editorini {
inline const QString Section = QStringLiteral("templateEditor");
inline const QString Color = QStringLiteral("Color");
inline const QString ReplaceMode = QStringLiteral("ReplaceMode");
inline const QString UndoLimit = QStringLiteral("UndoLimit");
inline const QString TabMode = QStringLiteral("TabMode");
inline const QString ShowRightMargin = QStringLiteral("ShowRightMargin");
inline const QString RightMarginColor = QStringLiteral("RightMarginColor");
inline const QString RightMargin = QStringLiteral("RightMargin");
inline const QString BlockIndent = QStringLiteral("BlockIndent");
inline const QString CollapseLevel = QStringLiteral("CollapseLevel");
inline const QString Options = QStringLiteral("Options");
inline const QString GutterColor = QStringLiteral("Gutter.Color");
inline const QString GutterVisible = QStringLiteral("Gutter.Visible");
inline const QString GutterWidth = QStringLiteral("Gutter.Width");
inline const QString TabListAsString = QStringLiteral("TabList.AsString");
inline const QString LineNumbersVisible = QStringLiteral("LineNumbers.Visible");
inline const QString LineNumbersFontFont = QStringLiteral("LineNumbers.FontFont");
inline const QString Font = QStringLiteral("Font");
inline const QString AutoReplaceItems = QStringLiteral("SyntAutoReplace.Items");
inline const QString AutoReplaceEnabled = QStringLiteral("SyntAutoReplace.Enabled");
inline const QString AutoReplaceIgnoreCase = QStringLiteral("SyntAutoReplace.IgnoreCase");
inline const QString AutoReplaceMaintainCase = QStringLiteral("SyntAutoReplace.MaintainCase");
inline const QString AutoReplaceCaseConsistancy = QStringLiteral("SyntAutoReplace.CaseConsistancy");
inline const QString AutoReplaceActivateExpression = QStringLiteral("SyntAutoReplace.ActivateExpression");
inline const QString AutoReplaceSmartReplace = QStringLiteral("SyntAutoReplace.SmartReplace");
// The key mapping and the SQL highlighting styles, kept beside the template editor's settings.
inline const QString KeyMappingItems = QStringLiteral("SyntKeyMapping.Items");
inline const QString HighlightStyles = QStringLiteral("SyntAnalyzer.Styles");
} // namespace editorini
