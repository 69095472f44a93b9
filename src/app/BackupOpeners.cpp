// The main window's backup and transfer tools: the export manager (Tools, or the navigator's
// database), server-side table data export and import, clone object and database transfer.
#include "app/Formppal.h"
#include "app/Navigator.h"
#include "app/NavigatorModel.h"
#include "app/NavigatorNodes.h"
#include "backup/FormCloneObject.h"
#include "backup/FormDbData.h"
#include "backup/FormExportDb.h"
#include "backup/FormTransferDb.h"
#include "driver/MyConnection.h"

#include <QComboBox>

#include <memory>

void Tformppal::SetupBackupOpeners()
{
    // The export manager: for the session's current database, or for the selected database node.
    const auto openExportManager = [this](const QString& db) {
        TfrmExportDb dialog(MydacSession, this);
        dialog.DDb = db;
        dialog.OpenFile = [this](const QString& path) { CheckParam(path); };
        dialog.exec();
    };
    SetActionHandler(QStringLiteral("actExpDb"), [openExportManager] { openExportManager(QString()); });
    SetActionHandler(QStringLiteral("actExportDB"), [this, openExportManager] {
        const QModelIndex node = Navigator->Selected();
        const int image = node.data(NavRole::Image).toInt();
        if (!node.isValid() || (image != NavImage::Database && image != NavImage::CurrentDatabase))
            return;
        const QString db = node.data(NavRole::Name).toString().isEmpty() ? node.data().toString()
                                                                         : node.data(NavRole::Name).toString();
        if (SetCurrentDbIfNone(db))
            openExportManager(db);
    });
    // Server-side table data export and import, for the selected node's database or the current one.
    const auto openTableData = [this](bool import) {
        const QModelIndex node = Navigator->Selected();
        const int image = node.data(NavRole::Image).toInt();
        const bool dbNode = node.isValid() && (image == NavImage::Database || image == NavImage::CurrentDatabase);
        QString db = !node.isValid() ? QString() : dbNode ? node.data().toString() : node.data(NavRole::Database).toString();
        if (db.isEmpty())
            db = MydacSession->Database();
        std::unique_ptr<TformDbDataBase> dialog;
        if (import)
            dialog = std::make_unique<TformdbImport>(MydacSession, this);
        else
            dialog = std::make_unique<TformDbDataExport>(MydacSession, this);
        dialog->SetDdb(db);
        dialog->exec();
    };
    SetActionHandler(QStringLiteral("actImport"), [openTableData] { openTableData(true); });
    SetActionHandler(QStringLiteral("actTableDataExport"), [openTableData] { openTableData(false); });
    // Clone object: the selected table or view (navigator), or a table chosen in the dialog (Tools).
    const auto openClone = [this](bool fromNode) {
        if (!currentdb())
            return;
        TfrmCloneObject dialog(MydacSession, this);
        if (fromNode) {
            const QModelIndex node = Navigator->Selected();
            const int image = node.data(NavRole::Image).toInt();
            if (!node.isValid() || (image != NavImage::Table && image != NavImage::View))
                return;
            dialog.DObj = node.data().toString();
            const QString db = node.data(NavRole::Database).toString();
            if (db.compare(MydacSession->Database(), Qt::CaseInsensitive) != 0)
                dialog.Ddb = db;
        }
        RunObjectDialog(dialog);
        if (dialog.DCloneState())
            ExpandDatabaseNode(dialog.cobodb->currentText());
    };
    SetActionHandler(QStringLiteral("actCloneObj"), [openClone] { openClone(true); });
    SetActionHandler(QStringLiteral("actCloneObject"), [openClone] { openClone(false); });
    SetActionHandler(QStringLiteral("actTransfer"), [this] {
        if (!currentdb())
            return;
        TfrmTransferdatabase dialog(MydacSession, this);
        dialog.exec();
    });
}
