/*
 * Builds the widgets that the object dialogs have in common and quotes values for their
 * statements. An editor made by SourceFrame stays read-only to the user, and ShowSource lifts that
 * just while it replaces the text.
 */
#include "designers/ObjectDialogForms.h"

#include "designers/ObjectDialogSql.h"
#include "editor/QueryHelpers.h"
#include "driver/MyConnection.h"
#include "editor/FrameecSQL.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace ObjectDialogForms {

QPushButton* Button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons)
{
    // Created without a parent: the caller owns the row until it adds it to a layout.
    auto* row = new QHBoxLayout;
    row->addStretch();
    bool first = true;
    for (QPushButton* b : buttons) {
        b->setDefault(first);
        first = false;
        row->addWidget(b);
    }
    return row;
}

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
    // Looked up on each call, so the quoting follows the session of the moment; a closed session
    // is treated like none.
    TMyConnection* session = QueryHelperSession();
    return session && session->Connected() ? session->QuoteString(value) : TObjectDialogSql::DefaultQuote(value);
}

} // namespace ObjectDialogForms
