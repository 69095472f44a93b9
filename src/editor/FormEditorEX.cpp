/*
 * Provides a code editor for HTML, PHP, Java and XML files, with a syntax tree beside the memo and
 * a status bar below it. SetDFileType turns a file type into FKind, which then decides the lexer,
 * the tree builder, the comment marks and the completion words. Loading detects the text's
 * encoding and line breaks into FCoding, InitCharset brings them in line with the user's settings,
 * and saving writes the text by them. Links to the rest of the program run through callbacks that
 * may be unset.
 */
#include "editor/FormEditorEX.h"

#include "editor/EditorProps.h"
#include "editor/EditorPropsApply.h"
#include "editor/FrameecSQL.h"
#include "editor/MemoCommands.h"
#include "editor/MemoPopup.h"
#include "editor/SQLEditorHost.h"
#include "editor/SQLEditorLogic.h"
#include "editor/SyntaxTreeView.h"
#include "platform/SettingsKeys.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerjava.h>
#include <Qsci/qscilexerxml.h>

namespace {

/// Joins a highlighter's own words with those of the word lists.
QByteArray withWords(const char* own, const QByteArray& words)
{
    // A null word list counts as empty. The single space keeps the last own word and the first
    // added one apart: "if else" and "echo" give "if else echo".
    QByteArray out(own ? own : "");
    if (!words.isEmpty()) {
        if (!out.isEmpty())
            out += ' ';
        out += words;
    }
    return out;
}

/// The words of a word list of the given categories (the list of a language, whatever the kind).
QByteArray listWords(const QString& type, const QStringList& categories, bool lowerCase)
{
    return CodeEditorKinds::HighlightWords(CodeEditorKinds::LoadWords(CodeEditorKinds::KindOf(type)), categories,
                                           lowerCase);
}

/// HTML with embedded PHP ("HTML with scripts"), and the default PHP highlighting ("PHP"): tags
/// and attributes of the HTML list, keywords, functions and constants of the PHP list.
class TCodeLexerHTML : public QsciLexerHTML {
public:
    TCodeLexerHTML(const QByteArray& name, QObject* parent)
        : QsciLexerHTML(parent)
        , m_name(name)
    {
        // The base class is named explicitly because a plain keywords(1) would reach the override
        // below and return the still empty m_html. The lists are built once here and lowered, as
        // Scintilla compares HTML and PHP words in lower case.
        m_html = withWords(QsciLexerHTML::keywords(1),
                           listWords(QStringLiteral(".html"), {QStringLiteral("tag"), QStringLiteral("attribute")}, true));
        m_php = withWords(QsciLexerHTML::keywords(5),
                          listWords(QStringLiteral(".php"),
                                    {QStringLiteral("keyword"), QStringLiteral("function"), QStringLiteral("constant")},
                                    true));
    }
    // The name is a member because this one class serves both "HTML with scripts" and "PHP".
    const char* language() const override { return m_name.constData(); }
    const char* keywords(int set) const override
    {
        // Set 1 holds the HTML words and set 5 the PHP ones; the other sets stay with QScintilla.
        if (set == 1)
            return m_html.constData();
        if (set == 5)
            return m_php.constData();
        return QsciLexerHTML::keywords(set);
    }

private:
    // keywords() and language() return pointers into these arrays, so they must live as long as
    // the lexer and stay unchanged.
    QByteArray m_name, m_html, m_php;
};

/// Java ("Java Builder"): keywords of the Java list in the first set, its classes in the second.
class TCodeLexerJava : public QsciLexerJava {
public:
    explicit TCodeLexerJava(QObject* parent)
        : QsciLexerJava(parent)
    {
        // Java is case-sensitive, so the words keep their case here.
        m_keywords = withWords(QsciLexerJava::keywords(1), listWords(QStringLiteral(".java"), {QStringLiteral("keyword")}, false));
        m_classes = withWords(QsciLexerJava::keywords(2), listWords(QStringLiteral(".java"), {QStringLiteral("class")}, false));
        // Gives the class names of set 2 a colour of their own, apart from the keywords of set 1.
        setColor(QColor(0x00, 0x6f, 0x7f), KeywordSet2);
    }
    const char* language() const override { return "Java Builder"; }
    const char* keywords(int set) const override
    {
        if (set == 1)
            return m_keywords.constData();
        if (set == 2)
            return m_classes.constData();
        return QsciLexerJava::keywords(set);
    }

private:
    QByteArray m_keywords, m_classes;
};

/// XML ("XML documents"): the DTD words of the XML list.
class TCodeLexerXML : public QsciLexerXML {
public:
    explicit TCodeLexerXML(QObject* parent)
        : QsciLexerXML(parent)
    {
        m_sgml = withWords(QsciLexerXML::keywords(6), listWords(QStringLiteral(".xml"), {QStringLiteral("dtd")}, false));
    }
    const char* language() const override { return "XML documents"; }
    const char* keywords(int set) const override
    {
        // Set 6 is the SGML and DTD set; the rest comes from the base lexer.
        return set == 6 ? m_sgml.constData() : QsciLexerXML::keywords(set);
    }

private:
    QByteArray m_sgml;
};

} // namespace

TformEditorEX::TformEditorEX(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("formEditorEX"));
    setWindowTitle(QStringLiteral("Code editor"));
    SyntaxMemo = new TSynMemo(this);
    SyntaxMemo->setObjectName(QStringLiteral("SyntaxMemo"));
    SyntaxMemo->setUtf8(true);
    SyntaxMemo->setTabWidth(4);
    SyntaxMemo->setAutoIndent(true);
    SyntaxMemo->setBraceMatching(QsciScintilla::SloppyBraceMatch);
    SyntaxMemo->setMarginLineNumbers(0, true);
    // Sizes the line number margin to the width of five digits in the margin's font.
    SyntaxMemo->setMarginWidth(0, QStringLiteral("00000"));
    SyntaxMemo->setMarginWidth(1, 18);
    SyntaxMemo->setMarginSensitivity(1, true);
    SyntaxMemo->setFolding(QsciScintilla::BoxedTreeFoldStyle, 2);
    Bookmarks = new TMemoBookmarks(SyntaxMemo);
    AutoCompletePopup = new TAutoCompletePopup(SyntaxMemo, false, QStringLiteral("AutoCompletePopup"));
    connect(AutoCompletePopup, &TAutoCompletePopup::completed, this, [this](const QString& text) {
        // Some completions want the caret inside the inserted text. With a step of 1 the caret
        // goes from column 12 to 11; the lower bound of 0 keeps it on its line.
        const int back = CodeEditorKinds::CaretStepBack(text);
        if (back > 0) {
            int line = 0, index = 0;
            SyntaxMemo->getCursorPosition(&line, &index);
            SyntaxMemo->setCursorPosition(line, qMax(0, index - back));
        }
    });

    // Fills FPanels: 0 and 1 show the caret state, 2 the language and 3 the file path.
    stbaEditor = EditorStatusBar::Create(this, QStringLiteral("stbaEditor"), {100, 80, 100, 100}, FPanels);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    cxObjectNav = new QSplitter(Qt::Horizontal, this);
    cxObjectNav->setObjectName(QStringLiteral("cxObjectNav"));
    cxObjectNav->addWidget(SyntaxMemo);
    SyntaxTreeView = new TSyntaxTreeView(SyntaxMemo, {}, cxObjectNav);
    cxObjectNav->addWidget(SyntaxTreeView);
    cxObjectNav->setStretchFactor(0, 1);
    cxObjectNav->setSizes({700, 220});
    layout->addWidget(cxObjectNav, 1);
    layout->addWidget(stbaEditor);

    // The commands with keys of their own; the popup menu shows them too.
    auto command = [this](const QString& caption, const QString& keys, std::function<void()> run) {
        // addAction() is what makes the shortcut live, and the context lets it fire while the memo
        // or another child has the focus, but not from a window elsewhere.
        auto* a = new QAction(caption, this);
        if (!keys.isEmpty()) {
            a->setShortcut(QKeySequence(keys));
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        connect(a, &QAction::triggered, this, std::move(run));
        addAction(a);
        return a;
    };
    actAutocomplete = command(QStringLiteral("Autocomplete list"), QStringLiteral("Ctrl+J"), [this] { ShowCompletion(); });
    // The memo takes Ctrl+J itself (see eventFilter); the action only shows the key.
    actAutocomplete->setShortcutContext(Qt::WidgetShortcut);
    actUndo = command(QStringLiteral("&Undo"), QString(), [this] { SyntaxMemo->undo(); });
    actRedo = command(QStringLiteral("&Redo"), QString(), [this] { SyntaxMemo->redo(); });
    // Ctrl+Shift+0..9 toggles a bookmark, Ctrl+0..9 goes to it.
    Bookmarks->AddShortcuts(this);

    FPopup = new TMemoPopup(SyntaxMemo, Bookmarks, TMemoPopup::TStyle::Code, this);
    // Looked up when the popup asks for a name, so actions shared after construction are found
    // too. Null entries are skipped, and an unknown name gives null.
    FPopup->SharedAction = [this](const QString& name) -> QAction* {
        for (QAction* a : std::as_const(FSharedActions))
            if (a && a->objectName() == name)
                return a;
        return nullptr;
    };
    // Reads FKind at the time of the call, so commenting follows a later change of file type.
    FPopup->CommentMarks = [this] { return TCommentMarks{FKind.LineComment, FKind.BlockStart, FKind.BlockEnd}; };
    FPopup->DocumentActions = {actAutocomplete};
    actSyncTree = new QAction(QStringLiteral("Synchronize Tree"), this);
    actSyncTree->setObjectName(QStringLiteral("actSyncTree"));
    actSyncTree->setCheckable(true);
    connect(actSyncTree, &QAction::toggled, this, [this](bool on) { SyntaxTreeView->SetSynchronize(on); });
    FPopup->ToggleActions = {actSyncTree};
    // Without this policy Qt would not emit customContextMenuRequested.
    SyntaxMemo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SyntaxMemo, &QWidget::customContextMenuRequested, FPopup, &TMemoPopup::Popup);
    connect(SyntaxMemo, &QsciScintilla::cursorPositionChanged, this, [this] { updateCaretStatus(); });
    connect(SyntaxMemo, &QsciScintilla::textChanged, this, [this] { updateCaretStatus(); });
    SyntaxMemo->installEventFilter(this);

    // Gives an editor without a file the encoding of the settings; LoadFromFile replaces it with
    // the detected one.
    FCoding.Encoding = settingsFormat().Encoding;
    setLexerFor(FKind);
    setTreeFor(FKind);
    updateCaretStatus();
}

TEditorTextFormat TformEditorEX::settingsFormat() const
{
    const TSQLEditorHost& host = SQLEditorHost();
    // A host callback that is not set counts as an empty setting.
    const auto value = [](const std::function<QString()>& f) { return f ? f() : QString(); };
    return TEditorTextFormat::Resolve(value(host.EditorFormat), value(host.EditorEncoding), value(host.EditorCharset));
}

// FFileName keeps the path as given; only the title and the panel show it with the platform's
// separators.
void TformEditorEX::SetDFilename(const QString& path)
{
    FFileName = path;
    setWindowTitle(path.isEmpty() ? QStringLiteral("Code editor") : QDir::toNativeSeparators(path));
    FPanels[3]->setText(QDir::toNativeSeparators(path));
    FPanels[3]->setToolTip(path);
}

void TformEditorEX::SetDFileType(const QString& type)
{
    // Lower case makes ".PHP" and ".php" the same type.
    FFileType = type.toLower();
    FKind = CodeEditorKinds::KindOf(FFileType);
    setLexerFor(FKind);
    setTreeFor(FKind);
    // A kind without a language keeps the panel's text.
    if (!FKind.Language.isEmpty())
        FPanels[2]->setText(CodeEditorKinds::LanguageText(FKind));
}

// Creates the lexer for the kind and hands it to the memo. Each case has to make a new object,
// because the old lexer is deleted at the end.
void TformEditorEX::setLexerFor(const TCodeFileKind& kind)
{
    QsciLexer* old = FLexer;
    switch (kind.Lexer) {
    case TCodeLexer::HTML:
        FLexer = new TCodeLexerHTML("HTML with scripts", SyntaxMemo);
        FLexer->setObjectName(QStringLiteral("SyntAnal1"));
        break;
    case TCodeLexer::Java:
        FLexer = new TCodeLexerJava(SyntaxMemo);
        FLexer->setObjectName(QStringLiteral("SyntAnal6"));
        break;
    case TCodeLexer::XML:
        FLexer = new TCodeLexerXML(SyntaxMemo);
        FLexer->setObjectName(QStringLiteral("SyntAnal4"));
        break;
    case TCodeLexer::PHP:
        FLexer = new TCodeLexerHTML("PHP", SyntaxMemo);
        FLexer->setObjectName(kind.Type.isEmpty() ? QStringLiteral("SyntAnalyzer1") : QStringLiteral("SyntAnal5"));
        break;
    }
    // Only the default font is carried over; the other settings come from ApplyProps. On the first
    // call there is no old lexer.
    if (old)
        FLexer->setDefaultFont(old->defaultFont());
    // The memo has to let go of the old lexer before that one is deleted.
    SyntaxMemo->setLexer(FLexer);
    delete old;
}

void TformEditorEX::setTreeFor(const TCodeFileKind& kind)
{
    // A PHP page has no tree: it is put away, along with its switch.
    const bool php = kind.Lexer == TCodeLexer::PHP && !kind.Type.isEmpty();
    SyntaxTreeView->setVisible(!php);
    actSyncTree->setVisible(!php);
    // HTML and XML share a markup builder and differ in its flag. Java, and PHP without a file
    // type, get a tree of braces, while a PHP page gets an empty builder to match its hidden tree.
    switch (kind.Lexer) {
    case TCodeLexer::HTML:
        SyntaxTreeView->SetBuilder([](const QString& text) { return SyntaxTree::BuildMarkup(text, true); });
        break;
    case TCodeLexer::XML:
        SyntaxTreeView->SetBuilder([](const QString& text) { return SyntaxTree::BuildMarkup(text, false); });
        break;
    case TCodeLexer::Java:
    case TCodeLexer::PHP:
        SyntaxTreeView->SetBuilder(php ? TSyntaxTreeView::TBuilder() : &SyntaxTree::BuildBraces);
        break;
    }
}

// Gives back two results for a save dialog: the extension as return value and the file filter
// through the argument.
QString TformEditorEX::getDefaultExt(QString& filter) const
{
    filter = FKind.Filter;
    return FKind.DefaultExt;
}

// Caches the words that ShowCompletion offers. SetDFileType does not refresh them, so this has to
// be called after it.
void TformEditorEX::InitAutoComplet()
{
    FWords = FFileType.isEmpty() ? QList<TCompletionItem>() : CodeEditorKinds::LoadWords(FKind);
}

void TformEditorEX::ShowCompletion()
{
    AutoCompletePopup->Popup(FWords);
}

// Makes an unchanged text count as modified, for when only its encoding or line breaks are to
// differ on disk.
void TformEditorEX::markModified()
{
    if (SyntaxMemo->isModified())
        return;
    // The editor has no "modified" switch: an insertion undone at once leaves the text as it was
    // and the document away from its save point.
    const bool readOnly = SyntaxMemo->isReadOnly();
    SyntaxMemo->setReadOnly(false);
    // Grouped as one undo step, so a single undo brings the document back to its save point. "abc"
    // becomes " abc" and then "abc" again.
    SyntaxMemo->beginUndoAction();
    SyntaxMemo->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, " ");
    SyntaxMemo->SendScintilla(QsciScintillaBase::SCI_DELETERANGE, 0UL, 1L);
    SyntaxMemo->endUndoAction();
    SyntaxMemo->setReadOnly(readOnly);
}

void TformEditorEX::applyEolMode()
{
    MemoCommands::SetEolMode(SyntaxMemo, FCoding.LineBreak);
}

// Brings the text's encoding and line breaks in line with the settings, and marks a non-empty text
// as modified when that changes what a save would write.
void TformEditorEX::InitCharset()
{
    const TEditorTextFormat f = settingsFormat();
    bool changed = false;
    if (!TCodeTextCoding::SameEncoding(f.Encoding, FCoding.Encoding, f.Charset)) {
        FCoding.Encoding = f.Encoding;
        // After a switch of encoding only 1 and 2 carry a byte-order mark, so a mark found while
        // loading is dropped for the others.
        FCoding.Bom = f.Encoding == 1 || f.Encoding == 2;
        changed = true;
    }
    FLineBreakSetting = f.LineBreak;
    // A setting of 0 leaves the text's own line breaks. With setting 2, a text using 1 is switched
    // and counts as changed, while a text at 0 takes 2 without that.
    if (f.LineBreak != 0 && f.LineBreak != FCoding.LineBreak) {
        // A text without line breaks takes the setting quietly.
        changed = changed || FCoding.LineBreak != 0;
        FCoding.LineBreak = f.LineBreak;
    }
    FCharset = f.Charset;
    applyEolMode();
    if (changed && !SyntaxMemo->Text().isEmpty())
        markModified();
}

void TformEditorEX::ApplyProps(const EditorProps& props)
{
    FLexer->setDefaultFont(props.Font());
    FLexer->setFont(props.Font());
    const QColor paper = props.Color();
    // An invalid colour leaves the lexer's own background; style -1 stands for all styles.
    if (paper.isValid()) {
        FLexer->setDefaultPaper(paper);
        FLexer->setPaper(paper, -1);
    }
    SyntaxMemo->setLexer(FLexer); // the styles again, with the font
    // Follows setLexer, which sets the styles afresh and could undo what the properties put on the
    // memo.
    EditorPropsApply::ApplyToMemo(SyntaxMemo, props);
}

// Reads the file and makes its content the new save point. If the file cannot be opened, the text,
// name and coding stay as they were. The file type is set separately through SetDFileType.
bool TformEditorEX::LoadFromFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    TEditorTextFormat f = settingsFormat();
    FCoding = TCodeTextCoding::Detect(bytes, f.Encoding);
    FCharset = f.Charset;
    // The detected encoding replaces the configured one before decoding; the setting only goes
    // into the detection.
    f.Encoding = FCoding.Encoding;
    SyntaxMemo->SetText(f.Decode(bytes), false);
    SyntaxMemo->setModified(false);
    SyntaxMemo->Hint = path;
    applyEolMode();
    SetDFilename(path);
    return true;
}

// Writes with the encoding of FCoding and the line break setting last recorded by InitCharset. A
// failed write leaves the modified state and the file name alone, so the text still counts as
// unsaved.
bool TformEditorEX::SaveToFile(const QString& path, QString* error)
{
    TEditorTextFormat f;
    f.Encoding = FCoding.Encoding;
    f.LineBreak = FLineBreakSetting;
    f.Charset = FCharset;
    // UTF-16 writes its byte-order mark itself; a UTF-8 file read with one keeps it.
    const QString text = SyntaxMemo->Text();
    // Encoding 3 is UTF-8: the text "a" with its mark is passed on as U+FEFF followed by "a",
    // which becomes the bytes EF BB BF 61.
    if (!f.SaveFile(path, FCoding.Bom && f.Encoding == 3 ? QChar(0xFEFF) + text : text, error))
        return false;
    SyntaxMemo->setModified(false);
    SyntaxMemo->Hint = path;
    SetDFilename(path);
    return true;
}

QString TformEditorEX::StatusText(int panel) const
{
    // A panel number outside 0 to 3 gives an empty text.
    return panel >= 0 && panel < 4 ? FPanels[panel]->text() : QString();
}

void TformEditorEX::updateCaretStatus()
{
    MemoCommands::ShowCaretStatus(SyntaxMemo, FPanels[0], FPanels[1]);
}

QMenu* TformEditorEX::CreatePopupMenu()
{
    return FPopup->Create(this);
}

// Watches the memo's focus and keys. Only Ctrl+J is consumed; everything else goes on to the memo.
bool TformEditorEX::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == SyntaxMemo && event->type() == QEvent::FocusIn && SQLEditorHost().EnableEditMenu)
        SQLEditorHost().EnableEditMenu();
    if (watched == SyntaxMemo && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tests for Ctrl among the modifiers, so Ctrl+Shift+J opens the list as well. Returning
        // true keeps the key from reaching the memo.
        if (key->key() == Qt::Key_J && (key->modifiers() & Qt::ControlModifier)) {
            ShowCompletion();
            return true;
        }
    }
    if (watched == SyntaxMemo && event->type() == QEvent::KeyRelease)
        updateCaretStatus(); // the Insert key switches overwrite mode without moving the caret
    return QWidget::eventFilter(watched, event);
}

// CanClose may veto, and then Closed is not called. Without a CanClose callback the editor simply
// closes.
void TformEditorEX::closeEvent(QCloseEvent* event)
{
    if (CanClose && !CanClose(this)) {
        event->ignore();
        return;
    }
    if (Closed)
        Closed();
    event->accept();
}
