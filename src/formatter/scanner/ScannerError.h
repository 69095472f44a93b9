#pragma once
// The scanner's failure.

#include <QString>
#include <stdexcept>

/// A scanner failure. The message starts with "OLexLib: " followed by the reason.
class EScannerError : public std::runtime_error {
public:
    explicit EScannerError(const QString& message)
        : std::runtime_error(message.toStdString()), fMessage(message) {}
    /// The message as text.
    QString message() const { return fMessage; }

private:
    QString fMessage;
};
