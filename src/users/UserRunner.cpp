#include "users/UserRunner.h"

#include "driver/DriverErrors.h"
#include "driver/MyConnection.h"

namespace UserRunner {

bool AlreadyShown(const std::exception& e)
{
    if (dynamic_cast<const EAbort*>(&e))
        return true;
    const auto* my = dynamic_cast<const EMyError*>(&e);
    return my && my->ErrorEventFired();
}

QString Message(const std::exception& e)
{
    if (const auto* db = dynamic_cast<const EDatabaseError*>(&e))
        return db->Message();
    if (const auto* abort = dynamic_cast<const EAbort*>(&e))
        return abort->Message();
    return QString::fromUtf8(e.what());
}

bool Run(TMyConnection* session, const QStringList& statements, const std::function<void(const QString&)>& showError,
         int* ran)
{
    int done = 0;
    if (ran)
        *ran = 0;
    if (!session || !session->Connected()) {
        showError(QStringLiteral("Not connected."));
        return false;
    }
    try {
        for (const QString& s : statements) {
            session->ExecSQL(s);
            ++done;
            if (ran)
                *ran = done;
        }
    } catch (const std::exception& e) {
        if (!AlreadyShown(e))
            showError(Message(e));
        return false;
    }
    return true;
}

} // namespace UserRunner
