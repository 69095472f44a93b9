#pragma once
// The application object: every exception that no other code handled ends here and is shown
// in the error dialog instead of ending the program.
#include <QApplication>

class TessalyApplication : public QApplication {
    Q_OBJECT
public:
    TessalyApplication(int& argc, char** argv);

    /// Delivers the event; an exception escaping its handler is reported, never propagated.
    bool notify(QObject* receiver, QEvent* event) override;
    /// Reports an exception that escaped (the silent abort is already reported and stays silent).
    static void ReportException(std::exception_ptr error);
    /// Messages about damaged or unwritable settings and store files reach the user once each,
    /// in the Error Manager, after the event that found them (those found before the window
    /// exists are shown when the event loop starts).
    static void InstallSettingsNotices();
};
