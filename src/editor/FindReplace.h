#pragma once
// Searching and replacing in an editor's text, with no widget: the matches of a search text
// under the find and replace dialogs' options, and the text each replacement puts in.
#include <QList>
#include <QString>

struct TSearchOptions {
    bool CaseSensitive = false;
    bool WholeWords = false;
    bool RegularExpression = false;
    bool Backward = false;
    /// Search the whole scope from its start (its end when backward), not from the caret.
    bool EntireScope = false;
    /// The scope is the selected text, not the whole text.
    bool SelectedOnly = false;
    /// Replace asks before each replacement.
    bool Prompt = true;
};

/// A match: character offset and length in the text (Start -1: none).
struct TSearchMatch {
    qsizetype Start = -1;
    qsizetype Length = 0;
    bool Found() const { return Start >= 0; }
    qsizetype End() const { return Start + Length; }
    bool operator==(const TSearchMatch& o) const { return Start == o.Start && Length == o.Length; }
};

class TFindReplace {
public:
    TFindReplace(QString pattern, TSearchOptions options);

    /// Why the search text cannot be searched for (an empty text, a bad regular expression),
    /// empty when it can.
    QString Problem() const;

    /// The first match forward from `from` (or the last one ending at or before `from` when
    /// Backward) inside [scopeStart, scopeEnd) of the text (scopeEnd -1: the text's end). An
    /// empty match is never returned.
    TSearchMatch Find(const QString& text, qsizetype from, qsizetype scopeStart = 0, qsizetype scopeEnd = -1) const;
    /// Every match in the scope, in text order, none overlapping.
    QList<TSearchMatch> FindAll(const QString& text, qsizetype scopeStart = 0, qsizetype scopeEnd = -1) const;
    /// The text that replaces a match: `with` as typed, or for a regular expression with
    /// "\0".."\9" and "$0".."$9" standing for the match and its groups ("\\" a backslash).
    QString Replacement(const QString& text, const TSearchMatch& match, const QString& with) const;
    /// The text with every match in the scope replaced; `count` gets how many.
    QString ReplaceAll(const QString& text, const QString& with, int* count = nullptr, qsizetype scopeStart = 0,
                       qsizetype scopeEnd = -1) const;

    const QString& Pattern() const { return m_pattern; }
    const TSearchOptions& Options() const { return m_options; }

    /// UTF-8 byte offsets of ascending character offsets of a text (the editor's positions).
    static QList<qint64> Utf8Offsets(const QString& text, const QList<qsizetype>& charOffsets);

private:
    bool isWordAt(const QString& text, qsizetype start, qsizetype length) const;
    QList<TSearchMatch> candidates(const QString& text, qsizetype scopeStart, qsizetype scopeEnd) const;

    QString m_pattern;
    TSearchOptions m_options;
};
