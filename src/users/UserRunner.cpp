/*
 * Sends account statements to the session in order and turns a failure into one message that hides
 * passwords; the session's own error handler is set aside while the statements run.
 */
#include "users/UserRunner.h"

#include "driver/DriverErrors.h"
#include "driver/MyConnection.h"
#include "driver/MySQLText.h"

#include <utility>

namespace UserRunner {

QString FailureText(const QString& statement, const std::exception& e, int ranBefore)
{
    // The server's reason may quote part of the statement, so it is masked against that statement
    // too.
    QString reason = MySQLText::MaskPasswordsInMessage(ErrorMessage(e), statement);
    if (const auto* my = dynamic_cast<const EMyError*>(&e); my && my->ErrorCode() != 0)
        reason = QString::number(my->ErrorCode()) + QLatin1Char(' ') + reason;
    QString text = QStringLiteral("This statement failed:\n") + MySQLText::MaskPasswords(statement)
                   + QStringLiteral("\n\nThe server's reason: ") + reason;
    if (ranBefore > 0)
        text += QStringLiteral("\n\nThe statements before it ran and stay in effect.");
    return text;
}

bool Run(TMyConnection* session, const QStringList& statements, const std::function<void(const QString&)>& showError,
         int* ran)
{
    int done = 0;
    // Set before the connection check, so the early return also leaves a defined count.
    if (ran)
        *ran = 0;
    if (!session || !session->Connected()) {
        showError(QStringLiteral("Not connected."));
        return false;
    }
    // A failure is reported here with its statement, not by the session's general handler
    // (whose bare code and message read like a failed login for "Access denied").
    struct HandlerPause {
        TMyConnection* session;
        TMyErrorEvent saved;
        // Runs on any way out after this point, also when showError throws.
        ~HandlerPause() { session->OnError = std::move(saved); }
    } pause{session, std::exchange(session->OnError, TMyErrorEvent())};
    for (const QString& s : statements) {
        try {
            session->ExecSQL(s);
        } catch (const std::exception& e) {
            // An error already shown is not repeated, but it still stops the run.
            if (!ErrorAlreadyShown(e))
                showError(FailureText(s, e, done));
            return false;
        }
        ++done;
        if (ran)
            *ran = done;
    }
    return true;
}

} // namespace UserRunner
