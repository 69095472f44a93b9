#pragma once
// The run time under the generated parser, and its failure.

#include <QString>
#include <stdexcept>

/// A parser failure; its message is the text given to yyerror.
class EParserError : public std::runtime_error {
public:
    explicit EParserError(const QString& message)
        : std::runtime_error(message.toStdString()), fMessage(message) {}
    /// The message as text.
    QString message() const { return fMessage; }

private:
    QString fMessage;
};

/// Base of the formatter's parser run time.
class TBaseParser {
public:
    virtual ~TBaseParser() = default;
    /// Records a parse error ("syntax error", "yyparse stack overflow", a scanner error).
    /// Only the first error of a parse is kept: it ends the parse.
    virtual void yyerror(const QString& message)
    {
        if (fError.isEmpty())
            fError = message;
    }
    /// Parses the whole input: 0 = accepted, otherwise failed.
    virtual int yyparse() = 0;
    /// The first error of the parse, empty when none.
    QString errorMessage() const { return fError; }

protected:
    QString fError;
};
