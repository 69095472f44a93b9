#include "designers/ObjectDialogForms.h"

#include "designers/ObjectDialogSql.h"
#include "driver/MyConnection.h"
#include "editor/FrameecSQL.h"
#include "editor/QueryHelpers.h"


namespace ObjectDialogForms {

TframeecSQL* SourceFrame(QWidget* parent)
{
    auto* frame = new TframeecSQL(parent);
    frame->setObjectName(QStringLiteral("fraSQL"));
    frame->SynecSQL->setReadOnly(true);
    frame->SynecSQL->setWrapMode(QsciScintilla::WrapWord);
    frame->InitEditorCharset();
    return frame;
}

void ShowSource(TframeecSQL* frame, const QString& sql)
{
    frame->SynecSQL->setReadOnly(false);
    frame->SynecSQL->SetText(sql, false);
    frame->SynecSQL->setReadOnly(true);
}

QString SessionQuote(const QString& value)
{
    TMyConnection* session = QueryHelperSession();
    return session && session->Connected() ? session->QuoteString(value) : TObjectDialogSql::DefaultQuote(value);
}

} // namespace ObjectDialogForms
