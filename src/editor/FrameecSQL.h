#pragma once
// The SQL text editor used by every window that edits or shows SQL: a QScintilla memo with
// SQL highlighting, completion of object names, columns and keywords, parameter hints of
// routines, bookmarks 0-9, double-click word marking, an error-line mark and charset- and
// line-break-aware loading and saving.
#include "editor/EditorTextFile.h"
#include "editor/SQLAnalyzer.h"
#include "editor/SQLCompletion.h"

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>
#include <QFrame>
#include <QWidget>
#include <functional>
#include <memory>

class QTimer;
class TMemoBookmarks;
class QTreeWidget;
class TObjectNameSource;

/// The SQL highlighter, known by its lexer name ("SQL" by default, "MySQL SQL" in the SQL
/// editor document).
class EditorProps;

class TSQLLexer : public QsciLexerSQL {
    Q_OBJECT
public:
    explicit TSQLLexer(QObject* parent = nullptr);
    const char* language() const override { return m_name.constData(); }
    void setLanguageName(const QString& name) { m_name = name.toUtf8(); }
    const char* keywords(int set) const override;

    /// The word lists by purpose (lower case).
    static const QStringList& MainKeywords();
    static const QStringList& Functions();
    static const QStringList& ReservedWords();
    static const QStringList& DictionaryNames();
    static const QStringList& DataTypes();

private:
    QByteArray m_name = "SQL";
};

/// The memo: a QScintilla editor that reports Ctrl+clicks instead of starting a multiple
/// selection, and whose text may hold any character (NUL included).
class TSynMemo : public QsciScintilla {
    Q_OBJECT
public:
    explicit TSynMemo(QWidget* parent = nullptr);
    /// The whole text (NUL-safe).
    QString Text() const;
    /// Replaces the whole text as one undo step (NUL-safe).
    void SetText(const QString& text, bool keepUndo = true);
    /// The selected text (empty when none).
    QString SelText() const;
    /// Replaces the selection (NUL-safe).
    void ReplaceSel(const QString& text);
    /// Byte position in the document of the caret.
    qint64 CaretPos() const;
    /// The path of the file the text belongs to (empty: none).
    QString Hint;
    /// True when the text was changed since it was loaded or saved.
    bool Modified() const { return isModified(); }

    /// The document's bytes between two byte positions, as text.
    QString TextRange(qint64 from, qint64 to) const;

    /// How many of the latest user actions can be undone (-1: all, 0: none).
    void SetUndoLimit(int limit);
    int UndoLimit() const { return m_undoLimit; }
    /// True when undo() would undo a step (within the limit).
    bool CanUndo() const;
    void undo() override;
    void redo() override;

signals:
    /// Ctrl + left button pressed at a byte position (consumed while InterceptCtrlClick).
    void ctrlClicked(qint64 position);
    /// A key the embedding window maps to a command (Shift+Enter).
    void commandKey(int key, Qt::KeyboardModifiers modifiers);

public:
    /// When set and true at a Ctrl + left press, the press is reported by ctrlClicked and
    /// consumed; otherwise it is left to the editor.
    std::function<bool()> CtrlClickWanted;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_undoLimit = -1;
    int m_undoSteps = 0;
    int m_redoSteps = 0;
};

/// A completion list: names with icons and a second column, single or multiple selection.
class TAutoCompletePopup : public QFrame {
    Q_OBJECT
public:
    TAutoCompletePopup(TSynMemo* memo, bool multiSelect, const QString& objectName);
    /// Shows the items that start with the word before the caret (all when none).
    void Popup(const QList<TCompletionItem>& items);
    /// The list (for tests).
    QTreeWidget* List() const { return m_list; }
    /// Inserts the selected items (several joined by ", ") in place of the word before the caret.
    void Complete();
    bool MultiSelect() const { return m_multi; }

signals:
    void completed(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refill();
    TSynMemo* m_memo;
    QTreeWidget* m_list;
    bool m_multi;
    QList<TCompletionItem> m_items;
    qint64 m_wordStart = 0;
};

class TframeecSQL : public QWidget {
    Q_OBJECT
public:
    explicit TframeecSQL(QWidget* parent = nullptr);
    ~TframeecSQL() override;

    TSynMemo* SynecSQL = nullptr;
    TSQLLexer* SyntAnalyzer = nullptr;
    TAutoCompletePopup* AutoCompletePopup1 = nullptr;   ///< object names, Ctrl+Space, multi-select
    TAutoCompletePopup* AutoCompletePopup2 = nullptr;   ///< columns, after "."
    TAutoCompletePopup* AutoCompletePopupSQL = nullptr; ///< word lists, Ctrl+J

    // --- set-up by the embedding window ---------------------------------------------------------
    /// Completion on: the object-name list, the word lists.
    void InitAutoComplet();
    /// Applies the editor text settings (line breaks, encoding, charset) of the connection or
    /// the options.
    void InitEditorCharset();
    /// Rebuilds the object-name list from the name source.
    void RefresAutoComplete();
    /// The name source (the default one when unset).
    void SetNameSource(std::shared_ptr<TObjectNameSource> source) { m_source = std::move(source); }
    std::shared_ptr<TObjectNameSource> NameSource() const;
    const TEditorTextFormat& TextFormat() const { return m_format; }

    // --- properties ----------------------------------------------------------------------------------
    QString FileName() const { return m_fileName; }
    void SetFileName(const QString& name) { m_fileName = name; }
    /// The line (from 0) marked as erroneous; -1 for none. Setting it marks the line.
    int DFErrorLine() const { return m_errorLine; }
    void SetDFErrorLine(int line);
    QString DTable() const { return m_table; }
    void SetDTable(const QString& t) { m_table = t; }
    QString DObject() const { return m_object; }
    void SetDObject(const QString& o) { m_object = o; }
    /// Double-click marks every occurrence of the word.
    bool DMarkObject() const { return m_markObject; }
    void SetDMarkObject(bool on) { m_markObject = on; }

    // --- analysis ------------------------------------------------------------------------------------
    /// Analyses the text (or the window of it around the caret) now when it changed.
    void Reanalyze();
    const TSQLAnalyzer& Analyzer() const { return m_analyzer; }
    /// The aliases in text order and, when asked, the qualified table of each.
    void GetAliases(QStringList& list, QStringList* tables = nullptr);
    /// The token at a byte position of the document (kind tkUnknown when none) and its text.
    int TokenKindAt(qint64 bytePos, QString* text = nullptr);
    /// The byte position of a character offset of the analysed text, and back.
    qint64 BytePosOf(qint64 charOffset) const;

    // --- completion ---------------------------------------------------------------------------------
    void ShowObjectCompletion();
    void ShowColumnCompletion();
    void ShowKeywordCompletion();
    /// The parameter hint of the routine before the caret; the lines shown (empty: none).
    QStringList ShowParamHint();
    /// The keyword list (for tests).
    const QList<TCompletionItem>& KeywordItems() const { return m_keywordItems; }
    const QList<TCompletionItem>& ObjectItems() const { return m_objectItems; }

    // --- bookmarks ------------------------------------------------------------------------------------
    /// The memo's bookmarks 0-9 (gutter marks, clicks in the gutter, their hints).
    TMemoBookmarks* Bookmarks = nullptr;
    void ToggleBookmark(int n);
    void SetBookmark(int n, int line);
    void DeleteBookmark(int n);
    void GotoBookmark(int n);
    void ClearBookmarks();
    /// The line of bookmark n, -1 when not set.
    int BookmarkLine(int n) const;
    /// "Bookmark n" while set, else empty.
    QString BookmarkHint(int n) const;
    /// The gutter image of bookmark n: n + 8 while set, else -1.
    int BookmarkImage(int n) const;

    // --- objects under the mouse ---------------------------------------------------------------------
    /// Opens the object named at a byte position of the text through the host: a table's
    /// description or a routine's editor.
    void OpenObjectAt(qint64 bytePos);
    /// Ctrl+click on a name opens its object, while the session is connected and free.
    void EnableObjectClick();

    // --- word marking ---------------------------------------------------------------------------------
    /// Marks every whole-word occurrence of `word` (letter case ignored); an empty word removes
    /// the marking. Returns the number marked.
    int MarkWord(const QString& word);
    int MarkedCount() const { return m_markedCount; }

    // --- files -----------------------------------------------------------------------------------------
    /// Typing auto-replace: after `ch` closed a word, replaces the word by its item of the
    /// shared auto-replace list (nothing when none applies).
    void AutoReplaceWord(int ch);
    /// Applies the shared editor settings: font, colours, tab width and indentation, right
    /// margin, line numbers, gutter, key mapping and highlighting.
    void ApplyProps(const EditorProps& props);
    bool LoadFromFile(const QString& path, QString* error = nullptr);
    bool SaveToFile(const QString& path, QString* error = nullptr);

signals:
    void analysisFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onCharAdded(int ch);
    void onDoubleClick();
    QString wordBefore(qint64 bytePos, qint64* start = nullptr) const;

    QString m_fileName, m_table, m_object;
    int m_errorLine = -1;
    bool m_markObject = false;
    int m_markedCount = 0;
    TEditorTextFormat m_format;
    TSQLAnalyzer m_analyzer;
    bool m_dirty = true;
    qint64 m_windowBase = 0;   // byte position of the analysed text's start
    QString m_windowText;
    QTimer* m_analysisTimer = nullptr;
    std::shared_ptr<TObjectNameSource> m_source;
    QStringList m_objectNames, m_objectKinds;
    QList<TCompletionItem> m_objectItems, m_keywordItems;
};
