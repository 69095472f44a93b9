#pragma once
// Optimizer hints and executable comments, kept between their tokens.

#include <QString>
#include <QtGlobal>

/// An optimizer hint ("/*+ … */") or executable comment ("/*! … */", "/*M! … */"). The
/// server reads it, so the printer puts it back between the same two tokens it stood
/// between in the source, rather than where comments go.
struct YHint {
    QString data;                 ///< the comment's text, trimmed
    qint32 before = 0;            ///< tokens read before it: the index of the token it precedes
    bool startsStatement = false; ///< no token before it, or a ";": it goes with the next token
    bool closed = true;           ///< false when it runs to the end of the text

    /// True when a comment (its trimmed text) is an optimizer hint or executable comment.
    static bool isHint(const QString& comment)
    {
        // "/*M!" is the MariaDB form of an executable comment.
        return comment.startsWith(QLatin1String("/*+")) || comment.startsWith(QLatin1String("/*!"))
            || comment.startsWith(QLatin1String("/*M!"));
    }
};
