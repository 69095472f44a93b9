#pragma once
// Multi replace: a list of find/replace pairs run over a text in one go, each pair on the text
// the pairs before it left.
#include <QList>
#include <QString>

class QsciScintilla;

/// One pair of the list; an unticked or empty pair is skipped.
struct TReplacePair {
    QString Find;
    QString Replace;
    bool Enabled = true;
};

/// How the pairs find their text.
struct TMultiReplaceOptions {
    bool CaseSensitive = false;
    /// The found text must not touch a letter, digit or underscore on either side.
    bool WholeWords = false;
    /// Find is a regular expression; \0..\9 in Replace stand for its captures.
    bool RegularExpression = false;
};

/// What a run gave.
struct TMultiReplaceResult {
    QString Text;          ///< the text after every pair (the source unchanged on an error)
    int Count = 0;         ///< replacements made, all pairs together
    QList<int> PerPair;    ///< replacements of each pair, in list order (0 for a skipped one)
    QString Error;         ///< the first pair whose pattern is not valid, and why; empty when fine
    bool ok() const { return Error.isEmpty(); }
};

class TMultiReplace {
public:
    QList<TReplacePair> Pairs;
    TMultiReplaceOptions Options;

    /// Runs the pairs in order over the text. A pattern that is not a valid regular expression
    /// (or one that only matches an empty text) changes nothing at all and says so in Error.
    TMultiReplaceResult Apply(const QString& text) const;

    /// Runs the pairs over the memo's selection, or its whole text when `selectionOnly` is
    /// false or nothing is selected, as one undo step. The caret keeps its line where it can.
    TMultiReplaceResult ApplyToMemo(QsciScintilla* memo, bool selectionOnly) const;

    /// The pairs as stored between sessions: one pair a line, find and replace separated by a
    /// tab, a leading "-" marking an unticked pair; tabs, line breaks and backslashes escaped.
    static QString Store(const QList<TReplacePair>& pairs);
    static QList<TReplacePair> Restore(const QString& stored);
};
