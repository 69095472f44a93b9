/*
 * Builds the driver's exceptions and answers, for a caught one, what its text is and whether the
 * user has already seen it. Constructors keep the message both as a QString and as UTF-8 bytes, so
 * what() can hand out a pointer that lives as long as the exception.
 */
#include "driver/DriverErrors.h"

#include "driver/MySQLText.h"

EDatabaseError::EDatabaseError(const QString& message)
    : m_message(message), m_utf8(message.toUtf8())
{
}

// Masking runs before the base class stores the message, so Message() and what() both give the
// masked text.
EMyError::EMyError(int errorCode, const QString& message, const QString& sqlState,
                   int statementIndex)
    : EDatabaseError(MySQLText::MaskPasswords(message)),
      m_code(errorCode),
      m_sqlState(sqlState.isEmpty() ? QStringLiteral("HY000") : sqlState),
      m_statementIndex(statementIndex)
{
}

bool EMyError::IsConnectionLost() const
{
    // 2006 server gone, 2013 lost during query, 2055 lost (extended), 1927 killed by the server.
    return m_code == 2006 || m_code == 2013 || m_code == 2055 || m_code == 1927;
}

// m_utf8 is built from m_message, which works because m_message is declared first.
EAbort::EAbort()
    : m_message(QStringLiteral("Operation aborted")), m_utf8(m_message.toUtf8())
{
}

EAbort::EAbort(const EMyError& replaced)
    : m_message(replaced.Message()),
      m_utf8(m_message.toUtf8()),
      m_code(replaced.ErrorCode()),
      m_statementIndex(replaced.StatementIndex()),
      m_transactionLost(replaced.TransactionLost())
{
}

QString ErrorMessage(const std::exception& e)
{
    if (const auto* db = dynamic_cast<const EDatabaseError*>(&e))
        return db->Message();
    if (const auto* abort = dynamic_cast<const EAbort*>(&e))
        return abort->Message();
    return QString::fromUtf8(e.what());
}

bool ErrorAlreadyShown(const std::exception& e)
{
    if (dynamic_cast<const EAbort*>(&e))
        return true;
    const auto* my = dynamic_cast<const EMyError*>(&e);
    return my && my->ErrorEventFired();
}
