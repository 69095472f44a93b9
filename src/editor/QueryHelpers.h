#pragma once
// Free functions through which windows and dialogs talk to the main session without owning a
// query: open queries, read one value, run statements and scripts, ask macro values, and a few
// catalogue look-ups.
//
// Every helper works on the helper session: the one set with SetQueryHelperSession, else the
// main window's MydacSession (reached through QueryHelperHost, filled in by the application). Failures follow one of three styles, per helper: silent (the
// OpenQuery family), shown with ShowErrorReport (the parameter variants, QueryFieldValue,
// RunStatement and ExecScript), or passed on to the caller (dump and list helpers).
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;
class TMacros;
class TMyConnection;
class TMyQuery;

/// What the helpers need of the main window, filled in by the application when it starts.
struct TQueryHelperHost {
    /// The main session (null: none).
    std::function<TMyConnection*()> Session;
    /// True while the main window's output pane is open (failures are then shown).
    std::function<bool()> OutputPaneOpen;
    /// The owner of the macro prompt.
    std::function<QWidget*()> DialogOwner;
};
TQueryHelperHost& QueryHelperHost();

/// Sets the session the helpers use (nullptr: the host's, the main window's MydacSession).
void SetQueryHelperSession(TMyConnection* session);
/// The session the helpers use now (may be nullptr).
TMyConnection* QueryHelperSession();
/// Sets the test deciding whether RunStatement and ExecScript show their failures; by default
/// they do while the main window's output pane is open (see TQueryHelperHost).
void SetStatementErrorsShown(std::function<bool()> test);
/// Asks the value of one macro; sets `abort` when the user cancels.
using TMacroPrompter = std::function<QString(const QString& name, bool& abort)>;
/// Installs the macro prompt and returns the previous one; without one, the Parameter Manager
/// dialog asks (tests install their own).
TMacroPrompter SetMacroPrompter(TMacroPrompter prompter);

/// A new query with that text, opened; any failure is swallowed and the query comes back closed.
std::unique_ptr<TMyQuery> OpenQuery(const QString& sql);
/// As OpenQuery, with long text columns read as memo fields.
std::unique_ptr<TMyQuery> OpenQueryNoLongStrings(const QString& sql);
/// As OpenQuery, with TINYINT(1) columns read as Boolean fields when `enableBoolean` is set.
std::unique_ptr<TMyQuery> OpenQueryEnableBoolean(const QString& sql, bool enableBoolean);
/// As OpenQuery on the text followed directly by the suffix.
std::unique_ptr<TMyQuery> OpenQueryConcat(const QString& sql, const QString& suffix);
/// A new query with one named string parameter (set when the value is not empty), opened; a
/// failure is shown with ShowErrorReport and the query comes back closed.
std::unique_ptr<TMyQuery> OpenQueryWithParam(const QString& sql, const QString& name, const QString& value);
/// As OpenQueryWithParam with two parameters, both set only when the first value is not
/// empty; prepared, then opened.
std::unique_ptr<TMyQuery> OpenQueryWithParams(const QString& sql, const QString& name1, const QString& name2,
                                              const QString& value1, const QString& value2);
/// The text of the field at `fieldIndex` in the first row (empty when there is none); a
/// failure is shown with ShowErrorReport and gives an empty text.
QString QueryFieldValue(const QString& sql, const QString& name1, const QString& name2, const QString& value1,
                        const QString& value2, int fieldIndex);
/// Runs one statement; true when it executed. Never raises: a failure is shown (see
/// SetStatementErrorsShown) and gives false.
bool RunStatement(const QString& sql);
/// Runs a script with the script runner; true when it ran to its end without a failing
/// statement. Never raises; failures as RunStatement.
bool ExecScript(const QString& script);
/// Asks a value for every macro in order and stores it; a cancel sets `abort` and raises the
/// silent abort EAbort (later macros are not asked).
void PromptMacros(TMacros& macros, bool& abort);
/// Asks the value of one macro.
void PromptMacroValue(const QString& name, bool& abort, QString& value);
/// One line per parameter of a routine of the current database: name, a blank, its type name;
/// empty when the routine cannot be read.
QStringList GetStoredProcParams(const QString& routineName);
/// The named field of every row, in row order; errors pass on.
QStringList QueryFieldToList(const QString& sql, const QString& fieldName);
/// Appends field A of every row to list A and field B to list B; errors pass on.
void QueryFieldsToLists(const QString& sql, const QString& fieldA, const QString& fieldB, QStringList& listA,
                        QStringList& listB);
/// Drops every account of a user (given as an SQL string literal) with DROP USER; true only when
/// at least one account existed and every drop succeeded. Failures are shown as RunStatement does.
bool DeleteUserRows(const QString& userLiteral);
/// The host of the user's first account, empty when none.
QString GetUserHost(const QString& userName);
/// Append the current database's tables (kind "Table"), procedures ("PROCEDURE"), functions
/// ("FUNCTION") or triggers ("TRIGGER") to the object-name cache; nothing without a database.
void LoadTableNamesToCache(QStringList& objectNames, QStringList& objectKinds);
void LoadProcedureNamesToCache(QStringList& objectNames, QStringList& objectKinds);
void LoadFunctionNamesToCache(QStringList& objectNames, QStringList& objectKinds);
void LoadTriggerNamesToCache(QStringList& objectNames, QStringList& objectKinds);
/// A server variable's value (name in any letter case), empty when absent; errors pass on.
QString GetServerVariable(const QString& name);
/// The first column of the first key of a table given as SQL text (`db`.`t`), empty when none.
QString GetKeyColumn(const QString& tableReference);
/// True when a table or view of exactly that name exists in the database (empty: the current one).
bool TableExists(const QString& database, const QString& name);
