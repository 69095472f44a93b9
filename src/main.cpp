// Program entry: hand a file over to a running copy, or start the main window.
#include "app/AmpPromptDialog.h"
#include "app/Application.h"
#include "app/ExceptionDialog.h"
#include "app/Formppal.h"
#include "platform/SingleInstance.h"
#include "session/ProfileCommandLine.h"

#include <QMessageBox>
#include <QTimer>

int main(int argc, char* argv[])
{
    // Scripted set-up of a connection profile (the password comes on standard input).
    if (argc > 1 && ProfileCommandLine::Handles(argv[1]))
        return ProfileCommandLine::Run(argc, argv);
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    // With a file argument, a running copy that answers takes the file and this copy ends.
    if (!path.isEmpty() && SingleInstance::handOff(path))
        return 0;

    TessalyApplication app(argc, argv);
    TExceptionDialog::InstallAsErrorPresenter();
    TessalyApplication::InstallSettingsNotices();
    AmpPromptDialog::Install();

    // The formatter's word lists come first; when they cannot be read it says so once and the
    // program starts all the same.
    Tformppal::LoadFormatterWordListsAtStart([](const QString& caption, const QString& text) {
        QMessageBox::critical(nullptr, caption, text);
    });

    // Another running copy listening is fine; being unable to listen at all ends the start.
    SingleInstance instance;
    if (!instance.listen() && !instance.errorString().isEmpty()) {
        QMessageBox::critical(nullptr, QStringLiteral("Tessaly for MySQL"),
                              QStringLiteral("Initialization failed"));
        return 1;
    }

    Tformppal window;
    QObject::connect(&instance, &SingleInstance::fileReceived, &window, &Tformppal::OpenHandedOverFile);
    window.show();
    QTimer::singleShot(0, &window, [&window, path] {
        if (!path.isEmpty())
            window.CheckParam(path);
    });
    return app.exec();
}
