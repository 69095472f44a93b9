// The main window's SQL templates command: the templates dialog, then the chosen template's text
// into the active SQL editor (its "&name" prompts asked first) or into a new one.
#include "app/Formppal.h"
#include "editor/FormNewDialog.h"
#include "editor/FormSQLEditor.h"
#include "editor/FrameecSQL.h"
#include "editor/Templates.h"
#include "session/ErrorReport.h"
#include "session/TextHelpers.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>

void Tformppal::SetupTemplateOpeners()
{
    SetActionHandler(QStringLiteral("actTemplates"), [this] {
        TNewDialog dialog(this);
        if (dialog.exec() != QDialog::Accepted || dialog.SelectedFile().isEmpty())
            return;
        const QString path = dialog.SelectedFile();
        QString text, error;
        if (!TTemplateStore::ReadTemplate(path, text, &error)) {
            // The editor's selection stays as it is.
            ShowErrorReport(error);
            return;
        }
        if (dialog.InsertInCurrentEditor()) {
            QMdiSubWindow* sub = mdiArea->activeSubWindow();
            auto* doc = sub ? qobject_cast<TformSQLEditor*>(sub->widget()) : nullptr;
            if (doc && !doc->fraecSQL->SynecSQL->isReadOnly()) {
                doc->fraecSQL->SynecSQL->ReplaceSel(PromptAmpParams(text));
                doc->fraecSQL->SynecSQL->setFocus();
            } else {
                NewSQLEditor(PromptAmpParams(text));
            }
            return;
        }
        if (QFileInfo(path).suffix().compare(QStringLiteral("sql"), Qt::CaseInsensitive) != 0) {
            ShowErrorReport(tr("Only templates with the extension \".sql\" open in a new editor: %1").arg(path));
            return;
        }
        NewSQLEditor(text);
    });
}
