// The main window's server tools: the session monitor (one at a time), the parameter monitor,
// the table status of a database, the database sizes and the table maintenance dialog.
#include "app/Formppal.h"
#include "platform/IconTable.h"
#include "app/Navigator.h"
#include "app/NavigatorModel.h"
#include "driver/MyConnection.h"
#include "monitors/FormDataBaseSizes.h"
#include "monitors/FormOptimizingTables.h"
#include "monitors/FormParametersMonitor.h"
#include "monitors/FormSessions.h"
#include "monitors/FormTableStatus.h"

#include <QMdiArea>
#include <QMdiSubWindow>

void Tformppal::SetupMonitorOpeners()
{
    // The database of the navigator's selection (a database, a folder or an object of it),
    // else the session's current one.
    const auto selectedDatabase = [this] {
        const QModelIndex node = Navigator->Selected();
        const QString db = node.isValid() ? node.data(NavRole::Database).toString() : QString();
        return db.isEmpty() ? MydacSession->Database() : db;
    };
    const auto showChild = [this](QWidget* window) {
        QMdiSubWindow* sub = mdiArea->addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowTitle(window->windowTitle());
        sub->showMaximized();
        return sub;
    };
    const auto connected = [this] { return MydacSession && MydacSession->Connected(); };

    SetActionHandler(QStringLiteral("actSession"), [this, showChild, connected] {
        const auto isMonitor = [](QWidget* w) { return qobject_cast<TfrmSessions*>(w) != nullptr; };
        if (BringDocumentToFront(isMonitor) || !connected())
            return;
        auto* monitor = new TfrmSessions(MydacSession);
        showChild(monitor);
    });
    SetActionHandler(QStringLiteral("actStatus"), [this, showChild, connected] {
        if (connected())
            showChild(new TformParametersMonitor(MydacSession));
    });
    SetActionHandler(QStringLiteral("actDbStataus"), [this, showChild, connected] {
        if (connected())
            showChild(new TformDataBaseSizes(MydacSession));
    });
    SetActionHandler(QStringLiteral("actTableStatus"), [this, showChild, selectedDatabase] {
        if (!currentdb())
            return;
        auto* window = new TformTableStatus(MydacSession);
        window->setDDbname(selectedDatabase());
        showChild(window);
    });
    SetActionHandler(QStringLiteral("actOptimizingTable"), [this, connected, selectedDatabase] {
        if (!connected())
            return;
        TfrmOptimizingTables dialog(MydacSession, this);
        dialog.TableIcon = TIconTable::Icon(24);
        dialog.setDdb(selectedDatabase());
        dialog.exec();
    });
}
