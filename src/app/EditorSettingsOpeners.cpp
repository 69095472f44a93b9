// The Options menu's editor settings: "Editor options", "Key mapping", "Customize
// highlighting" and "Auto replace keywords". Each dialog edits the shared editor settings;
// OK applies them to every open editor and writes the settings file.
#include "editor/FormEditorEX.h"
#include "app/Formppal.h"
#include "editor/FormAutoReplace.h"
#include "editor/FormEditorOptions.h"
#include "editor/FormKeyMapping.h"
#include "editor/FormSyntHighlight.h"
#include "editor/FrameecSQL.h"
#include "editor/SyntAutoReplace.h"

#include <QApplication>

void Tformppal::UpdateAllEditors()
{
    for (QWidget* w : QApplication::allWidgets()) {
        if (auto* frame = qobject_cast<TframeecSQL*>(w))
            frame->ApplyProps(PropsManager);
        else if (auto* code = qobject_cast<TformEditorEX*>(w))
            code->ApplyProps(PropsManager);
    }
}

void Tformppal::SetupEditorSettingsOpeners()
{
    const auto run = [this](QDialog& dialog) {
        if (RunToolDialog)
            RunToolDialog(dialog);
        else
            dialog.exec();
        if (dialog.result() != QDialog::Accepted)
            return;
        UpdateAllEditors();
        SaveEditorSettings();
    };
    SetActionHandler(QStringLiteral("ecCustomizeEditorOptionsAction1"), [this, run] {
        TformEditorOptions dialog(PropsManager, this);
        run(dialog);
    });
    SetActionHandler(QStringLiteral("ecCustomizeKeyMappingAction1"), [this, run] {
        TformKeyMapping dialog(PropsManager, this);
        run(dialog);
    });
    SetActionHandler(QStringLiteral("ecCustomizeSyntaxHighlightingAction1"), [this, run] {
        TformSyntHighlight dialog(PropsManager, this);
        run(dialog);
    });
    SetActionHandler(QStringLiteral("ecCustomizeAutoReplace1"), [this, run] {
        TformAutoReplace dialog(TSyntAutoReplace::Shared(), PropsManager, this);
        run(dialog);
    });
}
