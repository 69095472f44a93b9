// The main window's table utilities: the statement generator ("Generate table SQL", from the
// Tools menu and the navigator's popup) and the master/detail browser.
#include "designers/FormMasterDetail.h"
#include "designers/FormUpdateSQLEdit.h"
#include "app/Formppal.h"
#include "app/Navigator.h"
#include "app/NavigatorNodes.h"
#include "driver/MyConnection.h"
#include "driver/MySQLText.h"
#include "editor/FrameecSQL.h"

#include <QApplication>
#include <QMdiArea>
#include <QModelIndex>
#include <QMdiSubWindow>
#include <QPointer>

// Installs the commands for the statement generator and the master/detail browser. Both generator
// actions share one lambda and differ in whether the selected node must be a table or view that
// fills in the table name. The generated SQL goes into the editor that had the focus when the
// command started, or into a new one.
void Tformppal::SetupTableUtilityOpeners()
{
    const auto openGenerator = [this](bool fromNode) {
        if (!currentdb())
            return;
        // The database: the selected node's own (a database node, or the one an object belongs
        // to), else the current one.
        const QModelIndex node = Navigator->Selected();
        QString db = node.isValid() ? node.data(NavRole::Database).toString() : QString();
        if (db.isEmpty())
            db = MydacSession->Database();
        QString table;
        if (fromNode) {
            // Reading the kind before the validity test is harmless: an invalid index returns an
            // empty value, which converts to 0, and the next line returns.
            const auto kind = TNavKind(node.data(NavRole::Kind).toInt());
            if (!node.isValid() || (kind != TNavKind::Table && kind != TNavKind::View))
                return;
            table = node.data(NavRole::Name).toString();
            // A node without a stored name falls back to its displayed text.
            if (table.isEmpty())
                table = node.data().toString();
        }
        // Noted before the dialog opens, because the dialog takes the focus. QPointer turns null
        // if the widget is destroyed in the meantime, and the cast below then gives null and a new
        // editor is opened.
        QPointer<QWidget> focused = QApplication::focusWidget();
        TUpdateSQLEditForm form;
        if (!table.isEmpty())
            form.setDTable(table);
        form.setDdb(MySQLText::QuoteIdentifier(db));
        // A plugged-in runner takes the place of exec() and must leave the form's result set,
        // since only Accepted lets the SQL through.
        if (RunObjectDialog)
            RunObjectDialog(form);
        else
            form.exec();
        if (form.result() != QDialog::Accepted)
            return;
        const QString sql = form.SQLTextShown();
        if (auto* memo = qobject_cast<TSynMemo*>(focused.data()); memo && !memo->isReadOnly()) {
            memo->ReplaceSel(sql);
            memo->setFocus();
        } else {
            NewSQLEditor(sql);
        }
    };
    SetActionHandler(QStringLiteral("actGenTableSQL"), [openGenerator] { openGenerator(false); });
    SetActionHandler(QStringLiteral("actGentTableSQL"), [openGenerator] { openGenerator(true); });

    SetActionHandler(QStringLiteral("actMasterDetail"), [this] {
        // The browser queries through the main session, so it needs an open connection as well as
        // a current database.
        if (!currentdb() || !MydacSession->Connected())
            return;
        auto* form = new TformMasterDetail(MydacSession);
        QMdiSubWindow* sub = mdiArea->addSubWindow(form);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowTitle(form->windowTitle());
        sub->showMaximized();
    });
}
