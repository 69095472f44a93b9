#pragma once
// Typing auto-replace of the SQL editors: a word typed and closed by a blank, a line break or
// a punctuation mark is replaced by its item's text ("sel" becomes "select"). One list is
// shared by every editor; its settings live in the editor settings file.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class EditorProps;

class TSyntAutoReplace {
public:
    TSyntAutoReplace();

    /// The list every editor uses (the main window loads it from its settings).
    static TSyntAutoReplace& Shared();
    /// The items a new settings file starts with ("abbreviation=replacement").
    static QStringList DefaultItems();

    /// The items as written in the settings ("sel = select": blanks around "=" are ignored).
    QStringList Items() const { return m_items; }
    void SetItems(const QStringList& items);
    /// The pairs the items give, in item order (items without "=" or without a word are skipped).
    QList<QPair<QString, QString>> Pairs() const { return m_pairs; }

    bool Enabled = true;
    /// "Sel" and "SEL" are found as "sel".
    bool IgnoreCase = true;
    /// The replacement follows the case of what was typed: "SEL" gives "SELECT", "Sel" "Select".
    bool MaintainCase = true;
    /// The replacement takes the case of its item as written, whatever was typed.
    bool CaseConsistancy = false;
    /// Abbreviations are regular expressions matched against the whole word.
    bool ActivateExpression = false;
    /// Only outside quoted text and comments.
    bool SmartReplace = true;

    /// Whether typing `ch` closes a word (and may replace it). A dot does not: "del." names a
    /// table qualifier, not an abbreviation.
    static bool ClosesWord(QChar ch);
    /// The replacement of a typed word; false when none applies (or when disabled).
    bool Replacement(const QString& word, QString& replacement) const;
    /// True when `textBefore` (the text from the start of the statement or line to the word)
    /// leaves the word inside a quoted text or a comment.
    static bool InsideQuoteOrComment(const QString& textBefore);

    /// Reads the settings from the editor settings (SyntAutoReplace.* keys); missing keys keep
    /// the defaults, missing items give DefaultItems().
    void Load(const EditorProps& props);
    /// Writes every setting into the editor settings.
    void Save(EditorProps& props) const;

private:
    QStringList m_items;
    QList<QPair<QString, QString>> m_pairs;
};
