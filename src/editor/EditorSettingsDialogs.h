#pragma once
// What the editor settings dialogs (editor options, key mapping, auto replace, highlighting)
// share: the two-column list they edit and their OK and Cancel row that saves on OK.
#include <QString>
#include <functional>

class QDialog;
class QDialogButtonBox;
class QTableWidget;
class QWidget;

namespace EditorSettingsDialogs {
/// A two-column list named `name` with these column captions, without row numbers.
QTableWidget* List(QWidget* parent, const QString& name, const QString& first, const QString& second);
/// OK and Cancel: OK runs `save`, then closes the dialog with OK; Cancel closes it.
QDialogButtonBox* OkCancel(QDialog* dialog, std::function<void()> save);
} // namespace EditorSettingsDialogs
