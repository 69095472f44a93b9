#pragma once
// Keyword list of a DDL parser: words with their symbol kinds, looked up without regard to
// letter case.
#include <QString>
#include <QLatin1StringView>
#include <QStringView>
#include <map>
#include <vector>

/// One entry of a static keyword table.
struct TResWordSymb {
    const char* Ident; ///< the word (or a symbol's display name)
    unsigned char Sy;  ///< its symbol kind
};

/// Sorted, case-insensitive keyword list; registering a word twice keeps one entry.
class TResWordList {
public:
    TResWordList();

    /// Adds a word with its kind (ignored when the word is already listed).
    void AddResWord(const QString& aResWord, unsigned char sy);
    /// Empties the list.
    void Clear();
    /// Number of words.
    int Count() const { return int(fWords.size()); }
    /// The kind of the word at a list position (alphabetical order).
    unsigned char SyAt(int index) const;
    /// The word at a list position (alphabetical order).
    QString WordAt(int index) const;
    /// The kind of a word, or -1 when it is not listed (ASCII letters compared without case).
    int Find(QStringView word) const;
    /// The same for a word held in one byte a character.
    int Find(QLatin1StringView word) const;
    /// Display name of a kind: the alphabetically last word of that kind, "<???>" when none.
    QString SymbolName(unsigned char sy) const;

private:
    void rebuild() const;
    template <typename Text> int FindText(Text word) const;

    std::map<QString, std::pair<QString, unsigned char>> fWords; // key: upper-cased word
    // Lookup cache rebuilt after changes: open-addressing table of indexes into fFlat.
    mutable bool fDirty = true;
    mutable std::vector<std::pair<QString, unsigned char>> fFlat; // upper-cased word, kind
    mutable std::vector<QString> fOriginal; // words as registered
    mutable std::vector<int> fTable;
    mutable qsizetype fMaxLength = 0;
    mutable QString fNames[256];
    mutable bool fHasName[256] = {};
};
