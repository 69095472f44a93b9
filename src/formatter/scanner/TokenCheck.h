#pragma once
// The safety check that a formatted text keeps the same significant tokens.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

/// One significant token of a text, as the safety check compares them.
struct YSignificantToken {
    int token = 0;    ///< token number; -1 for an optimizer hint or executable comment
    QString text;     ///< the text (compared for everything but keywords)
    qint32 line = 0;  ///< line of the token in its text
};
Q_DECLARE_TYPEINFO(YSignificantToken, Q_RELOCATABLE_TYPE);

/// The formatter's safety check: a formatted text must hold the same significant tokens
/// as its source, in the same order (blanks, line breaks, the place of comments and the
/// letter case of keywords aside, and of bare names as the name options write them), and the same comments. The formatter
/// component and the tests use this one check. Optimizer hints ("/*+ … */") and
/// executable comments ("/*! … */", "/*M! … */") count as tokens, so they must keep their place.
class YTokenCheck {
public:
    /// The significant tokens and the other comments of a text. False when it cannot be
    /// scanned; errorLine then holds the line.
    static bool scan(const QString& text, QList<YSignificantToken>* tokens,
                     QStringList* comments, qint32* errorLine = nullptr);

    /// Compares a source with its formatted text. True when they match; otherwise
    /// errorLine is the source line of the first difference and reason says what differs.
    /// How a printer writes a bare name of the source (its name case options).
    using NameCase = std::function<QString(const QString& name)>;

    /// Bare names must keep their letters exactly, or be written as nameCase writes them.
    static bool same(const QString& source, const QString& formatted, qint32* errorLine,
                     QString* reason = nullptr, const NameCase& nameCase = {});
};
