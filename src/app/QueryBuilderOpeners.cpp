// The main window's query builder: Tools > "Query builder" (and its toolbar button) and the SQL
// editor's "Send to query builder".
#include "app/Formppal.h"
#include "driver/MyConnection.h"
#include "editor/FormAQB.h"
#include "editor/SQLEditorHost.h"
#include "platform/SettingsKeys.h"

#include <QMdiArea>
#include <QMdiSubWindow>

void Tformppal::SetupQueryBuilderOpeners()
{
    const auto open = [this](const QString& sql, bool fromEditor) {
        // Both openers share this check, so a request without a current database or a live
        // connection is silently ignored.
        if (!currentdb() || !MydacSession->Connected())
            return;
        auto* form = new Tfrmaq(nullptr, MydacSession, QStringLiteral("MySQL"), QueryBuilderKey,
                                FSSH ? QStringLiteral("SSH") : QString(), MySQLVersion, FontCharsetId);
        QMdiSubWindow* sub = mdiArea->addSubWindow(form);
        // The form has no parent until addSubWindow hands it to the subwindow, so closing the
        // subwindow deletes both.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowTitle(form->windowTitle());
        // The title set above is only a first copy; this connection carries later changes over to
        // the subwindow.
        QObject::connect(form, &QWidget::windowTitleChanged, sub, &QWidget::setWindowTitle);
        if (fromEditor)
            form->setDSQL(sql);
        sub->showMaximized();
    };
    SetActionHandler(QStringLiteral("actQueryBuilder"), [open] { open(QString(), false); });
    // Stores the opener by value in the host, so it outlives this function.
    SQLEditorHost().SendToQueryBuilder = [open](const QString& sql) { open(sql, true); };
}
