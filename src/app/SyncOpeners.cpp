// The main window's synchronization wizards: "Database structure synchronization" and
// "Database data synchronization", each modal on the main session.
#include "app/Formppal.h"
#include "sync/wizards/FormSchemaCompare.h"
#include "sync/wizards/FormSynchronization.h"

void Tformppal::SetupSyncOpeners()
{
    SetActionHandler(QStringLiteral("actdbstructureSyn"), [this] { actdbstructureSynExecute(); });
    SetActionHandler(QStringLiteral("actdbdatasyn"), [this] { actdbdatasynExecute(); });
}

// --- data synchronization wizard --------------------------------------------------------------

void Tformppal::actdbdatasynExecute()
{
    TformSynchronization wizard(this);
    wizard.SetDSession(MydacSession);
    wizard.SetDSessionConnector(Connector());
    wizard.exec();
}

// --- structure synchronization -------------------------------------------------------------------

void Tformppal::actdbstructureSynExecute()
{
    TformSchemaCompare wizard(this);
    wizard.SetDSession(MydacSession);
    wizard.SetSessionConnector(Connector());
    wizard.exec();
}
