#pragma once
// Pieces the object dialogs share: the read-only statement page and the quoting of its values
// (their button row is DialogButtons).
#include <QString>

class QWidget;
class TframeecSQL;

namespace ObjectDialogForms {
/// A read-only SQL frame (the "Source" pages) named "fraSQL".
TframeecSQL* SourceFrame(QWidget* parent);
/// Shows a statement in a read-only SQL frame.
void ShowSource(TframeecSQL* frame, const QString& sql);
/// A string literal as the helpers' session quotes it (its SQL mode), else without a session.
QString SessionQuote(const QString& value);
} // namespace ObjectDialogForms
