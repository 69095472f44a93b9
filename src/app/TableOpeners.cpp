// The navigator's openers of tables and views: one window per object, brought to the front
// when opened again.
#include "app/Formppal.h"
#include "app/Navigator.h"
#include "data/FrameData.h"
#include "designers/FormData.h"
#include "designers/FormTrgMgr.h"
#include "designers/TableWindowSql.h"
#include "driver/MyConnection.h"

#include <QMdiArea>
#include <QMdiSubWindow>

void Tformppal::SetupTableOpeners()
{
    Navigator->Openers.OpenTable = [this](const QString& db, const QString& name) { OpenTableWindow(db, name, false); };
    Navigator->Openers.OpenView = [this](const QString& db, const QString& name) { OpenTableWindow(db, name, true); };
    Navigator->Openers.OpenTrigger = [this](const QString& db, const QString& name) {
        if (!MydacSession || !MydacSession->Connected())
            return;
        auto* dialog = new TformTrgMgr(MydacSession, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setDdb(db);
        dialog->setDTgrName(name);
        dialog->setDEditTgr(true);
        dialog->show();
    };
}

TformData* Tformppal::OpenTableWindow(const QString& database, const QString& name, bool view)
{
    const QString quoted = TTableWindowSql::QualifiedName(database, name);
    for (QMdiSubWindow* sub : mdiArea->subWindowList()) {
        auto* doc = qobject_cast<TformData*>(sub->widget());
        if (doc && doc->DefaultTable() == quoted) {
            if (sub->isMinimized())
                sub->showNormal();
            mdiArea->setActiveSubWindow(sub);
            return doc;
        }
    }
    if (!MydacSession || !MydacSession->Connected())
        return nullptr;
    if (MydacSession->Database().isEmpty()) {
        try {
            MydacSession->SetDatabase(database);
            MarkCurrentDatabaseNode(database);
        } catch (const std::exception&) {
        }
    }
    auto* doc = new TformData(MydacSession, view, database, name);
    doc->FraData->setSshTunnel(FSSH);
    QMdiSubWindow* sub = mdiArea->addSubWindow(doc);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(doc->windowTitle());
    sub->showMaximized();
    doc->Open();
    return doc;
}
