#pragma once
// The code editor document: PHP, Java, HTML and XML files (and any other text file) in a syntax
// memo with the kind's highlighting, completion from the kind's word lists, bookmarks, the
// editor component's commands and the shared editor text settings.
#include "editor/CodeEditorKinds.h"
#include "editor/EditorTextFile.h"

#include <QWidget>
#include <functional>

class EditorProps;
class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QsciLexer;
class TMemoPopup;
class TAutoCompletePopup;
class TMemoBookmarks;
class TSynMemo;
class TSyntaxTreeView;
class QSplitter;

class TformEditorEX : public QWidget {
    Q_OBJECT
public:
    explicit TformEditorEX(QWidget* parent = nullptr);

    TSynMemo* SyntaxMemo = nullptr;
    QStatusBar* stbaEditor = nullptr;
    TAutoCompletePopup* AutoCompletePopup = nullptr;
    TMemoBookmarks* Bookmarks = nullptr;
    /// The memo's syntax tree on the right behind the splitter `cxObjectNav` (put away for PHP).
    TSyntaxTreeView* SyntaxTreeView = nullptr;
    QSplitter* cxObjectNav = nullptr;
    /// "Synchronize Tree" (the popup's "Toggle" submenu): the tree follows the caret.
    QAction* actSyncTree = nullptr;

    QString DFilename() const { return FFileName; }
    /// Stores the path; the caption becomes the path ("Code editor" without one), status panel 3
    /// shows it.
    void SetDFilename(const QString& path);
    /// The type: the extension in lower case with its dot (".php"); it chooses the highlighter,
    /// the language of status panel 2, the word lists and the save filter.
    QString DFileType() const { return FFileType; }
    void SetDFileType(const QString& type);
    const TCodeFileKind& Kind() const { return FKind; }
    /// The save dialog's filter ("Desc|pattern|...") and default extension for the type.
    QString getDefaultExt(QString& filter) const;

    /// Loads the kind's word lists into the completion list (nothing when either file is missing
    /// or the document has no type).
    void InitAutoComplet();
    /// Applies the editor text settings (encoding, line breaks, charset) of the connection or
    /// the options; a setting that differs from how the text was read marks it modified, so
    /// that saving writes it the new way.
    void InitCharset();
    /// The shared display settings: font, tab width, right margin, line numbers, gutter.
    void ApplyProps(const EditorProps& props);
    /// The main window's commands shown in the popup menu (copy, cut, paste, select all, find,
    /// replace, go to line).
    void SetSharedActions(const QList<QAction*>& actions) { FSharedActions = actions; }

    bool LoadFromFile(const QString& path, QString* error = nullptr);
    bool SaveToFile(const QString& path, QString* error = nullptr);
    /// How the text is written: encoding, line break, byte-order mark.
    const TCodeTextCoding& Coding() const { return FCoding; }

    /// The completion entries and the completion list opened on them (Ctrl+J).
    const QList<TCompletionItem>& CompletionItems() const { return FWords; }
    void ShowCompletion();
    /// The text of a status panel (0 caret, 1 insert/overwrite, 2 language, 3 file).
    QString StatusText(int panel) const;
    /// The popup menu as shown on a right click (the caller owns it).
    QMenu* CreatePopupMenu();
    /// The editor commands of the popup menu (keys, macros, user ranges).
    TMemoPopup* Popup() const { return FPopup; }

    /// Asked before a modified text closes: False keeps the window open (set by the main window).
    std::function<bool(TformEditorEX*)> CanClose;
    /// Called once the window closed (the main window's DisableEditMenu).
    std::function<void()> Closed;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateCaretStatus();
    void setLexerFor(const TCodeFileKind& kind);
    void setTreeFor(const TCodeFileKind& kind);
    void applyEolMode();
    void markModified();
    TEditorTextFormat settingsFormat() const;

    QString FFileName;
    QString FFileType;
    TCodeFileKind FKind;
    TCodeTextCoding FCoding;
    int FCharset = 1;
    int FLineBreakSetting = 0;
    QList<TCompletionItem> FWords;
    QList<QAction*> FSharedActions;
    QLabel* FPanels[4] = {};
    QsciLexer* FLexer = nullptr;
    TMemoPopup* FPopup = nullptr;
    QAction* actAutocomplete = nullptr;
    QAction* actUndo = nullptr;
    QAction* actRedo = nullptr;
};
