#pragma once
// Pieces the object dialogs share: their button row and the read-only statement page.
#include <QString>
#include <initializer_list>

class QHBoxLayout;
class QPushButton;
class QWidget;
class TframeecSQL;

namespace ObjectDialogForms {
/// A push button with its object name.
QPushButton* Button(QWidget* parent, const QString& name, const QString& caption);
/// The buttons right-aligned; the first is the default.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons);
/// A read-only SQL frame (the "Source" pages) named "fraSQL".
TframeecSQL* SourceFrame(QWidget* parent);
/// Shows a statement in a read-only SQL frame.
void ShowSource(TframeecSQL* frame, const QString& sql);
/// A string literal as the helpers' session quotes it (its SQL mode), else without a session.
QString SessionQuote(const QString& value);
} // namespace ObjectDialogForms
