/*
 * Builds the commands of an editor memo as named QAction objects, puts them into a context menu,
 * and runs them from the keyboard through an event filter on the memo. The constructor registers
 * the commands, Create arranges them into a new menu together with the items supplied by the
 * owner, and a triggered command ends by refreshing the enabled and checked states. The filter
 * handles a key in two passes: it claims the ShortcutOverride event, then acts on the KeyPress
 * that follows. The same filter feeds the incremental search, while macros and user ranges keep
 * their state in members that the refresh reads.
 */
#include "editor/MemoPopup.h"

#include "editor/FormMultiReplace.h"
#include "editor/FrameecSQL.h"
#include "editor/MemoCommands.h"

#include <QAction>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QSaveFile>
#include <QToolTip>
#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexer.h>
#include <Qsci/qscimacro.h>

namespace {

// User ranges are anchored by Scintilla markers because a marker moves with its line when text is
// inserted or removed above it, which a stored line number would not do.
constexpr int UserRangeOpenMarker = 22;   // first line of an expanded user range
constexpr int UserRangeClosedMarker = 23; // first line of a collapsed one
constexpr int UserRangeEndMarker = 24;    // last line (not drawn)

// Packs the first chord of a sequence into one integer of key and modifiers, the form in which
// eventFilter reads a key event. Ctrl+L becomes 0x04000000 | 0x4C = 0x0400004C. An empty sequence
// gives 0, so an action without a shortcut does not match a key such as Ctrl+L.
int combined(const QKeySequence& key)
{
    return key.isEmpty() ? 0 : key[0].toCombined();
}

} // namespace

// Without a given parent the popup belongs to the memo and is destroyed with it. The commands keep
// the plain memo pointer, so with another parent none of them may be triggered once the memo is
// gone.
TMemoPopup::TMemoPopup(TSynMemo* memo, TMemoBookmarks* bookmarks, TStyle style, QObject* parent)
    : QObject(parent ? parent : memo)
    , m_memo(memo)
    , m_bookmarks(bookmarks)
    , m_style(style)
    , m_macro(new QsciMacro(memo))
{
    m_memo->markerDefine(QsciScintilla::BoxedMinus, UserRangeOpenMarker);
    m_memo->markerDefine(QsciScintilla::BoxedPlus, UserRangeClosedMarker);
    m_memo->markerDefine(QsciScintilla::Invisible, UserRangeEndMarker);

    // The style only decides which keys are bound. A command given an empty key string stays in
    // the menu but gets no entry in m_keys, so in the Code style Ctrl+L and Ctrl+U do not run the
    // case commands.
    const bool sql = style == TStyle::SQL;
    TSynMemo* m = memo;
    add(QStringLiteral("ecUndo"), QStringLiteral("&Undo"), QStringLiteral("Ctrl+Z"), [m] { m->undo(); });
    add(QStringLiteral("ecRedo"), QStringLiteral("&Redo"), QStringLiteral("Ctrl+Shift+Z"), [m] { m->redo(); });
    add(QStringLiteral("ecCopyAsRTF"), QStringLiteral("Copy As RTF"), QString(), [m] { MemoCommands::CopyAsRtf(m); });
    add(QStringLiteral("ecExportHTML"), QStringLiteral("Export to HTML"), QString(), [this] { AskExportHtml(); });
    add(QStringLiteral("ecLowerCase"), QStringLiteral("Selection Lower Case"), sql ? QStringLiteral("Ctrl+L") : QString(),
        [m] { MemoCommands::LowerSelection(m); });
    add(QStringLiteral("ecUpperCase"), QStringLiteral("Selection Upper Case"), sql ? QStringLiteral("Ctrl+U") : QString(),
        [m] { MemoCommands::UpperSelection(m); });
    add(QStringLiteral("ecIndent"), QStringLiteral("&Indent"), sql ? QStringLiteral("Ctrl+Shift+I") : QStringLiteral("Ctrl+Tab"),
        [m] { MemoCommands::IndentLines(m, true); });
    add(QStringLiteral("ecUnindent"), QStringLiteral("&Unindent"),
        sql ? QStringLiteral("Ctrl+Shift+U") : QStringLiteral("Shift+Tab"), [m] { MemoCommands::IndentLines(m, false); });
    add(QStringLiteral("ecCommentLines"), QStringLiteral("Comment Lines"), QString(), [this] {
        // The marks are asked for when the command runs, so CommentMarks may be set after
        // construction and may change its answer with the language. The inner lambda holds c by
        // reference and is valid only during this call.
        const TCommentMarks c = CommentMarks ? CommentMarks() : TCommentMarks{QStringLiteral("--"), QString(), QString()};
        MemoCommands::TransformLines(m_memo, [&c](const QStringList& l) {
            return MemoText::CommentLines(l, c.Line, c.BlockStart, c.BlockEnd);
        });
    });
    add(QStringLiteral("ecUncommentLines"), QStringLiteral("Uncomment Lines"), QString(), [this] {
        const TCommentMarks c = CommentMarks ? CommentMarks() : TCommentMarks{QStringLiteral("--"), QString(), QString()};
        MemoCommands::TransformLines(m_memo, [&c](const QStringList& l) {
            return MemoText::UncommentLines(l, c.Line, c.BlockStart, c.BlockEnd);
        });
    });
    add(QStringLiteral("ecSortAscending"), QStringLiteral("&Ascending"), QString(), [m] { MemoCommands::SortLines(m, true); });
    add(QStringLiteral("ecSortDescending"), QStringLiteral("&Descending"), QString(), [m] { MemoCommands::SortLines(m, false); });
    add(QStringLiteral("ecFullCollapse"), QStringLiteral("Full Collapse"), QString(), [m] { MemoCommands::FullCollapse(m); });
    add(QStringLiteral("ecFullExpand"), QStringLiteral("Full Expand"), QString(), [m] { MemoCommands::FullExpand(m); });
    add(QStringLiteral("ecInSelCollapse"), QStringLiteral("Collapse in selection"), QString(),
        [m] { MemoCommands::FoldSelection(m, true); });
    add(QStringLiteral("ecInSelExpand"), QStringLiteral("Expand in selection"), QString(),
        [m] { MemoCommands::FoldSelection(m, false); });
    add(QStringLiteral("ecToggleFolding"), QStringLiteral("Toggle Folding"), QString(), [m] { MemoCommands::ToggleFolding(m); });
    add(QStringLiteral("ecToggleCollapse"), QStringLiteral("Toggle Collapse"), sql ? QStringLiteral("Ctrl+-") : QString(),
        [m] { MemoCommands::ToggleCollapse(m); });
    add(QStringLiteral("ecToggleCollapseNearest"), QStringLiteral("Toggle Collapse Nearest"), QStringLiteral("Ctrl+="),
        [m] { MemoCommands::ToggleCollapseNearest(m); });
    add(QStringLiteral("ecToggleLineNumbers"), QStringLiteral("Toggle line numbers visible"), QString(),
        [m] { MemoCommands::ToggleLineNumbers(m); });
    add(QStringLiteral("ecToggleCase"), QStringLiteral("Selection Toggle Case"), QString(),
        [m] { MemoCommands::ToggleSelectionCase(m); });
    add(QStringLiteral("ecToggleNonPrinted"), QStringLiteral("Show non printed"), QString(),
        [m] { MemoCommands::ToggleNonPrinted(m); });
    add(QStringLiteral("ecToggleWordWrap"), QStringLiteral("Word wrap"), QString(), [m] { MemoCommands::ToggleWordWrap(m); });
    add(QStringLiteral("ecAddUserRange"), QStringLiteral("Add user range"), QString(), [this] { AddUserRange(); });
    add(QStringLiteral("ecToggleUserRange"), QStringLiteral("Toggle user range"), QString(), [this] { ToggleUserRange(); });
    add(QStringLiteral("ecClearUserRanges"), QStringLiteral("Clear user ranges"), QString(), [this] { ClearUserRanges(); });
    add(QStringLiteral("ecIncrementalSearch"), QStringLiteral("Incremental search"), QStringLiteral("Ctrl+E"),
        [this] { StartIncrementalSearch(); });
    add(QStringLiteral("ecMultiReplace"), QStringLiteral("Multi replace"), QString(), [this] { TformMultiReplace::Execute(m_memo); });
    // The editing commands for a memo shown without the main window's.
    add(QStringLiteral("EditCopy"), QStringLiteral("&Copy"), QString(), [m] { m->copy(); });
    add(QStringLiteral("EditCut"), QStringLiteral("Cu&t"), QString(), [m] { m->cut(); });
    add(QStringLiteral("EditPaste"), QStringLiteral("&Paste"), QString(), [m] { m->paste(); });
    add(QStringLiteral("EditSelectAll"), QStringLiteral("Select &All"), QString(), [m] { m->selectAll(); });
    add(QStringLiteral("ecMacroRecord"), QStringLiteral("Record"), QString(), [this] { StartRecording(); });
    add(QStringLiteral("ecMacroPlay"), QStringLiteral("Play"), QString(), [this] { PlayMacro(); });
    add(QStringLiteral("ecMacroStop"), QStringLiteral("Stop"), QString(), [this] { StopRecording(); });
    add(QStringLiteral("ecMacroCancel"), QStringLiteral("Cancel"), QString(), [this] { CancelRecording(); });

    // Filter and refresh come last: updateStates looks commands up by name and uses the results
    // without a null check, so the commands it names must already be registered.
    m_memo->installEventFilter(this);
    updateStates();
}

// A list kept by hand beside the add() calls of the constructor. A key changed there has to be
// changed here too. It also holds Ctrl+J, Ctrl+Space and Ctrl+Alt+U, which the constructor does
// not bind.
QStringList TMemoPopup::CommandKeys()
{
    return {QStringLiteral("Ctrl+Z"),       QStringLiteral("Ctrl+Shift+Z"), QStringLiteral("Ctrl+L"),
            QStringLiteral("Ctrl+U"),       QStringLiteral("Ctrl+Shift+I"), QStringLiteral("Ctrl+Shift+U"),
            QStringLiteral("Ctrl+Tab"),     QStringLiteral("Shift+Tab"),    QStringLiteral("Ctrl+-"),
            QStringLiteral("Ctrl+="),       QStringLiteral("Ctrl+E"),       QStringLiteral("Ctrl+J"),
            QStringLiteral("Ctrl+Space"),   QStringLiteral("Ctrl+Alt+U")};
}

// Creates one command, files it under its object name and, when it has a key, under its combined
// key code. Inserting into m_keys replaces an earlier entry, so of two commands with the same key
// the one added last would get it.
QAction* TMemoPopup::add(const QString& name, const QString& caption, const QString& keys, std::function<void()> run)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    if (!keys.isEmpty()) {
        const QKeySequence key(keys, QKeySequence::PortableText);
        // The key is shown in the menu; the memo's key filter runs the command.
        a->setShortcut(key);
        // With this context the shortcut does not fire from the memo by itself, so a key press
        // does not run the command a second time beside the event filter.
        a->setShortcutContext(Qt::WidgetShortcut);
        // Undo and redo stay with the editor component, which binds the same keys.
        if (name != QLatin1String("ecUndo") && name != QLatin1String("ecRedo"))
            m_keys.insert(combined(key), a);
    }
    // The refresh runs after the command, so that changes such as a new undo step or a switched
    // display option show in the states at once.
    connect(a, &QAction::triggered, this, [this, run = std::move(run)] {
        run();
        updateStates();
    });
    m_commands << a;
    return a;
}

// Finds a command by its exact object name and returns null for an unknown one. Create relies on
// that null to leave out shared names that have no counterpart here, such as "actFind" without a
// main window.
QAction* TMemoPopup::Command(const QString& name) const
{
    for (QAction* a : m_commands)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

// Recomputes the states from the memo, the recording flag and the range list instead of tracking
// changes. Edits made outside the commands do not call it, which is why Create calls it again
// before the menu is shown.
void TMemoPopup::updateStates()
{
    Command(QStringLiteral("ecUndo"))->setEnabled(m_memo->CanUndo());
    Command(QStringLiteral("ecRedo"))->setEnabled(m_memo->isRedoAvailable());
    Command(QStringLiteral("ecMacroRecord"))->setEnabled(!m_recording);
    Command(QStringLiteral("ecMacroPlay"))->setEnabled(!m_recording && HasMacro());
    Command(QStringLiteral("ecMacroStop"))->setEnabled(m_recording);
    Command(QStringLiteral("ecMacroCancel"))->setEnabled(m_recording);
    // The display toggles carry a check mark that shows what is on.
    const auto mark = [this](const char* name, bool on) {
        // Triggering a checkable action flips its check mark before the command runs. Setting the
        // mark from the memo's real state afterwards keeps the two from drifting apart.
        QAction* a = Command(QLatin1String(name));
        a->setCheckable(true);
        a->setChecked(on);
    };
    // Both conditions are needed: a margin set up for line numbers but with width 0 shows nothing
    // and counts as off.
    mark("ecToggleLineNumbers", m_memo->marginLineNumbers(0) && m_memo->marginWidth(0) > 0);
    mark("ecToggleNonPrinted", m_memo->whitespaceVisibility() != QsciScintilla::WsInvisible);
    mark("ecToggleWordWrap", m_memo->wrapMode() != QsciScintilla::WrapNone);
    Command(QStringLiteral("ecToggleUserRange"))->setEnabled(!m_ranges.isEmpty());
    Command(QStringLiteral("ecClearUserRanges"))->setEnabled(!m_ranges.isEmpty());
}

// The menu and its submenus are new on each call, but the commands in them belong to this object
// or to the owner of the shared actions. Deleting the menu therefore leaves the commands alive for
// the next one.
QMenu* TMemoPopup::Create(QWidget* parent)
{
    updateStates();
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("PopupEditor"));
    const auto shared = [this, menu](const QStringList& names) {
        for (const QString& name : names) {
            // An action of the main window wins over the memo's own command of the same name. For
            // "EditCopy" the memo's command is used only when SharedAction is unset or returns
            // null.
            if (QAction* a = SharedAction ? SharedAction(name) : nullptr)
                menu->addAction(a);
            else if (QAction* own = Command(name)) // without a main window: the memo's own
                menu->addAction(own);
        }
    };
    const auto cmd = [this](QMenu* in, const char* name) { in->addAction(Command(QLatin1String(name))); };
    shared(SharedTop);
    menu->addSeparator();
    for (const char* name : {"ecUndo", "ecRedo", "ecCopyAsRTF", "ecExportHTML", "ecLowerCase", "ecUpperCase", "ecIndent",
                             "ecUnindent", "ecCommentLines", "ecUncommentLines"})
        cmd(menu, name);
    QMenu* sort = menu->addMenu(QStringLiteral("Sort lines"));
    cmd(sort, "ecSortAscending");
    cmd(sort, "ecSortDescending");
    QMenu* toggle = menu->addMenu(QStringLiteral("Toggle"));
    for (const char* name : {"ecFullCollapse", "ecFullExpand", "ecInSelCollapse", "ecInSelExpand", "ecToggleFolding",
                             "ecToggleCollapse", "ecToggleCollapseNearest", "ecToggleLineNumbers", "ecToggleCase",
                             "ecToggleNonPrinted"})
        cmd(toggle, name);
    for (QAction* a : std::as_const(ToggleActions))
        toggle->addAction(a);
    cmd(toggle, "ecToggleWordWrap");
    QMenu* ranges = menu->addMenu(QStringLiteral("User ranges"));
    for (const char* name : {"ecAddUserRange", "ecToggleUserRange", "ecClearUserRanges"})
        cmd(ranges, name);
    menu->addSeparator();
    shared(SharedFind);
    cmd(menu, "ecIncrementalSearch");
    cmd(menu, "ecMultiReplace");
    QMenu* macros = menu->addMenu(QStringLiteral("Macros"));
    for (const char* name : {"ecMacroRecord", "ecMacroPlay", "ecMacroStop", "ecMacroCancel"})
        cmd(macros, name);
    if (m_bookmarks) {
        menu->addSeparator();
        m_bookmarks->AddMenus(menu);
    }
    if (!SharedEnd.isEmpty() || !DocumentActions.isEmpty())
        menu->addSeparator();
    shared(SharedEnd);
    for (QAction* a : std::as_const(DocumentActions)) {
        if (a)
            menu->addAction(a);
        else
            menu->addSeparator();
    }
    return menu;
}

void TMemoPopup::Popup(const QPoint& pos)
{
    // exec blocks until the menu closes, so the menu can be deleted as soon as it returns.
    std::unique_ptr<QMenu> menu(Create(m_memo));
    menu->exec(m_memo->mapToGlobal(pos));
}

// --- keys ------------------------------------------------------------------------------------------

bool TMemoPopup::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true from here ends the handling of an event, and returning the base result lets
    // the memo go on with it. Qt sends ShortcutOverride first; accepting it makes the key arrive
    // as a KeyPress instead of firing a shortcut. For Ctrl+L in the SQL style the first pass
    // accepts the event and the second triggers the command.
    if (watched != m_memo)
        return QObject::eventFilter(watched, event);
    // The focus event itself is not consumed: it falls through to the next test and reaches the
    // memo as usual.
    if (event->type() == QEvent::FocusOut && m_searching)
        endSearch();
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const int code = key->keyCombination().toCombined();
    QAction* command = m_keys.value(code);
    // The templates of the main window: the editor component's key map would take its key.
    if (!command && SharedAction)
        for (const QString& name : std::as_const(SharedEnd))
            if (QAction* a = SharedAction(name); a && a->isEnabled() && combined(a->shortcut()) == code)
                command = a;
    // Pressing Shift for a capital letter or Ctrl on the way to Ctrl+E sends a key event of its
    // own, which must not end the search.
    const bool modifierOnly = key->key() == Qt::Key_Control || key->key() == Qt::Key_Shift || key->key() == Qt::Key_Alt
                              || key->key() == Qt::Key_Meta || key->key() == Qt::Key_AltGr;
    if (m_searching && !modifierOnly) {
        const bool ctrl = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        const bool typed = !ctrl && !key->text().isEmpty() && key->text().at(0).isPrint();
        const bool handled = typed || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Escape
                             || (command && command->objectName() == QLatin1String("ecIncrementalSearch"));
        // This pass only claims the key; the pattern changes in the KeyPress pass, otherwise one
        // keystroke would be added twice. A key the search does not use is left to the normal
        // handling here.
        if (event->type() == QEvent::ShortcutOverride) {
            if (handled)
                event->accept();
            return handled ? true : QObject::eventFilter(watched, event);
        }
        if (typed) {
            m_search += key->text();
            // Searching again from the original caret, not from the current match, lets a match
            // grow in place. In "car cat" with the caret at 0, "ca" selects 0 to 2 and "cat" then
            // selects 4 to 7; Backspace returns to 0 to 2.
            searchFrom(m_searchStart, false);
            return true;
        }
        if (key->key() == Qt::Key_Backspace) {
            m_search.chop(1);
            searchFrom(m_searchStart, false);
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            endSearch();
            return true;
        }
        if (command && command->objectName() == QLatin1String("ecIncrementalSearch")) {
            // Starting at the end of the selection skips the match that is already selected. The
            // command is not triggered here, since that would restart the search with an empty
            // pattern.
            searchFrom(m_memo->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND), true);
            return true;
        }
        // Any other key ends the search and does its own work.
        endSearch();
    }
    // The enabled test comes first, so a command of the memo that can run keeps its key even if
    // the window has an action for it.
    if ((!command || !command->isEnabled()) && event->type() == QEvent::ShortcutOverride && windowTakes(code)) {
        // Not accepted: the window's action gets the key, not the editor component.
        event->ignore();
        return true;
    }
    if (!command || !command->isEnabled())
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    command->trigger();
    return true;
}

// Decides whether a key bound in the editor component should go to an action of the memo's window
// instead. The binding is tested first, so the search through the window's actions is made only
// for keys the component would otherwise claim.
bool TMemoPopup::windowTakes(int code) const
{
    // Only the keys the editor component binds, and never its clipboard and undo keys: the
    // window's actions of those act on the focused editor anyway.
    const QsciCommand* bound = m_memo->standardCommands()->boundTo(code);
    if (!bound)
        return false;
    switch (bound->command()) {
    case QsciCommand::Undo:
    case QsciCommand::Redo:
    case QsciCommand::SelectionCut:
    case QsciCommand::SelectionCopy:
    case QsciCommand::Paste:
    case QsciCommand::SelectAll:
        return false;
    default:
        break;
    }
    const QKeySequence key(QKeyCombination::fromCombined(code));
    // An action counts only if it could fire now: same shortcut, enabled, visible, and with a
    // context that reaches the memo. Otherwise the key would be taken from the editor and then do
    // nothing.
    for (const QAction* a : m_memo->window()->findChildren<QAction*>()) {
        if (a->shortcut() != key || !a->isEnabled() || !a->isVisible())
            continue;
        switch (a->shortcutContext()) {
        case Qt::WindowShortcut:
        case Qt::ApplicationShortcut:
            return true;
        case Qt::WidgetWithChildrenShortcut:
            // This context covers a widget and its descendants, so the action's parent has to be
            // an ancestor of the memo. If it is not, the loop goes on to the next action.
            if (const auto* owner = qobject_cast<const QWidget*>(a->parent()); owner && owner->isAncestorOf(m_memo))
                return true;
            break;
        // Such a shortcut needs the focus on its own widget. The popup's own actions have this
        // context, so they are not mistaken for actions of the window.
        case Qt::WidgetShortcut:
            break;
        }
    }
    return false;
}

// --- macros ----------------------------------------------------------------------------------------

void TMemoPopup::StartRecording()
{
    if (m_recording)
        return;
    m_macro->clear();
    m_macro->startRecording();
    m_recording = true;
    updateStates();
}

void TMemoPopup::StopRecording()
{
    if (!m_recording)
        return;
    m_macro->endRecording();
    m_recording = false;
    updateStates();
}

// Differs from StopRecording only in clearing the macro, which leaves Play disabled.
void TMemoPopup::CancelRecording()
{
    if (!m_recording)
        return;
    m_macro->endRecording();
    m_macro->clear();
    m_recording = false;
    updateStates();
}

void TMemoPopup::PlayMacro()
{
    if (m_recording || !HasMacro())
        return;
    // Grouping the playback makes a single undo take back the whole macro. The two calls must stay
    // paired.
    m_memo->beginUndoAction();
    m_macro->play();
    m_memo->endUndoAction();
}

// Judges by the saved text form, which is empty when nothing has been recorded.
bool TMemoPopup::HasMacro() const
{
    return !m_macro->save().isEmpty();
}

// --- incremental search ----------------------------------------------------------------------------

void TMemoPopup::StartIncrementalSearch()
{
    m_searching = true;
    m_search.clear();
    // This is a byte position, like the other positions of the search, and stays fixed until the
    // next start.
    m_searchStart = m_memo->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    QToolTip::showText(m_memo->mapToGlobal(QPoint(4, 4)), QStringLiteral("Incremental search:"), m_memo);
}

// Selects the first match at or after a byte position. An empty pattern puts the caret back to
// where the search began. When nothing is found the selection stays as it was and only the tooltip
// says so.
void TMemoPopup::searchFrom(long from, bool next)
{
    // Scintilla counts in bytes, so offsets and lengths come from the UTF-8 form: "né" is two
    // characters but extends the selection by 3.
    const QByteArray pattern = m_search.toUtf8();
    QString note = QStringLiteral("Incremental search: ") + m_search;
    if (pattern.isEmpty()) {
        m_memo->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(m_searchStart), m_searchStart);
    } else {
        const long length = m_memo->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        auto find = [&](long start) {
            // The target is set anew for each attempt, since a second search has to cover a
            // different stretch of the text.
            m_memo->SendScintilla(QsciScintillaBase::SCI_SETTARGETSTART, static_cast<unsigned long>(start));
            m_memo->SendScintilla(QsciScintillaBase::SCI_SETTARGETEND, static_cast<unsigned long>(length));
            m_memo->SendScintilla(QsciScintillaBase::SCI_SETSEARCHFLAGS, 0UL);
            return m_memo->SendScintilla(QsciScintillaBase::SCI_SEARCHINTARGET, static_cast<unsigned long>(pattern.size()),
                                         pattern.constData());
        };
        long found = find(from);
        // Ctrl+E at the last occurrence goes round to the first.
        if (found < 0 && next)
            found = find(0);
        if (found >= 0) {
            m_memo->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(found),
                                  static_cast<long>(found + pattern.size()));
            m_memo->SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
        } else {
            note += QStringLiteral(" (not found)");
        }
    }
    QToolTip::showText(m_memo->mapToGlobal(QPoint(4, 4)), note, m_memo);
}

// Leaves the pattern and the selection alone: the last match stays selected and SearchText still
// answers until the next search starts.
void TMemoPopup::endSearch()
{
    m_searching = false;
    QToolTip::hideText();
}

// --- user ranges -----------------------------------------------------------------------------------

bool TMemoPopup::AddUserRange()
{
    if (!m_memo->hasSelectedText())
        return false;
    int l1 = 0, i1 = 0, l2 = 0, i2 = 0;
    m_memo->getSelection(&l1, &i1, &l2, &i2);
    if (i2 == 0 && l2 > l1)
        --l2;
    // Collapsing hides the lines after the first, so a range needs at least two.
    if (l2 <= l1)
        return false;
    TUserRange r;
    r.StartHandle = m_memo->markerAdd(l1, UserRangeOpenMarker);
    r.EndHandle = m_memo->markerAdd(l2, UserRangeEndMarker);
    m_ranges << r;
    updateStates();
    return true;
}

bool TMemoPopup::ToggleUserRange()
{
    int line = 0, index = 0;
    m_memo->getCursorPosition(&line, &index);
    int best = -1, bestSize = 0;
    for (int i = 0; i < m_ranges.size(); ++i) {
        const int first = m_memo->markerLine(m_ranges[i].StartHandle);
        const int last = m_memo->markerLine(m_ranges[i].EndHandle);
        // Edits can remove a marker, which gives line -1, or bring both markers onto one line.
        // Such a range is skipped but stays in the list.
        if (first < 0 || last <= first || line < first || line > last)
            continue;
        if (best < 0 || last - first < bestSize) {
            best = i;
            bestSize = last - first;
        }
    }
    if (best < 0)
        return false;
    TUserRange& r = m_ranges[best];
    // Both lines are read before the start marker is deleted, because its handle no longer leads
    // to a line afterwards.
    const int first = m_memo->markerLine(r.StartHandle);
    const int last = m_memo->markerLine(r.EndHandle);
    m_memo->markerDeleteHandle(r.StartHandle);
    r.Collapsed = !r.Collapsed;
    if (r.Collapsed) {
        // The caret moves to the line that stays visible before the others are hidden; it could
        // otherwise be left inside them.
        m_memo->setCursorPosition(first, 0);
        // The first line is left out as the visible head of the range: collapsing 5 to 9 hides 6
        // to 9.
        m_memo->SendScintilla(QsciScintillaBase::SCI_HIDELINES, static_cast<unsigned long>(first + 1), static_cast<long>(last));
    } else {
        m_memo->SendScintilla(QsciScintillaBase::SCI_SHOWLINES, static_cast<unsigned long>(first + 1), static_cast<long>(last));
    }
    // The symbol belongs to the marker number, so changing it takes a new marker, and its new
    // handle must replace the old one for the next toggle.
    r.StartHandle = m_memo->markerAdd(first, r.Collapsed ? UserRangeClosedMarker : UserRangeOpenMarker);
    return true;
}

void TMemoPopup::ClearUserRanges()
{
    // Shows all lines at once instead of going through the list, so lines of a range that has lost
    // its markers come back too.
    if (m_memo->lines() > 0)
        m_memo->SendScintilla(QsciScintillaBase::SCI_SHOWLINES, 0UL, static_cast<long>(m_memo->lines() - 1));
    for (int marker : {UserRangeOpenMarker, UserRangeClosedMarker, UserRangeEndMarker})
        m_memo->markerDeleteAll(marker);
    m_ranges.clear();
    updateStates();
}

// --- HTML export -----------------------------------------------------------------------------------

void TMemoPopup::AskExportHtml()
{
    auto* parent = m_memo->window();
    const QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Export to HTML"), QString(),
                                                      QStringLiteral("HTML files (*.html *.htm);;All files (*)"));
    // An empty path means that the dialog was cancelled.
    if (path.isEmpty())
        return;
    QString error;
    if (!MemoCommands::ExportHtml(m_memo, path, &error))
        QMessageBox::warning(parent, QStringLiteral("Export to HTML"), QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + error);
}
