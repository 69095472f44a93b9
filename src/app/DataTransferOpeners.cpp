// The navigator's "Export data manager" and "Import data manager": the data export and import
// dialogs on the selected table (export: table or view).
#include "app/Formppal.h"
#include "app/Navigator.h"
#include "app/NavigatorNodes.h"
#include "data/DataImport.h"
#include "data/DataTransfer.h"
#include "data/FormDataExport.h"
#include "data/FormDataImport.h"
#include "driver/MyConnection.h"

#include <QAction>
#include <QModelIndex>

void Tformppal::SetupDataTransferOpeners()
{
    // The selected table (or view) and its database, or false; a node of another kind
    // disables the action until the user picks another node.
    const auto selected = [this](const QString& action, bool viewToo, QString* db, QString* name) {
        if (!MydacSession || !MydacSession->Connected())
            return false;
        const QModelIndex node = Navigator->Selected();
        if (!node.isValid())
            return false;
        const auto kind = TNavKind(node.data(NavRole::Kind).toInt());
        if (kind != TNavKind::Table && !(viewToo && kind == TNavKind::View)) {
            if (QAction* a = Action(action))
                a->setEnabled(false);
            return false;
        }
        *db = node.data(NavRole::Database).toString();
        *name = node.data(NavRole::Name).toString();
        if (name->isEmpty())
            *name = node.data().toString();
        if (db->isEmpty())
            *db = MydacSession->Database();
        return SetCurrentDbIfNone(*db);
    };
    SetActionHandler(QStringLiteral("actExportData"), [this, selected] {
        QString db, name;
        if (!selected(QStringLiteral("actExportData"), true, &db, &name))
            return;
        TformDataExport dialog(this, *MydacSession,
                               QStringLiteral("SELECT * FROM ") + ImportMapping::QualifiedName(db, name),
                               DataTransfer::DefaultDataFile(name, QStringLiteral("datafile")), name);
        RunObjectDialog(dialog);
    });
    SetActionHandler(QStringLiteral("actImportData"), [this, selected] {
        QString db, name;
        if (!selected(QStringLiteral("actImportData"), false, &db, &name))
            return;
        TformDataImport dialog(this, *MydacSession, db, name,
                               DataTransfer::DefaultDataFile(name, QStringLiteral("datafile")));
        RunObjectDialog(dialog);
    });
}
