#pragma once
// Sorted name lists without regard to case, and the formatter's word lists.

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

/// A sorted list of names, compared without regard to letter case, duplicates ignored.
class YWordList {
public:
    /// Adds a name (ignored when already present in any letter case).
    void add(const QString& name);
    /// True when the list holds the name in any letter case.
    bool contains(const QString& name) const;
    /// Number of names.
    int count() const { return int(fNames.size()); }
    /// The names, sorted without regard to letter case.
    QStringList names() const;
    /// Removes every name.
    void clear();

private:
    QSet<QString> fKeys;
    QStringList fNames;
};

/// Package names, filled at start-up from the resource "ORACLE_PACKAGES".
YWordList& PackageNameList();
/// Exception names, filled at start-up from the resource "ORACLE_EXCEPTIONS".
YWordList& ExceptionNameList();

/// Reads the shipped word list of that name (names separated by NUL bytes, the last one
/// followed by two). Empty when the resource cannot be read.
std::optional<YWordList> LoadWordListResource(const QString& resourceName);

/// Loads "ORACLE_EXCEPTIONS" into ExceptionNameList and then "ORACLE_PACKAGES" into
/// PackageNameList. False when either could not be read: the caller shows
/// WordListsErrorCaption / WordListsErrorText once and goes on (that list stays empty).
bool LoadFormatterWordLists();

/// Caption of the start-up message shown when a word list cannot be read.
inline constexpr const char* WordListsErrorCaption = "Initialization error";
/// Text of that message.
inline constexpr const char* WordListsErrorText =
    "Unable to read RCDATA resource named \"ORACLE_EXCEPTIONS\" and \"ORACLE_PACKAGES\"";
