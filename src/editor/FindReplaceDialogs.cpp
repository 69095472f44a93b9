/*
 * Shows the find and replace dialogs and carries out their searches on a memo. RunDialog opens a
 * TSearchDialog on a TMemoSearch; a search button copies the fields into that object through
 * finish, and the dialog's result selects FindFirst or Replace. TFindReplace works in character
 * offsets while Scintilla takes byte positions of UTF-8 text, so each search converts the
 * selection one way and the match the other. Search text, options and histories stay in
 * TMemoSearch, which lets FindNext repeat a search without a dialog.
 */
#include "editor/FindReplaceDialogs.h"

#include "editor/FrameecSQL.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <Qsci/qsciscintilla.h>

namespace {

constexpr int HistorySize = 20;

// Character offsets here count in the string this returns, so the conversions to and from byte
// positions must be given that same string.
QString memoText(QsciScintilla* memo)
{
    if (auto* syn = qobject_cast<TSynMemo*>(memo))
        return syn->Text();
    return memo->text();
}

/// The character offset of a byte position of the memo's UTF-8 text.
qsizetype charOffset(const QString& text, qint64 bytePos)
{
    // Adds up the UTF-8 size of each character until the position is reached: in "aé€b" byte 6 is
    // 1 + 2 + 3, so the offset is 3. A position beyond the end gives the text's length.
    qint64 bytes = 0;
    qsizetype i = 0;
    while (i < text.size() && bytes < bytePos) {
        const char16_t c = text[i].unicode();
        if (c < 0x80)
            bytes += 1;
        else if (c < 0x800)
            bytes += 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < text.size()) {
            bytes += 4;
            // A surrogate pair is two QChars but one character of four bytes, so its second half
            // is stepped over as well.
            ++i;
        } else
            bytes += 3;
        ++i;
    }
    return i;
}

// Start equal to End means that nothing is selected and both give the caret.
struct TSelection {
    qsizetype Start = 0, End = 0; // character offsets
};

// Scintilla reports the lower end as the start wherever the caret is, so Start is not above End
// even for a selection made backward.
TSelection selectionOf(QsciScintilla* memo, const QString& text)
{
    const qint64 a = memo->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    const qint64 b = memo->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
    return {charOffset(text, a), charOffset(text, b)};
}

// `text` must be the memo's present text, or the byte positions land elsewhere. Start and End are
// passed in ascending order, as Utf8Offsets requires.
void selectMatch(QsciScintilla* memo, const QString& text, const TSearchMatch& m)
{
    const QList<qint64> bytes = TFindReplace::Utf8Offsets(text, {m.Start, m.End()});
    memo->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(bytes[0]), static_cast<long>(bytes[1]));
    memo->SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
}

} // namespace

TMemoSearch::TMemoSearch(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("MemoSearch"));
    ShowMessage = [](const QString& message) { QMessageBox::information(nullptr, QStringLiteral("Find"), message); };
    // The answers Replace expects: 1 replaces this match, 0 skips it, 2 replaces it and the rest
    // without asking, and a negative value stops.
    AskReplace = [](const QString& question) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Replace"), question,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll | QMessageBox::Cancel);
        switch (box.exec()) {
        case QMessageBox::Yes:
            return 1;
        case QMessageBox::No:
            return 0;
        case QMessageBox::YesToAll:
            return 2;
        default:
            return -1;
        }
    };
}

// Keeps the newest text first and each text once: remembering "b" in a, b, c gives b, a, c. Beyond
// HistorySize the oldest entries go.
void TMemoSearch::remember(QStringList& history, const QString& text)
{
    if (text.isEmpty())
        return;
    history.removeAll(text);
    history.prepend(text);
    while (history.size() > HistorySize)
        history.removeLast();
}

// `fromScopeEdge` marks the first search from the dialog, which honours the origin and scope
// options; a repeated search just goes on from the selection. Returns false after showing a
// message when the pattern is unusable or nothing is found.
bool TMemoSearch::find(QsciScintilla* memo, bool fromScopeEdge, bool backward)
{
    // The direction is set on a copy, so a single search backward does not change the stored
    // option.
    TSearchOptions o = Options;
    o.Backward = backward;
    const TFindReplace fr(SearchText, o);
    if (const QString problem = fr.Problem(); !problem.isEmpty()) {
        ShowMessage(problem);
        return false;
    }
    // Comes after the check, so an unusable search text does not enter the history.
    remember(SearchHistory, SearchText);
    const QString text = memoText(memo);
    const TSelection sel = selectionOf(memo, text);
    qsizetype scopeStart = 0, scopeEnd = text.size();
    // Only the first search is held to the selection. Each match found becomes the new selection,
    // so a repeated search would otherwise be confined to the match it just found.
    if (o.SelectedOnly && sel.End > sel.Start && fromScopeEdge) {
        scopeStart = sel.Start;
        scopeEnd = sel.End;
    }
    // Starts beyond the selection in the search direction, so that the match selected last is not
    // found again: with 10 to 13 selected, forward starts at 13, and backward wants a match ending
    // at 10 or before.
    qsizetype from = backward ? sel.Start : sel.End;
    if (fromScopeEdge && (o.EntireScope || o.SelectedOnly))
        from = backward ? scopeEnd : scopeStart;
    const TSearchMatch m = fr.Find(text, from, scopeStart, scopeEnd);
    if (!m.Found()) {
        ShowMessage(QStringLiteral("Search string '%1' not found.").arg(SearchText));
        return false;
    }
    selectMatch(memo, text, m);
    return true;
}

bool TMemoSearch::FindFirst(QsciScintilla* memo)
{
    return find(memo, true, Options.Backward);
}

bool TMemoSearch::FindNext(QsciScintilla* memo, bool backward)
{
    return find(memo, false, backward);
}

// Returns how many matches were replaced, or -1 when the search text cannot be used. With the
// prompt on, it walks through all matches even when `all` is false, asking at each.
int TMemoSearch::Replace(QsciScintilla* memo, bool all)
{
    const TFindReplace fr(SearchText, Options);
    if (const QString problem = fr.Problem(); !problem.isEmpty()) {
        ShowMessage(problem);
        return -1;
    }
    remember(SearchHistory, SearchText);
    remember(ReplaceHistory, ReplaceText);
    QString text = memoText(memo);
    const TSelection sel = selectionOf(memo, text);
    qsizetype scopeStart = 0, scopeEnd = text.size();
    if (Options.SelectedOnly && sel.End > sel.Start) {
        scopeStart = sel.Start;
        scopeEnd = sel.End;
    }
    const bool backward = Options.Backward;
    // Unlike find, this starts at the near edge of the selection, so an occurrence that is already
    // selected is itself replaced.
    qsizetype from = backward ? sel.End : sel.Start;
    if (Options.EntireScope || Options.SelectedOnly)
        from = backward ? scopeEnd : scopeStart;

    int count = 0;
    bool anyMatch = false;
    bool askEach = Options.Prompt;
    // Groups all the replacements into one step for undo. Every way out of the loop is a break, so
    // endUndoAction below is always reached.
    memo->beginUndoAction();
    for (;;) {
        const TSearchMatch m = fr.Find(text, from, scopeStart, scopeEnd);
        if (!m.Found())
            break;
        anyMatch = true;
        // Also needed without a prompt, because the replacement below goes into whatever is
        // selected.
        selectMatch(memo, text, m);
        if (askEach) {
            const int answer = AskReplace(QStringLiteral("Replace this occurrence of '%1'?").arg(SearchText));
            // Stopping keeps the replacements made so far.
            if (answer < 0)
                break;
            if (answer == 0) {
                from = backward ? m.Start : m.End();
                continue;
            }
            if (answer == 2)
                askEach = false;
        }
        const QString with = fr.Replacement(text, m, ReplaceText);
        const QByteArray bytes = with.toUtf8();
        memo->SendScintilla(QsciScintillaBase::SCI_REPLACESEL, 0UL, bytes.constData());
        // The offsets must refer to the memo as it now is, so the text is read again after each
        // replacement.
        text = memoText(memo);
        ++count;
        // The scope grows or shrinks with its contents: replacing "cat" by "horse" moves an end of
        // 40 to 42.
        scopeEnd += with.size() - m.Length;
        // Continues outside the inserted text, so replacing "a" by "aa" does not find its own
        // result and run forever.
        from = backward ? m.Start : m.Start + with.size();
        // Tests the option and not `askEach`, which Yes to All clears; the loop must still go on
        // through the rest in that case.
        if (!all && !Options.Prompt) {
            // Without a prompt Replace puts in one replacement and selects the next match.
            const TSearchMatch next = fr.Find(text, from, scopeStart, scopeEnd);
            if (next.Found())
                selectMatch(memo, text, next);
            break;
        }
    }
    memo->endUndoAction();
    // Tests `anyMatch` and not `count`, so declining every match is not reported as text not
    // found.
    if (!anyMatch)
        ShowMessage(QStringLiteral("Search string '%1' not found.").arg(SearchText));
    return count;
}

// --- the dialogs ------------------------------------------------------------------------------------

TSearchDialog::TSearchDialog(TMemoSearch* search, bool replace, bool hasSelection, QWidget* parent)
    : QDialog(parent)
    , m_search(search)
{
    setObjectName(replace ? QStringLiteral("SyntReplaceDialog") : QStringLiteral("SyntFindDialog1"));
    setWindowTitle(replace ? QStringLiteral("Replace") : QStringLiteral("Find"));
    const TSearchOptions& o = search->Options;

    auto* texts = new QGridLayout;
    cbSearchText = new QComboBox(this);
    cbSearchText->setObjectName(QStringLiteral("cbSearchText"));
    cbSearchText->setEditable(true);
    cbSearchText->addItems(search->SearchHistory);
    // Set after the items, since filling an empty combo box makes its first item current and would
    // overwrite the text.
    cbSearchText->setEditText(search->SearchText);
    cbSearchText->setMinimumWidth(300);
    // Keeps Enter from adding the typed text to the list; the history is kept by TMemoSearch.
    cbSearchText->setInsertPolicy(QComboBox::NoInsert);
    auto* findLabel = new QLabel(QStringLiteral("&Text to find:"), this);
    findLabel->setBuddy(cbSearchText);
    texts->addWidget(findLabel, 0, 0);
    texts->addWidget(cbSearchText, 0, 1);
    // The replace field, the prompt box and the Replace all button exist only in the replace
    // dialog, so code shared by both dialogs checks their pointers before use.
    if (replace) {
        cbReplaceText = new QComboBox(this);
        cbReplaceText->setObjectName(QStringLiteral("cbReplaceText"));
        cbReplaceText->setEditable(true);
        cbReplaceText->addItems(search->ReplaceHistory);
        cbReplaceText->setEditText(search->ReplaceText);
        cbReplaceText->setInsertPolicy(QComboBox::NoInsert);
        auto* withLabel = new QLabel(QStringLiteral("Replace &with:"), this);
        withLabel->setBuddy(cbReplaceText);
        texts->addWidget(withLabel, 1, 0);
        texts->addWidget(cbReplaceText, 1, 1);
    }

    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    auto* optionsLayout = new QVBoxLayout(options);
    auto check = [&](QCheckBox*& box, const char* name, const QString& caption, bool on) {
        box = new QCheckBox(caption, options);
        box->setObjectName(QLatin1String(name));
        box->setChecked(on);
        optionsLayout->addWidget(box);
    };
    check(cbCaseSensitive, "cbCaseSensitive", QStringLiteral("&Case sensitive"), o.CaseSensitive);
    check(cbWholeWords, "cbWholeWords", QStringLiteral("W&hole words only"), o.WholeWords);
    check(cbRegularExpression, "cbRegularExpression", QStringLiteral("Regular e&xpressions"), o.RegularExpression);
    if (replace)
        check(cbPrompt, "cbPrompt", QStringLiteral("&Prompt on replace"), o.Prompt);
    optionsLayout->addStretch();

    // Each pair gets its own group box as parent. Radio buttons exclude one another only among the
    // same parent, so the three choices stay independent.
    auto pair = [this](const QString& title, QRadioButton*& a, const char* an, const QString& ac, QRadioButton*& b,
                       const char* bn, const QString& bc, bool second) {
        auto* box = new QGroupBox(title, this);
        auto* l = new QVBoxLayout(box);
        a = new QRadioButton(ac, box);
        a->setObjectName(QLatin1String(an));
        b = new QRadioButton(bc, box);
        b->setObjectName(QLatin1String(bn));
        (second ? b : a)->setChecked(true);
        l->addWidget(a);
        l->addWidget(b);
        l->addStretch();
        return box;
    };
    QGroupBox* direction = pair(QStringLiteral("Direction"), rbForward, "rbForward", QStringLiteral("Forwar&d"),
                                rbBackward, "rbBackward", QStringLiteral("&Backward"), o.Backward);
    QGroupBox* origin = pair(QStringLiteral("Origin"), rbFromCursor, "rbFromCursor", QStringLiteral("&From cursor"),
                             rbEntireScope, "rbEntireScope", QStringLiteral("&Entire scope"), o.EntireScope);
    // A stored "selected text" choice is shown only while there is a selection; otherwise Global
    // is checked, and finish then stores that.
    QGroupBox* scope = pair(QStringLiteral("Scope"), rbGlobal, "rbGlobal", QStringLiteral("&Global"), rbSelected,
                            "rbSelected", QStringLiteral("&Selected text"), o.SelectedOnly && hasSelection);
    rbSelected->setEnabled(hasSelection);

    auto* grid = new QGridLayout;
    grid->addWidget(options, 0, 0);
    grid->addWidget(direction, 0, 1);
    grid->addWidget(scope, 1, 0);
    grid->addWidget(origin, 1, 1);

    auto* buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(replace ? QStringLiteral("&Replace") : QStringLiteral("Find &next"),
                               QDialogButtonBox::AcceptRole);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    // Ends through finish with a result of its own for each button, so RunDialog can tell them
    // apart. Cancel goes straight to reject, and the fields are not copied back.
    connect(btnOK, &QPushButton::clicked, this, [this, replace] { finish(replace ? ReplaceOne : FindNext); });
    if (replace) {
        btnReplaceAll = buttons->addButton(QStringLiteral("Replace &all"), QDialogButtonBox::ActionRole);
        btnReplaceAll->setObjectName(QStringLiteral("btnReplaceAll"));
        connect(btnReplaceAll, &QPushButton::clicked, this, [this] { finish(ReplaceAll); });
    }
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    const auto enable = [this] {
        const bool ok = !cbSearchText->currentText().isEmpty();
        btnOK->setEnabled(ok);
        if (btnReplaceAll)
            btnReplaceAll->setEnabled(ok);
    };
    connect(cbSearchText, &QComboBox::editTextChanged, this, enable);
    // The text was set before the signal was connected, so the buttons need this first call to get
    // their state.
    enable();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(texts);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    cbSearchText->setFocus();
    // With the text selected, typing replaces it at once.
    cbSearchText->lineEdit()->selectAll();
}

// Copies the fields into the shared search object before closing, because RunDialog starts the
// search from that object and not from the dialog.
void TSearchDialog::finish(int result)
{
    m_search->SearchText = cbSearchText->currentText();
    if (cbReplaceText)
        m_search->ReplaceText = cbReplaceText->currentText();
    TSearchOptions& o = m_search->Options;
    o.CaseSensitive = cbCaseSensitive->isChecked();
    o.WholeWords = cbWholeWords->isChecked();
    o.RegularExpression = cbRegularExpression->isChecked();
    if (cbPrompt)
        o.Prompt = cbPrompt->isChecked();
    o.Backward = rbBackward->isChecked();
    o.EntireScope = rbEntireScope->isChecked();
    o.SelectedOnly = rbSelected->isChecked();
    done(result);
}

namespace MemoSearchRun {

// Returns whether a search or replacement was started, not whether it found something; false means
// the dialog was cancelled.
bool RunDialog(TMemoSearch* search, QsciScintilla* memo, bool replace, QWidget* parent)
{
    if (memo->hasSelectedText()) {
        // A one-line selection is the text to find.
        const QString selected = memo->selectedText();
        // A selection with a line break leaves the previous search text in place and can still
        // serve as the scope.
        if (!selected.contains(QLatin1Char('\n')) && !selected.contains(QLatin1Char('\r')))
            search->SearchText = selected;
    }
    TSearchDialog dialog(search, replace, memo->hasSelectedText(), parent);
    const int result = dialog.exec();
    switch (result) {
    case TSearchDialog::FindNext:
        search->FindFirst(memo);
        return true;
    case TSearchDialog::ReplaceOne:
        search->Replace(memo, false);
        return true;
    case TSearchDialog::ReplaceAll:
        search->Replace(memo, true);
        return true;
    default:
        return false;
    }
}

} // namespace MemoSearchRun
