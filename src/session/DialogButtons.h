#pragma once
// The button row of the small dialogs: named push buttons, right-aligned, the first the default.
#include <QString>
#include <initializer_list>

class QHBoxLayout;
class QPushButton;
class QWidget;

namespace DialogButtons {
/// A push button with its object name.
QPushButton* Button(QWidget* parent, const QString& name, const QString& caption);
/// The buttons right-aligned in that order; the first is the default.
QHBoxLayout* Row(std::initializer_list<QPushButton*> buttons);
} // namespace DialogButtons
