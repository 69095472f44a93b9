#pragma once

#include <QList>
#include <QString>
#include <QStringList>

/// One significant token of a text, as the safety check compares them.
struct YSignificantToken {
    int token = 0;    ///< token number; -1 for an optimizer hint or executable comment
    QString text;     ///< the text (compared for everything but keywords)
    qint32 line = 0;  ///< line of the token in its text
};

/// The formatter's safety check: a formatted text must hold the same significant tokens
/// as its source, in the same order (blanks, line breaks, the place of comments and the
/// letter case of keywords aside), and the same comments. Optimizer hints ("/*+ … */") and
/// executable comments ("/*! … */", "/*M! … */") count as tokens, so they must keep their place.
class YTokenCheck {
public:
    /// The significant tokens and the other comments of a text. False when it cannot be
    /// scanned; errorLine then holds the line.
    static bool scan(const QString& text, QList<YSignificantToken>* tokens,
                     QStringList* comments, qint32* errorLine = nullptr);

    /// Compares a source with its formatted text. True when they match; otherwise
    /// errorLine is the source line of the first difference and reason says what differs.
    static bool same(const QString& source, const QString& formatted, qint32* errorLine,
                     QString* reason = nullptr);
};
