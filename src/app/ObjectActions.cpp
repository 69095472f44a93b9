// The main window's object actions on the navigator's nodes: drops, emptying, row counts,
// rename, the clipboard export, FLUSH, commit and rollback. The statements come from
// TObjectActionSql; after a change the navigator and the open table windows follow.
#include "app/Formppal.h"
#include "designers/FormRenameTable.h"
#include "designers/FormSelected.h"
#include "app/Navigator.h"
#include "app/NavigatorModel.h"
#include "app/ObjectActionSql.h"
#include "backup/DumpHelpers.h"
#include "editor/QueryHelpers.h"
#include "driver/DriverErrors.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "session/ErrorReport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QTreeView>
#include <QTreeWidget>
#include <optional>

namespace {

// Copies what the actions need out of the model, so the values stay usable after the tree has been
// loaded again and the index no longer counts.
TObjectNode objectNode(const QModelIndex& index)
{
    TObjectNode n;
    n.kind = TNavKind(index.data(NavRole::Kind).toInt());
    n.image = index.data(NavRole::Image).toInt();
    n.text = index.data().toString();
    n.database = index.data(NavRole::Database).toString();
    n.table = index.data(NavRole::Table).toString();
    n.name = index.data(NavRole::Name).toString();
    n.host = index.data(NavRole::Host).toString();
    // Nodes without a name of their own use their caption, so the statements have something to
    // name.
    if (n.name.isEmpty())
        n.name = n.text;
    return n;
}

/// The actions that read the selected node and disable themselves on a node of another kind.
const QStringList& nodeActions()
{
    static const QStringList names = {"actDropProc",    "actDeleteTableData", "actTruncateTable", "actCountRecords",
                                      "actRename",      "actCloneObj",        "actExpToClip"};
    return names;
}

} // namespace

// Installs the default dialogs and the action handlers. The tree must already have its model: a
// view has no selection model before that, and setting another model later would bring a new
// selection model without the connection made here.
void Tformppal::SetupObjectActions()
{
    // The three hooks are filled only while empty, so one that was set before this call stays in
    // use.
    if (!AskConfirmation)
        AskConfirmation = [this](const QString& question) {
            // No is the default button, and closing the box gives something other than Yes, so
            // only a deliberate Yes lets a statement run.
            return QMessageBox::question(this, QApplication::applicationDisplayName(), question,
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                == QMessageBox::Yes;
        };
    if (!ShowInformation)
        ShowInformation = [this](const QString& text) {
            QMessageBox::information(this, QApplication::applicationDisplayName(), text, QMessageBox::Ok);
        };
    // exec returns when the dialog is closed. The callers read the dialog's outcome right after
    // this call, so a replacement must also return only when the dialog is finished.
    if (!RunObjectDialog)
        RunObjectDialog = [](QDialog& dialog) { dialog.exec(); };

    // An action that disabled itself on a node of the wrong kind is offered again for the next
    // node the user picks.
    connect(trvObjects->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        // The new node's kind is not looked at here: with a connection all of these actions are
        // enabled, and an action finds out whether it fits when it is triggered.
        const bool connected = MydacSession && MydacSession->Connected();
        for (const QString& name : nodeActions())
            if (QAction* a = Action(name))
                a->setEnabled(connected);
    });

    const auto checkList = [this](TCheckListAction which) { RunCheckListAction(which); };
    SetActionHandler(QStringLiteral("actDropTable"), [checkList] { checkList(TCheckListAction::DropTables); });
    SetActionHandler(QStringLiteral("actDeleteData"), [checkList] { checkList(TCheckListAction::DeleteData); });
    SetActionHandler(QStringLiteral("actDropDatabase"), [checkList] { checkList(TCheckListAction::DropDatabases); });
    SetActionHandler(QStringLiteral("actDeleteUser"), [checkList] { checkList(TCheckListAction::DropUsers); });

    SetActionHandler(QStringLiteral("actDropProc"), [this] { DropSelectedObject(); });

    // The selected node when the action applies to it; on a node of another kind the action
    // disables itself.
    const auto selectedFor = [this](const QString& action,
                                    bool (*fits)(const TObjectNode&)) -> std::optional<TObjectNode> {
        // With nothing selected the action stays enabled and simply does nothing. A node of the
        // wrong kind disables it until the selection handler above turns it on again.
        const QModelIndex index = Navigator->Selected();
        if (!index.isValid())
            return std::nullopt;
        const TObjectNode node = objectNode(index);
        if (!fits(node)) {
            Action(action)->setEnabled(false);
            return std::nullopt;
        }
        return node;
    };
    // These tests capture nothing, which lets them convert to the plain function pointer that
    // selectedFor and confirmAndRun take. A capture would stop them from compiling there.
    const auto tableOrView = [](const TObjectNode& n) { return n.kind == TNavKind::Table || n.kind == TNavKind::View; };
    const auto table = [](const TObjectNode& n) { return n.kind == TNavKind::Table; };

    // Shared by delete data and truncate, which differ only in the accepted kinds and in the
    // function that builds the statement.
    const auto confirmAndRun = [this, selectedFor](const QString& action, bool (*fits)(const TObjectNode&),
                                                   TObjectStatement (*build)(const TObjectNode&, const QString&)) {
        const std::optional<TObjectNode> node = selectedFor(action, fits);
        if (!node)
            return;
        const TObjectStatement s = build(*node, MydacSession->Database());
        try {
            // The order of the conditions is the order of the work: a refused question sends
            // nothing, and a statement that did not succeed refreshes nothing. A view can be
            // emptied too, but only a table has its window refreshed.
            if (AskConfirmation(s.question) && RunStatement(s.sql) && node->kind == TNavKind::Table)
                RefreshTableWindow(node->database, node->name);
        } catch (const std::exception& e) {
            ShowErrorReport(QString::fromUtf8(e.what()));
        }
    };
    SetActionHandler(QStringLiteral("actDeleteTableData"), [confirmAndRun, tableOrView] {
        confirmAndRun(QStringLiteral("actDeleteTableData"), tableOrView, &TObjectActionSql::DeleteData);
    });
    SetActionHandler(QStringLiteral("actTruncateTable"), [confirmAndRun, table] {
        confirmAndRun(QStringLiteral("actTruncateTable"), table, &TObjectActionSql::Truncate);
    });

    SetActionHandler(QStringLiteral("actCountRecords"), [this, selectedFor, tableOrView] {
        const std::optional<TObjectNode> node = selectedFor(QStringLiteral("actCountRecords"), tableOrView);
        if (!node)
            return;
        // Declared outside the try block so that the query object is gone before the message box
        // waits for the user.
        QString count;
        try {
            TMyQuery q(MydacSession);
            q.SetErrorEvent(false);
            q.SetParamCheck(false);
            q.SetSQL(TObjectActionSql::CountSql(*node, MydacSession->Database()));
            q.Open();
            // The count is the single cell of the result and is passed on as text, with no
            // conversion to a number.
            count = q.StringValue(0, 0);
        } catch (const std::exception& e) {
            // A count that cannot be read is an error, not an empty count.
            ShowErrorReport(QString::fromUtf8(e.what()));
            return;
        }
        ShowInformation(TObjectActionSql::CountText(*node, count));
    });

    SetActionHandler(QStringLiteral("actRename"), [this, selectedFor, tableOrView] {
        const std::optional<TObjectNode> node = selectedFor(QStringLiteral("actRename"), tableOrView);
        if (!node)
            return;
        TfrmRenameTable dialog(this);
        // The dialog gets the session's spelling of the database, and the same value serves for
        // the reload afterwards.
        dialog.Ddb = TObjectActionSql::ResolveDb(node->database, MydacSession->Database());
        dialog.setDTable(node->text);
        RunObjectDialog(dialog);
        // Without a rename the tree and the windows are left as they are.
        if (dialog.Drenamestate()) {
            ExpandDatabaseNode(dialog.Ddb);
            CloseOrphanTableWindows();
        }
    });

    SetActionHandler(QStringLiteral("actExpToClip"), [this, selectedFor, tableOrView] {
        const std::optional<TObjectNode> node = selectedFor(QStringLiteral("actExpToClip"), tableOrView);
        if (!node)
            return;
        const QString db = TObjectActionSql::ExportDb(*node, MydacSession->Database());
        // The export needs a current database; when none can be set it ends here, before the
        // clipboard is touched.
        if (!SetCurrentDbIfNone(db))
            return;
        try {
            // The dump is built before setText is called, so an exception leaves the clipboard's
            // old content in place. EAbort ends the export without a report, while other errors
            // are shown.
            QApplication::clipboard()->setText(DumpTableDataSQL({node->name}, db));
        } catch (const EAbort&) {
        } catch (const std::exception& e) {
            ShowErrorReport(QString::fromUtf8(e.what()));
        }
    });

    // The handlers run long after this loop has ended, so each one captures its own copy of the
    // name.
    for (const QString& name : TObjectActionSql::FlushActions())
        SetActionHandler(name, [this, name] {
            const QString question = TObjectActionSql::FlushQuestion(name);
            // An empty question means that the statement runs at once; for the others a No ends
            // the action before anything is sent.
            if (!question.isEmpty() && !AskConfirmation(question))
                return;
            RunStatement(TObjectActionSql::FlushSql(name));
        });

    // Commit and rollback use no node and refresh neither the tree nor the open windows.
    const auto transaction = [this](bool commit) {
        try {
            if (commit)
                MydacSession->Commit();
            else
                MydacSession->Rollback();
        } catch (const EAbort&) {
            // The session's error handler has shown it.
        } catch (const std::exception& e) {
            ShowErrorReport(QString::fromUtf8(e.what()));
        }
    };
    SetActionHandler(QStringLiteral("actCommit"), [transaction] { transaction(true); });
    SetActionHandler(QStringLiteral("actRollback"), [transaction] { transaction(false); });
}

// Runs one check-list action from start to end: choose the database, list the names in the dialog
// with a ready statement for each, let the dialog work, then bring the tree and the windows up to
// date.
void Tformppal::RunCheckListAction(TCheckListAction which)
{
    const QModelIndex index = Navigator->Selected();
    // With nothing selected this is an empty node whose kind is Server, so the test for a selected
    // user further down fails as it should.
    const TObjectNode selected = index.isValid() ? objectNode(index) : TObjectNode();
    const bool tables = which == TCheckListAction::DropTables || which == TCheckListAction::DeleteData;
    // This comes before Database() is read, because the table list of the current database is
    // asked for without naming it. If no current database results, the action ends without a
    // dialog.
    if (tables && !currentdb())
        return;
    const QString current = MydacSession->Database();
    // A null pointer stands for no selection and leads to the current database. The node itself
    // must not be passed then, as it holds only defaults.
    const QString db = TObjectActionSql::CheckListDatabase(index.isValid() ? &selected : nullptr, current);
    const TCheckListSetup setup = TObjectActionSql::CheckList(which, db, current, !index.isValid());

    TforSelected dialog(this);
    dialog.liviData->setHeaderLabels({setup.columnCaption});
    dialog.liviData->setColumnWidth(0, 186);
    dialog.setDCaption(setup.caption);
    dialog.DSql = setup.statementTemplate;
    std::unique_ptr<TMyQuery> list = OpenQuery(setup.listSql);
    // If the list query is not active the dialog still opens, with an empty list.
    if (list->Active()) {
        const QStringList fields = list->FieldNames();
        // Letter case is ignored because the setup's field names differ from the server's, for
        // example "DATABASE" and "Database".
        const auto column = [&fields](const QString& name) {
            for (int i = 0; i < fields.size(); ++i)
                if (fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
                    return i;
            return -1;
        };
        // A missing name column makes the loop below run zero times. Views are recognised by their
        // Comment, so without that column no row is skipped.
        const int field = column(setup.field), comment = column(QStringLiteral("Comment"));
        for (int r = 0; field >= 0 && r < list->RecordCount(); ++r) {
            // Views are listed by SHOW TABLE STATUS too, but no DROP TABLE or DELETE of a view
            // belongs in these lists.
            if (tables && comment >= 0 && list->StringValue(r, comment) == QLatin1String("VIEW"))
                continue;
            const QString name = list->StringValue(r, field);
            // Each item carries three values: the text shown, the finished statement (empty for
            // users) and the plain name.
            dialog.AddItem(TObjectActionSql::ItemCaption(which, db, current, name),
                           TObjectActionSql::ItemStatement(which, setup.statementTemplate, db, current, name), name);
        }
    }
    // The list holds user names without a host, so the account's name is what matches here and not
    // its caption, which has the form user@host.
    if (which == TCheckListAction::DropUsers && selected.kind == TNavKind::User)
        dialog.CheckItem(selected.name);
    RunObjectDialog(dialog);

    TNavigatorModel* model = Navigator->Model();
    // By now the dialog has done its work, so an exception in this block concerns only the
    // refresh; what has been dropped or deleted stays so.
    try {
        switch (which) {
        case TCheckListAction::DropTables:
            // ExpandDatabaseNode reports its own errors, so the windows are still looked after
            // when loading the tree fails.
            if (dialog.DAnyDone())
                ExpandDatabaseNode(db);
            CloseOrphanTableWindows();
            break;
        case TCheckListAction::DeleteData:
            // Deleting rows changes no object names, so the tree needs no reload; only the open
            // table windows show old data.
            if (dialog.DAnyDone())
                RefreshAllTableWindows();
            break;
        case TCheckListAction::DropDatabases:
            // The list of databases is loaded again in any case, even if the dialog was closed
            // without dropping one.
            model->Reload(model->RootIndex());
            trvObjects->expand(model->RootIndex());
            CloseWindowsOfMissingDatabases();
            break;
        case TCheckListAction::DropUsers: {
            // The Users folder is searched for by kind, so its place among the server's children
            // does not matter. If there is none, nothing is loaded again.
            const QModelIndex root = model->RootIndex();
            for (int i = 0; i < model->rowCount(root); ++i) {
                const QModelIndex users = model->index(i, 0, root);
                if (model->Kind(users) == TNavKind::UsersFolder) {
                    model->Reload(users);
                    trvObjects->expand(users);
                    break;
                }
            }
            break;
        }
        }
    } catch (const std::exception& e) {
        ShowErrorReport(QString::fromUtf8(e.what()));
    }
}

// Drops the one selected object after a confirmation, then refreshes as little of the tree as the
// object's kind allows.
void Tformppal::DropSelectedObject()
{
    const QModelIndex index = Navigator->Selected();
    if (!index.isValid())
        return;
    const TObjectNode node = objectNode(index);
    if (TObjectActionSql::DropDisables(node)) {
        // actDropProc is one of the node actions, so picking another node enables it again.
        Action(QStringLiteral("actDropProc"))->setEnabled(false);
        return;
    }
    TMyConnection* session = MydacSession;
    // Accounts go in as string literals, and the running session does the quoting because the
    // right escaping depends on its SQL mode.
    const TObjectStatement s = TObjectActionSql::Drop(node, session->Database(),
                                                      [session](const QString& v) { return session->QuoteString(v); });
    // A kind that Drop has no statement for ends here without a message, and the action stays
    // enabled.
    if (s.IsEmpty())
        return;
    try {
        if (!AskConfirmation(s.question) || !RunStatement(s.sql))
            return;
        TNavigatorModel* model = Navigator->Model();
        // Read before any reload, since a model index is not meant to be used after the model has
        // changed.
        const QModelIndex folder = index.parent();
        switch (node.kind) {
        case TNavKind::Database:
            CloseWindowsOfMissingDatabases();
            model->Reload(model->RootIndex());
            break;
        case TNavKind::Table:
        case TNavKind::View:
            // The copied node still supplies the names here, even though the object itself is
            // already gone from the server.
            CloseTableWindowsOf(node.database, node.name);
            // A table takes its triggers with it.
            ExpandDatabaseNode(node.database);
            break;
        case TNavKind::Column:
        case TNavKind::Index:
            // For a column or an index the table is what changed, so the table field is passed and
            // not the node's own name.
            TableStructureChanged(node.database, node.table);
            break;
        default:
            // Routines, triggers, events, sequences, UDFs and accounts affect no other folder, so
            // loading their own folder again is enough.
            model->Reload(folder);
            break;
        }
    } catch (const std::exception& e) {
        ShowErrorReport(QString::fromUtf8(e.what()));
    }
}

// Opens a database in the tree and refreshes what has already been read there. Errors are reported
// here and not passed on, so a caller continues with its remaining steps.
void Tformppal::ExpandDatabaseNode(const QString& db)
{
    try {
        TNavigatorModel* model = Navigator->Model();
        const QModelIndex root = model->RootIndex();
        if (!root.isValid())
            return;
        const QString current = MydacSession->Database();
        // The same rule as ResolveDb: if the name equals the current database apart from letter
        // case, the session's spelling is looked up. With "Shop" current, "shop" finds the node
        // "Shop".
        QModelIndex node = model->DatabaseIndex(db.compare(current, Qt::CaseInsensitive) != 0 ? db : current);
        if (!node.isValid()) {
            // The database is not listed (yet): the server's list loads again.
            model->Reload(root);
            // Only the server node is opened in this case; the database is not looked up a second
            // time.
            trvObjects->expand(root);
            return;
        }
        trvObjects->expand(node);
        // Folders already read load again, so dropped, renamed and new objects show.
        for (int i = 0; i < model->rowCount(node); ++i) {
            const QModelIndex folder = model->index(i, 0, node);
            // A folder in any other state is left alone, which saves a query for lists that have
            // not been read.
            if (folder.data(NavRole::Loaded).toInt() == TNavigatorModel::Loaded)
                model->Reload(folder);
        }
        // The first child is opened as well; in the order DatabaseFolders gives, that is Tables. A
        // database node without children is skipped.
        if (model->rowCount(node) > 0)
            trvObjects->expand(model->index(0, 0, node));
    } catch (const std::exception& e) {
        ShowErrorReport(QString::fromUtf8(e.what()));
    }
}
