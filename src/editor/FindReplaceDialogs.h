#pragma once
// The find and replace dialogs of the editors and the search they run on a syntax memo: one
// search state per main window, shared by Find, Search again, Search previous and Replace.
#include "editor/FindReplace.h"

#include <QDialog>
#include <QObject>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QsciScintilla;

/// The last search (text, replacement, options) and its run on a memo.
class TMemoSearch : public QObject {
    Q_OBJECT
public:
    explicit TMemoSearch(QObject* parent = nullptr);

    QString SearchText;
    QString ReplaceText;
    TSearchOptions Options;
    /// Texts searched for and put in, newest first (the dialogs' drop-down lists).
    QStringList SearchHistory, ReplaceHistory;

    /// Shows a message ("Search string '...' not found."). Tests replace it.
    std::function<void(const QString& message)> ShowMessage;
    /// Asks "Replace this occurence of '...'?": 1 yes, 0 no, 2 yes to all, -1 cancel. Tests
    /// replace it.
    std::function<int(const QString& question)> AskReplace;

    /// The first search after the dialog: from the scope's start (or end) with "Entire scope",
    /// else from the caret. Selects the match; False (with the message) when there is none.
    bool FindFirst(QsciScintilla* memo);
    /// Search again from the caret, forward or backward whatever the dialog's direction.
    bool FindNext(QsciScintilla* memo, bool backward);
    /// Replaces, asking before each when Options.Prompt: all matches of the scope when `all`,
    /// else (without a prompt) the next match only. One undo step. Returns how many were
    /// replaced; -1 when the search text is unusable.
    int Replace(QsciScintilla* memo, bool all);

private:
    bool find(QsciScintilla* memo, bool fromScopeEdge, bool backward);
    void remember(QStringList& history, const QString& text);
};

/// "Find" (objectName "SyntFindDialog1") or "Replace" ("SyntReplaceDialog"): the search text,
/// options, direction, origin and scope; the replace dialog adds the replacement, "Prompt on
/// replace" and Replace all. Exec returns Find, Replace, ReplaceAll or 0 (cancel) and leaves the
/// choices in the search state.
class TSearchDialog : public QDialog {
    Q_OBJECT
public:
    enum Result { Cancelled = 0, FindNext = 1, ReplaceOne = 2, ReplaceAll = 3 };
    TSearchDialog(TMemoSearch* search, bool replace, bool hasSelection, QWidget* parent = nullptr);

    QComboBox* cbSearchText = nullptr;
    QComboBox* cbReplaceText = nullptr;
    QCheckBox* cbCaseSensitive = nullptr;
    QCheckBox* cbWholeWords = nullptr;
    QCheckBox* cbRegularExpression = nullptr;
    QCheckBox* cbPrompt = nullptr;
    QRadioButton* rbForward = nullptr;
    QRadioButton* rbBackward = nullptr;
    QRadioButton* rbFromCursor = nullptr;
    QRadioButton* rbEntireScope = nullptr;
    QRadioButton* rbGlobal = nullptr;
    QRadioButton* rbSelected = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnReplaceAll = nullptr;

private:
    void finish(int result);
    TMemoSearch* m_search;
};

namespace MemoSearchRun {
/// Runs a search dialog over a memo and the chosen search or replacement. False when cancelled.
bool RunDialog(TMemoSearch* search, QsciScintilla* memo, bool replace, QWidget* parent);
} // namespace MemoSearchRun
