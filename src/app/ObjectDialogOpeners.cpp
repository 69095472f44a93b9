// The main window's object dialogs: new database, view, UDF and event, the UDF dialog of the
// navigator's double click, the event manager of the "Edit" command on an event, and the
// database choice of ObjectFromDb.
#include "designers/FormEventManager.h"
#include "designers/FormNewDataBase.h"
#include "designers/FormNewView.h"
#include "designers/FormObjFromDb.h"
#include "designers/FormUDF.h"
#include "app/Formppal.h"
#include "app/Navigator.h"
#include "app/NavigatorModel.h"
#include "driver/MyConnection.h"

#include <QComboBox>
#include <QTreeView>

// The helper lambdas are copied into the handlers, so they stay usable after this method returns.
// It has to run after the general actEditSource handler is registered, because that handler is
// read once, below.
void Tformppal::SetupObjectDialogOpeners()
{
    const auto connected = [this] { return MydacSession && MydacSession->Connected(); };
    // Only an empty list triggers a load; a filled one is used as it stands.
    const auto loadCache = [this] {
        if (ObjectNames.isEmpty())
            LoadObjectNameCache();
    };
    // Shows a folder of a database's node again, read afresh.
    const auto showFolder = [this](const QString& db, const QString& folderText) {
        ExpandDatabaseNode(db);
        TNavigatorModel* model = Navigator->Model();
        const QString current = MydacSession->Database();
        // Looks the node up under the session's own spelling when the names differ only in case:
        // for db "Shop" and a session on "shop", the lookup uses "shop".
        const QModelIndex dbNode =
            model->DatabaseIndex(db.compare(current, Qt::CaseInsensitive) == 0 ? current : db);
        // A missing database node yields an invalid folder too, so the one test below covers both
        // cases.
        const QModelIndex folder = dbNode.isValid() ? model->ChildByText(dbNode, folderText) : QModelIndex();
        if (!folder.isValid())
            return;
        model->Reload(folder);
        trvObjects->expand(folder);
    };

    SetActionHandler(QStringLiteral("actAddDatabase"), [this, connected] {
        if (!connected())
            return;
        TformNewDataBase dialog(this);
        dialog.FillCharsets();
        RunObjectDialog(dialog);
        if (dialog.result() != QDialog::Accepted)
            return;
        TNavigatorModel* model = Navigator->Model();
        // The new database hangs directly under the root, so the root itself is read again; a
        // cancelled dialog leaves the tree untouched.
        model->Reload(model->RootIndex());
        trvObjects->expand(model->RootIndex());
    });

    SetActionHandler(QStringLiteral("actNewView"), [this, loadCache, showFolder] {
        if (!currentdb())
            return;
        loadCache();
        TformNewView dialog(this);
        RunObjectDialog(dialog);
        // The dialog's own flag decides here, not its result code.
        if (dialog.DViewState())
            showFolder(MydacSession->Database(), QStringLiteral("Views"));
    });

    // An empty name stands for a new UDF; the double click passes the name of an existing one.
    const auto openUdf = [this, showFolder](const QString& name) {
        TformUDF dialog(this);
        dialog.setDUDFName(name);
        RunObjectDialog(dialog);
        if (dialog.DUDFState())
            showFolder(MydacSession->Database(), QStringLiteral("UDFs"));
    };
    SetActionHandler(QStringLiteral("actNewUdf"), [this, openUdf] {
        if (currentdb())
            openUdf(QString());
    });
    Navigator->Openers.OpenUdf = [connected, openUdf](const QString& name) {
        if (connected())
            openUdf(name);
    };

    SetActionHandler(QStringLiteral("actNewEvent"), [this, connected, loadCache, showFolder] {
        if (!connected())
            return;
        loadCache();
        TfrmEventManager dialog(this);
        RunObjectDialog(dialog);
        // The database is read back from the dialog, so the folder refreshed is the one the dialog
        // ended on.
        if (dialog.DEditEvent())
            showFolder(dialog.Ddb(), QStringLiteral("Events"));
    });

    // "Edit" on an event: the event manager, modeless; every other node keeps its command.
    const std::function<void()> editOther = FHandlers.value(QStringLiteral("actEditSource"));
    // editOther was copied before this registration, so falling through reaches the former handler
    // and not this one.
    SetActionHandler(QStringLiteral("actEditSource"), [this, connected, loadCache, editOther] {
        const QModelIndex node = Navigator->Selected();
        if (!node.isValid() || Navigator->Model()->Kind(node) != TNavKind::Event) {
            // Without an earlier handler the function is empty, and calling it would throw.
            if (editOther)
                editOther();
            return;
        }
        if (!connected())
            return;
        loadCache();
        // Allocated on the heap because show() returns at once and a local dialog would be
        // destroyed with the handler; closing it frees it.
        auto* dialog = new TfrmEventManager(this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setDdb(node.data(NavRole::Database).toString());
        dialog->setDEvent(node.data(NavRole::Name).toString());
        dialog->setDEditEvent(true);
        dialog->show();
    });

    // Cancelling gives an empty string, which callers must take as no choice.
    ChooseObjectDatabase = [this](const QStringList& databases) {
        TformObjFromDb dialog(this);
        dialog.setDDblist(databases);
        RunObjectDialog(dialog);
        return dialog.result() == QDialog::Accepted ? dialog.cobodb->currentText() : QString();
    };
}
