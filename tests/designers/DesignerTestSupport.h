#pragma once
// Helpers shared by the designers' server suites: what the server holds of a table, the rows of
// a catalogue query, and a table window opened with its questions and messages collected.
#include <QString>
#include <QStringList>
#include <memory>

class TMyConnection;
class TformData;

namespace designertest {

/// SHOW CREATE TABLE of `table` in the session's database.
QString showCreate(TMyConnection* session, const QString& table);
/// The rows of `sql`, fields joined by "|", NULL shown as "<null>".
QStringList rows(TMyConnection* session, const QString& sql);
/// The table (or view) window of `database`.`name`, its rows read: questions go to `questions`
/// and are answered `*answer`, messages go to `errors`.
std::unique_ptr<TformData> openWindow(TMyConnection* session, const QString& database, const QString& name, bool view,
                                      QStringList* questions, const bool* answer, QStringList* errors);

} // namespace designertest
