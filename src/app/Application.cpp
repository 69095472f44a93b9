#include "app/Application.h"

#include "app/Formppal.h"
#include "driver/DriverErrors.h"
#include "platform/SettingsFileRescue.h"
#include "session/ErrorReport.h"

TessalyApplication::TessalyApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // The name only: a display name set here would be appended to every window's title on X11,
    // the main window's (which starts with it) too.
    setApplicationName(QStringLiteral("Tessaly for MySQL"));
    setOrganizationName(QStringLiteral("OrvigenLabs"));
}

bool TessalyApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportException(std::current_exception());
    }
    return false;
}

void TessalyApplication::InstallSettingsNotices()
{
    SettingsFileRescue::SetListener([](const QString& message) {
        QMetaObject::invokeMethod(
            qApp, [message] { ShowErrorReport(message); }, Qt::QueuedConnection);
    });
}

void TessalyApplication::ReportException(std::exception_ptr error)
{
    QString message;
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        return; // the failure was shown where it happened
    } catch (const EMyError& e) {
        if (e.ErrorEventFired())
            return; // the session's error handler has shown it
        message = e.Message();
    } catch (const EDatabaseError& e) {
        message = e.Message();
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Unknown error");
    }
    if (formppal)
        formppal->ApplicationEventsException(message);
    else
        ShowErrorReport(Tformppal::ExceptionReportText(message));
}
