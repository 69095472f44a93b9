// The main window's account commands: the user manager for a new account or for the account
// under the navigator's cursor, and the password dialog for that account or the current one.
#include "app/Formppal.h"
#include "app/Navigator.h"
#include "app/NavigatorModel.h"
#include "users/FormSetPassword.h"
#include "users/FormUserManager.h"

#include <QTreeView>

namespace {

// The "Users" folder under the server node (a database may be called "Users" too).
QModelIndex usersFolder(TNavigatorModel* model)
{
    const QModelIndex root = model->RootIndex();
    for (int i = 0; i < model->rowCount(root); ++i) {
        const QModelIndex at = model->index(i, 0, root);
        if (model->Kind(at) == TNavKind::UsersFolder)
            return at;
    }
    return QModelIndex();
}

} // namespace

void Tformppal::SetupUserOpeners()
{
    const auto reloadUsers = [this] {
        const QModelIndex folder = usersFolder(Navigator->Model());
        if (!folder.isValid())
            return;
        Navigator->Model()->Reload(folder);
        trvObjects->expand(folder);
    };
    const auto editUser = [this, reloadUsers](const QString& user, const QString& host) {
        if (!MydacSession || !MydacSession->Connected())
            return;
        TformUserManager dialog(MydacSession, this);
        dialog.setEdit(true);
        dialog.setHost(MydacSession->Server());
        dialog.setUser(user);
        dialog.setAccountHost(host);
        dialog.setWindowTitle(dialog.windowTitle() + QLatin1Char('[') + user + QLatin1Char(']'));
        dialog.exec();
        // Also after a cancel: an Ok that failed half-way may have renamed the account.
        reloadUsers();
    };
    Navigator->Openers.OpenUser = editUser;
    SetActionHandler(QStringLiteral("actaddUser"), [this, reloadUsers] {
        if (!MydacSession || !MydacSession->Connected())
            return;
        TformUserManager dialog(MydacSession, this);
        dialog.setHost(MydacSession->Server());
        dialog.exec();
        reloadUsers();
    });
    // "Edit" on an account; every other node keeps the routine editors' command.
    SetActionHandler(QStringLiteral("actEditSource"), [this, editUser] {
        const QModelIndex node = Navigator->Selected();
        if (node.isValid() && Navigator->Model()->Kind(node) == TNavKind::User)
            editUser(node.data(NavRole::Name).toString(), node.data(NavRole::Host).toString());
        else
            EditOrTestSelectedRoutine(true);
    });
    const auto setPassword = [this](bool selected) {
        if (!MydacSession || !MydacSession->Connected())
            return;
        TformSetPassword dialog(MydacSession, this);
        const QModelIndex node = Navigator->Selected();
        if (selected && node.isValid() && Navigator->Model()->Kind(node) == TNavKind::User) {
            dialog.setDUser(node.data(NavRole::Name).toString());
            dialog.setDHost(node.data(NavRole::Host).toString());
        } else if (selected) {
            dialog.setDUser(MydacSession->Username());
        }
        dialog.exec();
    };
    SetActionHandler(QStringLiteral("actSetPasswd"), [setPassword] { setPassword(true); });
    SetActionHandler(QStringLiteral("actChangeCurrentPass"), [setPassword] { setPassword(false); });
}
