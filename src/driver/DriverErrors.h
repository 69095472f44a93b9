#pragma once
// Exceptions raised by the database driver. Every driver failure is one of these three classes;
// all derive from std::exception, whose what() holds the message in UTF-8.
#include <QByteArray>
#include <QString>
#include <exception>

/// A database-layer failure that is not a server or client-library error (for example
/// "Connection is not defined", "Field 'x' not found", a parameter without a value).
class EDatabaseError : public std::exception {
public:
    explicit EDatabaseError(const QString& message);
    /// The message as shown to the user.
    QString Message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

/// An error reported by the server or by the client library (Connector/C): its numeric code
/// (for example 1064, 2003, 2013), the SQLSTATE and the message. Passwords that appear in the
/// message (a syntax error quoting `IDENTIFIED BY '...'`) are already masked as '***'.
class EMyError : public EDatabaseError {
public:
    EMyError(int errorCode, const QString& message, const QString& sqlState = QString(),
             int statementIndex = -1);
    /// The server's or client library's error number.
    int ErrorCode() const { return m_code; }
    /// The five-character SQLSTATE ("HY000" when the library gives none).
    QString SqlState() const { return m_sqlState; }
    /// For a multi-statement batch: the 0-based index of the statement that failed; -1 otherwise.
    int StatementIndex() const { return m_statementIndex; }
    /// True for the client library's "connection lost" family (2006, 2013, 2055) and the
    /// server's "connection was killed" (1927).
    bool IsConnectionLost() const;
    /// True when the connection's OnError handler has already been given this error (and,
    /// in this program, shown it): callers must not show it a second time.
    bool ErrorEventFired() const { return m_eventFired; }
    void SetErrorEventFired(bool fired = true) { m_eventFired = fired; }
    /// True when the connection was lost while a transaction was open: the server rolled it
    /// back, and statements of that transaction that follow must not run (they would commit
    /// alone on the new connection).
    bool TransactionLost() const { return m_transactionLost; }
    void SetTransactionLost(bool lost = true) { m_transactionLost = lost; }

private:
    int m_code;
    QString m_sqlState;
    int m_statementIndex;
    bool m_eventFired = false;
    bool m_transactionLost = false;
};

/// The silent abort: an operation stopped because the connection's OnError handler answered
/// Fail = false, i.e. the handler has already shown the error. Callers must not show it again.
/// It also serves as the plain "operation cancelled" exception (for example a cancelled macro
/// prompt); then ErrorCode() is 0. It deliberately does not derive from EDatabaseError.
class EAbort : public std::exception {
public:
    /// A plain abort with the message "Operation aborted".
    EAbort();
    /// The abort that replaces the given driver error (code and message kept for logs).
    explicit EAbort(const EMyError& replaced);
    QString Message() const { return m_message; }
    /// The code of the error this abort replaces; 0 for a plain abort.
    int ErrorCode() const { return m_code; }
    /// For a batch: index of the failing statement, -1 otherwise.
    int StatementIndex() const { return m_statementIndex; }
    /// As EMyError::TransactionLost of the error this abort replaces.
    bool TransactionLost() const { return m_transactionLost; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
    int m_code = 0;
    int m_statementIndex = -1;
    bool m_transactionLost = false;
};

/// The text of a failure: a driver error's or an abort's message, else what() read as UTF-8.
QString ErrorMessage(const std::exception& e);
/// True for a failure the session's error handler has shown already (the silent abort, or an
/// error the handler was given and passed on): callers show it no second time.
bool ErrorAlreadyShown(const std::exception& e);
