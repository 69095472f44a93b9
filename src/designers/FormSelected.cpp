/*
 * Shows a list of tickable items and, on Ok, works through the ticked ones. AddItem stores the
 * statement and value in the item's own data roles, so btnOkClick needs nothing but the tree: it
 * hands each ticked entry to RunSql or DropUser and folds the results into two flags. Callers fill
 * the list first and read Dactstate and DAnyDone after the dialog closed, since acceptance alone
 * does not mean success.
 */
#include "designers/FormSelected.h"

#include "editor/QueryHelpers.h"
#include "driver/MyConnection.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Both roles lie above Qt::UserRole, clear of the roles Qt itself uses for the text and the check
// state.
constexpr int StatementRole = Qt::UserRole + 1;
constexpr int ValueRole = Qt::UserRole + 2;
} // namespace

TforSelected::TforSelected(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("forSelected"));
    resize(360, 420);

    fraListView = new QWidget(this);
    fraListView->setObjectName(QStringLiteral("fraListView"));
    liviData = new QTreeWidget(fraListView);
    liviData->setObjectName(QStringLiteral("liviData"));
    liviData->setRootIsDecorated(false);
    liviData->setColumnCount(1);
    auto* listLayout = new QVBoxLayout(fraListView);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(liviData);

    chkAll = new QCheckBox(QStringLiteral("Check all"), this);
    chkAll->setObjectName(QStringLiteral("chkAll"));
    btnOk = new QPushButton(QStringLiteral("&Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkAll);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraListView, 1);
    layout->addLayout(buttons);

    RunSql = [](const QString& sql) { return RunStatement(sql); };
    // Without a session the drop counts as failed and DeleteUserRows is not reached. The user name
    // is passed on already quoted.
    DropUser = [](const QString& user) {
        TMyConnection* session = QueryHelperSession();
        return session && DeleteUserRows(session->QuoteString(user));
    };

    connect(chkAll, &QCheckBox::toggled, this, [this](bool on) {
        for (int i = 0; i < liviData->topLevelItemCount(); ++i)
            liviData->topLevelItem(i)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

QTreeWidgetItem* TforSelected::AddItem(const QString& caption, const QString& statement, const QString& value)
{
    auto* item = new QTreeWidgetItem(liviData, QStringList{caption});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    item->setData(0, StatementRole, statement);
    item->setData(0, ValueRole, value);
    return item;
}

bool TforSelected::CheckItem(const QString& caption)
{
    const QString wanted = caption.toUpper();
    for (int i = 0; i < liviData->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = liviData->topLevelItem(i);
        if (item->text(0).toUpper() == wanted) {
            item->setCheckState(0, Qt::Checked);
            liviData->setCurrentItem(item);
            return true;
        }
    }
    return false;
}

void TforSelected::btnOkClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Three checked items of which the second fails give all = false and any = true, so
    // Dactstate() is false and DAnyDone() true. With nothing checked, all is still true and only
    // ran keeps Dactstate() false.
    bool all = true, any = false, ran = false;
    try {
        for (int i = 0; i < liviData->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = liviData->topLevelItem(i);
            if (item->checkState(0) != Qt::Checked)
                continue;
            const QString statement = item->data(0, StatementRole).toString();
            // The result is computed before it is folded into all, so an earlier failure does not
            // short-circuit this call.
            const bool ok = statement.isEmpty() ? DropUser(item->data(0, ValueRole).toString()) : RunSql(statement);
            ran = true;
            all = all && ok;
            any = any || ok;
            // The window keeps painting between statements.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    } catch (...) {
        // An exception, unlike a false result, ends the loop and the remaining items are not run.
        // Swallowing it here lets the wait cursor be restored below; any keeps the earlier
        // successes.
        all = false;
    }
    Factstate = ran && all;
    FAnyDone = any;
    QApplication::restoreOverrideCursor();
    accept();
}
