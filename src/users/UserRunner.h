#pragma once
// Runs the statements of the account dialogs on the session, one by one, stopping at the first
// failure.
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

class TMyConnection;

namespace UserRunner {
/// Runs `statements` in order; true when every one ran. The first failure stops the rest and
/// goes to `showError` with FailureText (the session's own error handler is paused meanwhile). `ran` (when
/// given) receives how many statements ran before the failure.
bool Run(TMyConnection* session, const QStringList& statements, const std::function<void(const QString&)>& showError,
         int* ran = nullptr);
/// The message of a statement that failed: the statement (passwords masked), the server's
/// code and reason, and, when `ranBefore` statements ran before it, that they stay in effect.
QString FailureText(const QString& statement, const std::exception& e, int ranBefore);
} // namespace UserRunner
