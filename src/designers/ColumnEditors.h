#pragma once
// Widget helpers shared by the two column editors of the table designer.
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QWidget;
class TMyConnection;

namespace ColumnEditors {
/// Gives a widget its object name and answers it.
template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}
/// The column name box `edName` (names up to the server's 64 characters: a shorter limit
/// would cut a loaded name).
QLineEdit* NameEdit(QWidget* owner);
/// The type list `coboDataType`, nothing picked.
QComboBox* TypeList(QWidget* owner);
/// One row per editor: its caption in column 0, the editor in column 1.
void AddRows(QGridLayout* grid, QWidget* owner, const QList<QPair<QString, QWidget*>>& rows);
/// Enables an editor; a disabled edit box is also emptied and a disabled check box unchecked.
void SetRuleEnabled(QWidget* editor, bool on);
/// Runs a designer statement; a rejection goes to showError once and answers false.
bool Run(TMyConnection* session, const QString& sql, const std::function<void(const QString&)>& showError);
}
