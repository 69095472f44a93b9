/*
 * Registers a modal input box over the active window as the asker for template prompts.
 */
#include "app/AmpPromptDialog.h"

#include "session/TextHelpers.h"

#include <QApplication>
#include <QInputDialog>

void AmpPromptDialog::Install()
{
    SetDefaultAmpPromptAsker([](const QString& name) {
        bool ok = false;
        const QString value = QInputDialog::getText(QApplication::activeWindow(), QStringLiteral("Parameters ..."),
                                                    QStringLiteral("Value for ") + name, QLineEdit::Normal,
                                                    QString(), &ok);
        // Cancel and OK on an empty box look the same to the caller.
        return ok ? value : QString();
    });
}
