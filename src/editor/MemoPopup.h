#pragma once
// The popup menu of an editor memo, shared by the code editor, the SQL editor and the routine
// editor: the editor's own commands (case, indentation, comments, sorting, folding, display
// toggles, RTF and HTML export, incremental search, user ranges, keyboard macros), the main
// window's editing commands, the bookmarks and the document's own items. The commands' keys
// work while the memo has the focus, ahead of the editor component's own key map.
#include <QKeySequence>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QMenu;
class QWidget;
class QsciMacro;
class TMemoBookmarks;
class TSynMemo;

/// The comment marks of the memo's language (line comment, or block start and end).
struct TCommentMarks {
    QString Line;
    QString BlockStart;
    QString BlockEnd;
};

class TMemoPopup : public QObject {
    Q_OBJECT
public:
    /// Code: indentation on Ctrl+Tab / Shift+Tab. SQL: indentation on Ctrl+Shift+I / Ctrl+Shift+U,
    /// case on Ctrl+L / Ctrl+U, Toggle Collapse on Ctrl+-.
    enum class TStyle { Code, SQL };

    TMemoPopup(TSynMemo* memo, TMemoBookmarks* bookmarks, TStyle style, QObject* parent = nullptr);

    /// Every key the editors' commands take (both styles), in portable text.
    static QStringList CommandKeys();

    /// The main window's action of a name ("EditCopy", "actFind", "actTemplates", ...); null
    /// (or a null result) leaves the item out.
    std::function<QAction*(const QString& name)> SharedAction;
    /// The comment marks used by Comment Lines and Uncomment Lines (SQL's by default).
    std::function<TCommentMarks()> CommentMarks;
    /// The document's own switches, shown in the "Toggle" submenu before "Word wrap".
    QList<QAction*> ToggleActions;
    /// The document's own items, appended after the editor's (null entries are separators).
    QList<QAction*> DocumentActions;
    /// The main window's action names shown at the top (copy, cut, paste, select all), after
    /// the find commands, and at the end (templates).
    QStringList SharedTop{QStringLiteral("EditCopy"), QStringLiteral("EditCut"), QStringLiteral("EditPaste"),
                          QStringLiteral("EditSelectAll")};
    QStringList SharedFind{QStringLiteral("actFind"), QStringLiteral("actSearchReplace"), QStringLiteral("actGotoLine")};
    QStringList SharedEnd;

    /// Builds the menu as a right click shows it (the caller owns it).
    QMenu* Create(QWidget* parent);
    /// Shows the menu at a point of the memo.
    void Popup(const QPoint& pos);
    /// One of the editor's commands by its object name ("ecLowerCase", "ecMacroRecord", ...).
    QAction* Command(const QString& name) const;
    QList<QAction*> Commands() const { return m_commands; }

    // --- keyboard macros ---------------------------------------------------------------------------
    void StartRecording();
    void StopRecording();
    void CancelRecording();
    void PlayMacro();
    bool Recording() const { return m_recording; }
    bool HasMacro() const;

    // --- incremental search -----------------------------------------------------------------------
    /// Typed characters then search forward from the caret (letter case ignored); Backspace
    /// takes one back, Ctrl+E finds the next occurrence, Escape, Enter or a movement key ends.
    void StartIncrementalSearch();
    bool Searching() const { return m_searching; }
    QString SearchText() const { return m_search; }

    // --- user ranges ------------------------------------------------------------------------------
    /// The selected lines become a range that collapses to its first line.
    bool AddUserRange();
    /// Collapses or expands the innermost user range holding the caret's line.
    bool ToggleUserRange();
    /// Expands and forgets every user range.
    void ClearUserRanges();
    int UserRangeCount() const { return int(m_ranges.size()); }

    /// Asks a file name and writes the text with its highlighting as an HTML page.
    void AskExportHtml();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* add(const QString& name, const QString& caption, const QString& keys, std::function<void()> run);
    void searchFrom(long from, bool next);
    void endSearch();
    void updateStates();
    /// True when the key is one the editor component binds but an action of the window shows
    /// in its menus: the action gets it.
    bool windowTakes(int code) const;

    struct TUserRange {
        int StartHandle = -1;
        int EndHandle = -1;
        bool Collapsed = false;
    };

    TSynMemo* m_memo;
    TMemoBookmarks* m_bookmarks;
    TStyle m_style;
    QsciMacro* m_macro;
    bool m_recording = false;
    bool m_searching = false;
    QString m_search;
    long m_searchStart = 0;
    QList<TUserRange> m_ranges;
    QList<QAction*> m_commands;
    QMap<int, QAction*> m_keys;   // combined key -> command
};
