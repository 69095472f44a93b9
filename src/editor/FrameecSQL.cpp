/*
 * Builds the SQL editor: a Scintilla memo with a MySQL lexer, completion popups, bookmarks, word
 * marking and file access. An edit marks the analysis stale and starts a timer; Reanalyze() then
 * reads the whole text, or a window around the caret of a big one, and methods that need tokens at
 * once call it themselves. Typed characters and two key combinations start auto-replace,
 * completion and parameter hints. Scintilla positions are UTF-8 byte offsets while QString counts
 * UTF-16 units, so the code converts wherever the two meet.
 */
#include "editor/FrameecSQL.h"

#include "driver/MyConnection.h"
#include "editor/EditorProps.h"
#include "editor/SyntAutoReplace.h"
#include "editor/EditorPropsApply.h"
#include "editor/MemoCommands.h"
#include "editor/ObjectNameSource.h"
#include "editor/SQLEditorHost.h"
#include "editor/SQLEditorLogic.h"
#include "platform/SettingsKeys.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMetaMethod>
#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <QPainter>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Must stay below 25, where Scintilla's folding markers begin, since the gutter mask set in the
// constructor leaves those out.
constexpr int ErrorLineMarker = 20;
// Scintilla leaves the indicators from 8 up to the application and keeps the lower ones for
// lexers, so the two numbers here must be distinct and at least 8.
constexpr int LinkIndicator = 9;       // web and ftp addresses
constexpr int MarkIndicator = 8;        // double-click word marking
// Each edit restarts the wait. With keystrokes at 0, 200 and 300 ms the analysis runs once, at
// about 700 ms, instead of after every key.
constexpr int AnalysisDelayMs = 400;

// Gives the form Scintilla takes for a keyword set: one string with blanks between the words. They
// are put in lower case because the SQL lexer lowers a word of the text before it looks it up, so
// an entry with a capital would never match.
QByteArray joinLower(const QStringList& a, const QStringList& b = {}, const QStringList& c = {})
{
    QStringList all = a + b + c;
    for (QString& w : all)
        w = w.toLower();
    return all.join(QLatin1Char(' ')).toUtf8();
}

// The characters of an unquoted MySQL name. Both the search back for the word before the caret and
// the test that keeps a popup open use this, so they agree on where a word ends.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Draws a white letter on a coloured disc. The image number indexes both tables, so 2 gives "F" on
// purple, and a number outside 0 to 5 gives an empty icon. A new kind needs an entry in both
// tables and a higher bound.
QIcon objectIcon(int image)
{
    const QColor colors[] = {QColor(0x2e, 0x7d, 0x32), QColor(0x00, 0x83, 0x8f), QColor(0x6a, 0x1b, 0x9a),
                             QColor(0xad, 0x14, 0x57), QColor(0xe6, 0x51, 0x00), QColor(0x15, 0x65, 0xc0)};
    const char* letters[] = {"T", "V", "F", "P", "G", "C"};
    if (image < 0 || image > 5)
        return QIcon();
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colors[image]);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::fromLatin1(letters[image]));
    return QIcon(pm);
}

} // namespace

// --- lexer ----------------------------------------------------------------------------------------

TSQLLexer::TSQLLexer(QObject* parent)
    : QsciLexerSQL(parent)
{
    setFoldComments(true);
    setFoldCompact(false);
    // MySQL: "#" starts a comment, back quotes enclose names.
    setHashComments(true);
    setQuotedIdentifiers(true);
    setBackslashEscapes(true);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    setDefaultFont(mono);
    // Without a style number the font goes to every style, so this must come before the bold font
    // for Keyword, which it would otherwise overwrite.
    setFont(mono);
    setColor(QColor(0x00, 0x00, 0x80), Keyword);
    QFont bold = mono;
    bold.setBold(true);
    setFont(bold, Keyword);
    setColor(QColor(0x80, 0x00, 0x80), KeywordSet5);   // functions
    setColor(QColor(0x00, 0x60, 0x60), KeywordSet6);   // data types
    setColor(QColor(0x80, 0x40, 0x00), KeywordSet7);   // reserved words
    setColor(QColor(0x40, 0x40, 0xa0), KeywordSet8);   // data dictionary
    setColor(QColor(0x00, 0x80, 0x00), Comment);
    setColor(QColor(0x00, 0x80, 0x00), CommentLine);
    setColor(QColor(0x00, 0x80, 0x00), CommentLineHash);
    setColor(QColor(0xa0, 0x00, 0x00), SingleQuotedString);
    setColor(QColor(0xa0, 0x00, 0x00), DoubleQuotedString);
    setColor(QColor(0x00, 0x00, 0xff), Number);
}

// The words of keyword set 1: those the analyzer knows plus the ones added here. The list is built
// at the first call and returned by reference afterwards.
const QStringList& TSQLLexer::MainKeywords()
{
    static const QStringList list = TSQLAnalyzer::MainKeywords() + QStringList{
        QStringLiteral("all"),   QStringLiteral("and"),    QStringLiteral("any"),    QStringLiteral("as"),
        QStringLiteral("asc"),   QStringLiteral("between"), QStringLiteral("by"),    QStringLiteral("desc"),
        QStringLiteral("distinct"), QStringLiteral("exists"), QStringLiteral("grant"), QStringLiteral("in"),
        QStringLiteral("index"), QStringLiteral("inner"),  QStringLiteral("is"),     QStringLiteral("join"),
        QStringLiteral("left"),  QStringLiteral("right"),  QStringLiteral("like"),   QStringLiteral("not"),
        QStringLiteral("null"),  QStringLiteral("on"),     QStringLiteral("option"), QStringLiteral("or"),
        QStringLiteral("outer"), QStringLiteral("some"),   QStringLiteral("table"),  QStringLiteral("view"),
        QStringLiteral("into"),  QStringLiteral("set"),    QStringLiteral("limit"),  QStringLiteral("alter"),
        QStringLiteral("database"), QStringLiteral("procedure"), QStringLiteral("function"),
        QStringLiteral("trigger"), QStringLiteral("event"), QStringLiteral("begin"), QStringLiteral("end"),
        QStringLiteral("declare"), QStringLiteral("if"),   QStringLiteral("then"),   QStringLiteral("else"),
        QStringLiteral("elseif"), QStringLiteral("case"),  QStringLiteral("when"),   QStringLiteral("while"),
        QStringLiteral("loop"),  QStringLiteral("repeat"), QStringLiteral("until"),  QStringLiteral("return"),
        QStringLiteral("returns"), QStringLiteral("call"), QStringLiteral("use"),    QStringLiteral("show"),
        QStringLiteral("explain"), QStringLiteral("describe"), QStringLiteral("replace"), QStringLiteral("truncate"),
        QStringLiteral("with"),  QStringLiteral("recursive"), QStringLiteral("using"), QStringLiteral("cross"),
        QStringLiteral("natural"), QStringLiteral("straight_join"), QStringLiteral("primary"), QStringLiteral("key"),
        QStringLiteral("foreign"), QStringLiteral("references"), QStringLiteral("constraint"), QStringLiteral("unique"),
        QStringLiteral("default"), QStringLiteral("delimiter"), QStringLiteral("commit"), QStringLiteral("rollback"),
        QStringLiteral("start"), QStringLiteral("transaction"), QStringLiteral("lock"), QStringLiteral("unlock"),
        QStringLiteral("tables"), QStringLiteral("offset"), QStringLiteral("for"), QStringLiteral("do"),
        QStringLiteral("handler"), QStringLiteral("rename"), QStringLiteral("to"), QStringLiteral("add"),
        QStringLiteral("column"), QStringLiteral("modify"), QStringLiteral("change"), QStringLiteral("after"),
        QStringLiteral("first"), QStringLiteral("engine"), QStringLiteral("charset"), QStringLiteral("collate"),
        QStringLiteral("character"), QStringLiteral("auto_increment"), QStringLiteral("comment"),
        QStringLiteral("definer"), QStringLiteral("temporary"), QStringLiteral("duplicate"), QStringLiteral("ignore")};
    return list;
}

// Words may stand in several lists. Scintilla's SQL lexer tries the sets in order of their
// numbers, so "truncate" shows as a main keyword (set 1) although it is listed here, and "year"
// shows as a function (set 5) rather than a data type (set 6).
const QStringList& TSQLLexer::Functions()
{
    static const QStringList list = QStringLiteral(
        "abs acos adddate addtime aes_decrypt aes_encrypt ascii asin atan atan2 avg benchmark bin bit_and "
        "bit_count bit_length bit_or bit_xor cast ceil ceiling char_length character_length charset coalesce "
        "coercibility collation compress concat concat_ws connection_id conv convert convert_tz cos cot count "
        "crc32 curdate current_date current_time current_timestamp current_user curtime database date_add "
        "date_format date_sub datediff day dayname dayofmonth dayofweek dayofyear decode degrees des_decrypt "
        "des_encrypt elt encode encrypt exp export_set extract field find_in_set floor format found_rows "
        "from_base64 from_days from_unixtime get_format get_lock greatest group_concat hex hour ifnull inet_aton "
        "inet_ntoa inet6_aton inet6_ntoa insert instr interval is_free_lock is_used_lock isnull json_array "
        "json_contains json_extract json_keys json_length json_object json_quote json_set json_unquote "
        "json_valid last_day last_insert_id lcase least length ln load_file localtime localtimestamp locate "
        "log log10 log2 lower lpad ltrim make_set makedate maketime master_pos_wait max md5 microsecond mid "
        "min minute mod month monthname name_const now nullif oct octet_length ord period_add period_diff pi "
        "position pow power quarter quote radians rand regexp_instr regexp_replace regexp_substr release_lock "
        "repeat reverse round row_count rpad rtrim schema sec_to_time second session_user sha sha1 sha2 sign "
        "sin sleep soundex space sqrt std stddev stddev_pop stddev_samp str_to_date strcmp subdate substr "
        "substring substring_index subtime sum sysdate system_user tan time_format time_to_sec timediff "
        "timestamp timestampadd timestampdiff to_base64 to_days to_seconds trim truncate ucase uncompress "
        "unhex unix_timestamp upper user utc_date utc_time utc_timestamp uuid uuid_short var_pop var_samp "
        "variance version week weekday weekofyear year yearweek if row_number rank dense_rank lag lead "
        "first_value last_value nth_value ntile")
        .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return list;
}

const QStringList& TSQLLexer::ReservedWords()
{
    static const QStringList list = QStringLiteral(
        "accessible analyze asensitive before both cascade condition continue convert current_role cursor "
        "databases day_hour day_microsecond day_minute day_second deterministic distinctrow div dual each "
        "enclosed escaped exit fetch force fulltext generated high_priority hour_microsecond hour_minute "
        "hour_second infile inout insensitive iterate keys kill leading leave lines linear load localtime "
        "low_priority match maxvalue minute_microsecond minute_second modifies no_write_to_binlog optimize "
        "optionally out outfile partition purge range read reads regexp release rename require resignal "
        "restrict revoke rlike schemas second_microsecond sensitive separator signal spatial specific sql "
        "sql_big_result sql_calc_found_rows sql_small_result sqlexception sqlstate sqlwarning ssl starting "
        "stored terminated trailing undo usage utc_date values varying virtual window write xor year_month "
        "zerofill")
        .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return list;
}

const QStringList& TSQLLexer::DictionaryNames()
{
    static const QStringList list = QStringLiteral(
        "information_schema performance_schema mysql sys schemata tables columns views routines triggers "
        "events parameters statistics key_column_usage table_constraints referential_constraints "
        "character_sets collations engines plugins processlist user_privileges schema_privileges "
        "table_privileges column_privileges global_status global_variables session_status session_variables "
        "partitions files innodb_trx innodb_locks check_constraints")
        .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return list;
}

const QStringList& TSQLLexer::DataTypes()
{
    static const QStringList list = QStringLiteral(
        "bigint binary bit blob bool boolean char date datetime dec decimal double enum float int integer "
        "json longblob longtext mediumblob mediumint mediumtext numeric real smallint text time timestamp "
        "tinyblob tinyint tinytext varbinary varchar year geometry point unsigned signed")
        .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return list;
}

// Set n fills the lexer style KeywordSet n for 5 to 8, which is how the colours chosen in the
// constructor reach these words. The other sets get null and stay without words.
const char* TSQLLexer::keywords(int set) const
{
    // The byte arrays are static because the caller receives a bare pointer into them; a local
    // array would be gone on return.
    static const QByteArray main = joinLower(MainKeywords());
    static const QByteArray functions = joinLower(Functions());
    static const QByteArray types = joinLower(DataTypes());
    static const QByteArray reserved = joinLower(ReservedWords());
    static const QByteArray dictionary = joinLower(DictionaryNames());
    switch (set) {
    case 1:
        return main.constData();
    case 5:
        return functions.constData();
    case 6:
        return types.constData();
    case 7:
        return reserved.constData();
    case 8:
        return dictionary.constData();
    default:
        return nullptr;
    }
}

// --- memo -----------------------------------------------------------------------------------------

TSynMemo::TSynMemo(QWidget* parent)
    : QsciScintilla(parent)
{
    setObjectName(QStringLiteral("SynecSQL"));
    setUtf8(true);
    setTabWidth(4);
    setEolMode(EolUnix);
    // The steps a user may undo: each new user action adds one (up to the limit) and drops
    // what could be redone; undo and redo move one step between the two counts.
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int, int type, const char*, int, int, int, int, int, int, int) {
                // SC_PERFORMED_USER leaves out the changes made by undo and redo, which do their
                // own counting. SC_STARTACTION is set on the first step of an undo action, so a
                // group of changes that is undone together counts once. Changes of style or fold
                // level have no insert or delete flag and aren't counted.
                if ((type & SC_PERFORMED_USER) && (type & SC_STARTACTION) && (type & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT))) {
                    ++m_undoSteps;
                    m_redoSteps = 0;
                    // With a limit of 3, five actions leave the count at 3. Scintilla still holds
                    // all five, but CanUndo() refuses after the third undo.
                    if (m_undoLimit >= 0)
                        m_undoSteps = qMin(m_undoSteps, m_undoLimit);
                }
            });
}

// Any negative limit means no limit and is stored as -1. A lower limit cuts the count at once.
// Zero turns the collecting off, and the buffer is then emptied as well, because its steps would
// no longer match a text that changes without being recorded.
void TSynMemo::SetUndoLimit(int limit)
{
    m_undoLimit = limit < 0 ? -1 : limit;
    if (m_undoLimit >= 0)
        m_undoSteps = qMin(m_undoSteps, m_undoLimit);
    SendScintilla(SCI_SETUNDOCOLLECTION, static_cast<unsigned long>(m_undoLimit != 0));
    if (m_undoLimit == 0)
        SendScintilla(SCI_EMPTYUNDOBUFFER);
}

// Scintilla must have a step to undo and, under a limit, the count must not be used up. The count
// alone isn't enough, and Scintilla's own answer knows nothing of the limit.
bool TSynMemo::CanUndo() const
{
    return isUndoAvailable() && (m_undoLimit < 0 || m_undoSteps > 0);
}

// The change made here carries Scintilla's undo flag rather than the user flag, so the handler in
// the constructor doesn't count it and the two counts are moved by hand.
void TSynMemo::undo()
{
    if (!CanUndo())
        return;
    QsciScintilla::undo();
    // Without a limit an undo is allowed even at a count of 0, so the test keeps the count from
    // going negative.
    if (m_undoSteps > 0)
        --m_undoSteps;
    ++m_redoSteps;
}

void TSynMemo::redo()
{
    if (!isRedoAvailable())
        return;
    QsciScintilla::redo();
    if (m_redoSteps > 0)
        --m_redoSteps;
    // A redone step can be undone again, so it counts towards the limit like a new action, but
    // unlike one it leaves the other redo steps in place.
    ++m_undoSteps;
    if (m_undoLimit >= 0)
        m_undoSteps = qMin(m_undoSteps, m_undoLimit);
}

// Scintilla closes the gap in its buffer to hand out one continuous block. The pointer holds until
// the next change of the text, so the bytes are turned into a QString right away.
QString TSynMemo::Text() const
{
    const long length = SendScintilla(SCI_GETLENGTH);
    const char* data = static_cast<const char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
    return data ? QString::fromUtf8(data, length) : QString();
}

// Both ends are byte positions and should lie between characters, or the decoded text has a
// replacement character at the cut.
QString TSynMemo::TextRange(qint64 from, qint64 to) const
{
    const qint64 length = SendScintilla(SCI_GETLENGTH);
    // Ends outside the text are pulled in, and a reversed range becomes empty. In a text of 10
    // bytes, -3 to 50 reads 0 to 10, while 8 to 2 becomes 8 to 8 and returns an empty string.
    from = qBound<qint64>(0, from, length);
    to = qBound<qint64>(from, to, length);
    if (to == from)
        return QString();
    // The range alone: the editor's gap is moved only when it lies inside it, so reading near
    // the caret of a big text copies nothing.
    const auto* data = reinterpret_cast<const char*>(
        SendScintilla(SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), static_cast<long>(to - from)));
    return data ? QString::fromUtf8(data, to - from) : QString();
}

void TSynMemo::SetText(const QString& text, bool keepUndo)
{
    const QByteArray bytes = text.toUtf8();
    // Clearing and appending are two changes; grouped, they are undone in a single step, which
    // brings the former text back.
    if (keepUndo)
        SendScintilla(SCI_BEGINUNDOACTION);
    else
        SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);
    SendScintilla(SCI_CLEARALL);
    // The length is the number of UTF-8 bytes, not of characters; with text.size() a text with
    // accents would be cut short.
    SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.constData());
    if (keepUndo) {
        SendScintilla(SCI_ENDUNDOACTION);
    } else {
        SendScintilla(SCI_SETUNDOCOLLECTION, 1UL);
        SendScintilla(SCI_EMPTYUNDOBUFFER);
    }
    SendScintilla(SCI_GOTOPOS, 0UL);
}

QString TSynMemo::SelText() const
{
    const long a = SendScintilla(SCI_GETSELECTIONSTART);
    const long b = SendScintilla(SCI_GETSELECTIONEND);
    return TextRange(a, b);
}

// Goes through the target range instead of the clipboard or typing commands. With nothing selected
// the target is empty and the text is inserted at the caret.
void TSynMemo::ReplaceSel(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    SendScintilla(SCI_TARGETFROMSELECTION);
    SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.constData());
}

qint64 TSynMemo::CaretPos() const
{
    return SendScintilla(SCI_GETCURRENTPOS);
}

void TSynMemo::mousePressEvent(QMouseEvent* event)
{
    // CtrlClickWanted is asked at each click. When it is unset or answers false, the press goes on
    // to Scintilla and Ctrl+click keeps its ordinary meaning there.
    if (CtrlClickWanted && event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier) && CtrlClickWanted()) {
        const long pos = SendScintilla(SCI_POSITIONFROMPOINTCLOSE, static_cast<unsigned long>(event->position().x()),
                                       static_cast<long>(event->position().y()));
        event->accept();
        // A click away from any text gives a negative position. It sends no signal but is still
        // consumed, so the caret doesn't move.
        if (pos >= 0)
            emit ctrlClicked(pos);
        return;
    }
    QsciScintilla::mousePressEvent(event);
}

void TSynMemo::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Shift+Enter is taken over when something is connected to commandKey; otherwise it reaches
    // Scintilla as a plain key. The modifiers must be Shift and nothing else.
    if (enter && event->modifiers() == Qt::ShiftModifier && isSignalConnected(QMetaMethod::fromSignal(&TSynMemo::commandKey))) {
        emit commandKey(event->key(), event->modifiers());
        event->accept();
        return;
    }
    // The undo and redo keys go through undo() and redo(), which keep to the undo limit.
    if (QsciCommand* cmd = standardCommands()->boundTo(event->keyCombination().toCombined())) {
        if (cmd->command() == QsciCommand::Undo) {
            undo();
            event->accept();
            return;
        }
        if (cmd->command() == QsciCommand::Redo) {
            redo();
            event->accept();
            return;
        }
    }
    QsciScintilla::keyPressEvent(event);
}

// --- completion popup -------------------------------------------------------------------------------

TAutoCompletePopup::TAutoCompletePopup(TSynMemo* memo, bool multiSelect, const QString& objectName)
    : QFrame(memo, Qt::Popup)
    , m_memo(memo)
    , m_multi(multiSelect)
{
    setObjectName(objectName);
    setFrameShape(QFrame::Box);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(objectName + QStringLiteral("List"));
    m_list->setColumnCount(2);
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    m_list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_list->header()->setStretchLastSection(true);
    // The list has the keyboard focus while the popup is open, so its keys are caught here and
    // eventFilter() passes the typed ones on to the memo.
    m_list->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    resize(420, 240);
    connect(m_list, &QTreeWidget::itemActivated, this, [this] { Complete(); });
}

// Keeps the items so that refill() can narrow them again at each key, finds the start of the word
// at the caret and shows the list below the caret's line. When no item fits the word already
// typed, the popup isn't shown.
void TAutoCompletePopup::Popup(const QList<TCompletionItem>& items)
{
    m_items = items;
    // The word before the caret is the prefix the list is narrowed to and that completion replaces.
    const qint64 caret = m_memo->CaretPos();
    const long lineStart = m_memo->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE,
                                                 m_memo->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret)));
    const QString before = m_memo->TextRange(lineStart, caret);
    int i = before.size();
    while (i > 0 && isWordChar(before[i - 1]))
        --i;
    // Characters are turned back into bytes, since the caret is a byte position. With the caret at
    // 10, "cus" gives 7, but "süd" gives 6 because its three characters take four bytes.
    m_wordStart = caret - before.mid(i).toUtf8().size();
    refill();
    if (m_list->topLevelItemCount() == 0)
        return;
    const long x = m_memo->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, static_cast<long>(caret));
    const long y = m_memo->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, static_cast<long>(caret));
    const int h = int(m_memo->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL));
    // The point Scintilla gives is the top of the caret's line, so one text height is added to
    // keep the popup from covering the word being typed.
    move(m_memo->viewport()->mapToGlobal(QPoint(int(x), int(y) + h)));
    show();
    m_list->setFocus();
}

// The prefix is read from the memo each time, from the fixed word start to the current caret. An
// item stays when its text or its display name starts with the prefix, whatever the case; an empty
// prefix keeps all of them. The first row becomes current, so Enter takes it straight away.
void TAutoCompletePopup::refill()
{
    const QString prefix = m_memo->TextRange(m_wordStart, m_memo->CaretPos());
    m_list->clear();
    for (const TCompletionItem& item : std::as_const(m_items)) {
        if (!prefix.isEmpty() && !item.Text.startsWith(prefix, Qt::CaseInsensitive)
            && !item.Display.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        auto* row = new QTreeWidgetItem(m_list, {item.Display, item.Detail});
        row->setIcon(0, objectIcon(item.Image));
        // The text to insert may differ from the one displayed, so it travels with the row and
        // Complete() reads it from there.
        row->setData(0, Qt::UserRole, item.Text);
        QFont bold = row->font(0);
        bold.setBold(true);
        row->setFont(0, bold);
    }
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
}

void TAutoCompletePopup::Complete()
{
    QStringList texts;
    // The texts are gathered from top to bottom, so several names are joined in list order and not
    // in the order they were clicked.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->topLevelItem(i)->isSelected())
            texts << m_list->topLevelItem(i)->data(0, Qt::UserRole).toString();
    if (texts.isEmpty() && m_list->currentItem())
        texts << m_list->currentItem()->data(0, Qt::UserRole).toString();
    hide();
    if (texts.isEmpty())
        return;
    const QString text = texts.size() > 1 ? SQLCompletion::JoinSelected(texts) : texts.first();
    const QByteArray bytes = text.toUtf8();
    const qint64 caret = m_memo->CaretPos();
    // Replaces the typed prefix together with the insertion point. With the word start at 7, the
    // caret at 10 and "customer" chosen, bytes 7 to 10 are replaced and the caret goes to 7 + 8 =
    // 15.
    m_memo->SendScintilla(QsciScintillaBase::SCI_SETTARGETSTART, static_cast<unsigned long>(m_wordStart));
    m_memo->SendScintilla(QsciScintillaBase::SCI_SETTARGETEND, static_cast<unsigned long>(caret));
    m_memo->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.constData());
    qint64 end = m_wordStart + bytes.size();
    // For some texts the caret belongs one byte before the end; the check is left out for the
    // multi-select list, whose joined names take the caret behind them.
    if (!m_multi && SQLCompletion::StepsBackAfter(text))
        --end;
    m_memo->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(end));
    m_memo->setFocus();
    emit completed(text);
}

// Sorts the keys of the list. Enter and Tab complete, Escape closes, and the movement keys return
// false so that the list handles them itself. Text keys go to the memo, after which the list is
// narrowed or closed.
bool TAutoCompletePopup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
            Complete();
            return true;
        case Qt::Key_Escape:
            hide();
            m_memo->setFocus();
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            return false;
        default:
            if (key->text().isEmpty() && key->key() != Qt::Key_Backspace)
                return false;
            // Left to the list, where Ctrl+Space toggles a row in a multiple selection. Sent to
            // the memo, it would open the object completion again through the frame's key filter.
            if (key->key() == Qt::Key_Space && (key->modifiers() & Qt::ControlModifier))
                return false;
            QApplication::sendEvent(m_memo, event);
            // The key has already changed the memo here. A caret before the word start means the
            // word being completed is gone, and a character such as a blank or a comma ends it, so
            // in both cases the popup closes.
            if (m_memo->CaretPos() < m_wordStart || (!key->text().isEmpty() && !isWordChar(key->text().at(0)))) {
                hide();
                m_memo->setFocus();
            } else {
                refill();
            }
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// --- frame ------------------------------------------------------------------------------------------

void TframeecSQL::ApplyProps(const EditorProps& props)
{
    // The order matters: the plain font goes to every style, then bold to the keywords, and then
    // the stored styles are laid over both. Done earlier, the stored bold and italic would be lost
    // to the general font.
    const QFont font = props.Font();
    SyntAnalyzer->setDefaultFont(font);
    SyntAnalyzer->setFont(font);
    QFont bold = font;
    bold.setBold(true);
    SyntAnalyzer->setFont(bold, QsciLexerSQL::Keyword);
    EditorPropsApply::ApplyStyles(SyntAnalyzer, props);
    SynecSQL->setLexer(SyntAnalyzer); // the styles again
    EditorPropsApply::ApplyToMemo(SynecSQL, props);
}

TframeecSQL::TframeecSQL(QWidget* parent)
    : QWidget(parent)
{
    // The memo comes first because the lexer, the bookmarks and the popups are all built on it.
    // The signals are connected after the parts they use exist, and the user's settings are
    // applied last so that they override the defaults set here.
    setObjectName(QStringLiteral("fraecSQL"));
    SynecSQL = new TSynMemo(this);
    SyntAnalyzer = new TSQLLexer(SynecSQL);
    SyntAnalyzer->setObjectName(QStringLiteral("SyntAnalyzer"));
    SynecSQL->setLexer(SyntAnalyzer);
    SynecSQL->setTabWidth(4);
    SynecSQL->setFolding(QsciScintilla::BoxedTreeFoldStyle, 2);
    SynecSQL->setMarginLineNumbers(0, true);
    // The margin is made as wide as this text, which gives room for five-digit line numbers.
    SynecSQL->setMarginWidth(0, QStringLiteral("00000"));
    SynecSQL->setMarginWidth(1, 18);
    SynecSQL->setMarginSensitivity(1, true);
    // The gutter shows every marker but the folding ones, which the fold margin draws.
    SynecSQL->setMarginMarkerMask(1, static_cast<int>(~static_cast<unsigned>(QsciScintillaBase::SC_MASK_FOLDERS)));
    Bookmarks = new TMemoBookmarks(SynecSQL);
    SynecSQL->markerDefine(QsciScintilla::Background, ErrorLineMarker);
    SynecSQL->setMarkerBackgroundColor(QColor(0xff, 0xc8, 0xc8), ErrorLineMarker);
    SynecSQL->setBraceMatching(QsciScintilla::SloppyBraceMatch);
    SynecSQL->setAutoIndent(true);
    // The double-click marking: bold on money green.
    SynecSQL->SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, static_cast<unsigned long>(MarkIndicator),
                            static_cast<long>(QsciScintillaBase::INDIC_FULLBOX));
    SynecSQL->SendScintilla(QsciScintillaBase::SCI_INDICSETFORE, static_cast<unsigned long>(MarkIndicator),
                            QColor(0xc0, 0xdc, 0xc0));
    SynecSQL->SendScintilla(QsciScintillaBase::SCI_INDICSETALPHA, static_cast<unsigned long>(MarkIndicator), 160L);
    SynecSQL->SendScintilla(QsciScintillaBase::SCI_INDICSETUNDER, static_cast<unsigned long>(MarkIndicator), 1L);

    // Web and ftp addresses are underlined.
    SynecSQL->SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, static_cast<unsigned long>(LinkIndicator),
                            static_cast<long>(QsciScintillaBase::INDIC_PLAIN));
    SynecSQL->SendScintilla(QsciScintillaBase::SCI_INDICSETFORE, static_cast<unsigned long>(LinkIndicator),
                            QColor(0x00, 0x00, 0xc0));
    // The links are looked for after each analysis instead of after each key, so they share its
    // delay and are skipped when the analysis finds nothing to do.
    connect(this, &TframeecSQL::analysisFinished, this, [this] { MemoCommands::UnderlineLinks(SynecSQL, LinkIndicator); });

    // Object names may be picked several at a time, hence the multi-select flag on the first
    // popup. The second one shows columns and the third keywords, each with a single choice.
    AutoCompletePopup1 = new TAutoCompletePopup(SynecSQL, true, QStringLiteral("AutoCompletePopup1"));
    AutoCompletePopup2 = new TAutoCompletePopup(SynecSQL, false, QStringLiteral("AutoCompletePopup2"));
    AutoCompletePopupSQL = new TAutoCompletePopup(SynecSQL, false, QStringLiteral("AutoCompletePopupSQL"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SynecSQL);

    m_analysisTimer = new QTimer(this);
    m_analysisTimer->setSingleShot(true);
    m_analysisTimer->setInterval(AnalysisDelayMs);
    connect(m_analysisTimer, &QTimer::timeout, this, &TframeecSQL::Reanalyze);
    connect(SynecSQL, &QsciScintilla::textChanged, this, [this] {
        // Marks the stored tokens as stale at once, so a method that calls Reanalyze() before the
        // timer fires gets tokens of the current text.
        m_dirty = true;
        m_analysisTimer->start();
    });
    connect(SynecSQL, &QsciScintillaBase::SCN_CHARADDED, this, &TframeecSQL::onCharAdded);
    connect(SynecSQL, &QsciScintillaBase::SCN_DOUBLECLICK, this, [this](int, int, int) { onDoubleClick(); });
    SynecSQL->installEventFilter(this);
    // Every editor takes the user's editor settings.
    if (const EditorProps* props = EditorProps::Current())
        ApplyProps(*props);
}

TframeecSQL::~TframeecSQL()
{
    if (SynecSQL)
        SynecSQL->removeEventFilter(this);   // the memo is destroyed after this part of us
}

// The frame's own source comes before the shared default. The result may be null, so the callers
// test it before use.
std::shared_ptr<TObjectNameSource> TframeecSQL::NameSource() const
{
    return m_source ? m_source : DefaultObjectNameSource();
}

// Loads both completion lists. The keyword list is filled here and nowhere else, so Ctrl+J has no
// entries until this has run; the object list is also fetched on demand by ShowObjectCompletion().
void TframeecSQL::InitAutoComplet()
{
    RefresAutoComplete();
    m_keywordItems = SQLCompletion::LoadWordLists(SQLCompletion::WordListItemsFile(), SQLCompletion::WordListDisplayFile());
}

void TframeecSQL::InitEditorCharset()
{
    const TSQLEditorHost& host = SQLEditorHost();
    // The host's callbacks are optional, and calling an empty std::function throws, so a missing
    // one counts as an empty string.
    const auto value = [](const std::function<QString()>& f) { return f ? f() : QString(); };
    m_format = TEditorTextFormat::Resolve(value(host.EditorFormat), value(host.EditorEncoding), value(host.EditorCharset));
    MemoCommands::SetEolMode(SynecSQL, m_format.LineBreak);
}

// The two lists run in parallel: the kind of name n is m_objectKinds[n]. They are emptied together
// and refilled together, and without a name source they stay empty, as do the items built from
// them.
void TframeecSQL::RefresAutoComplete()
{
    m_objectNames.clear();
    m_objectKinds.clear();
    if (const auto source = NameSource())
        source->ObjectNames(m_objectNames, m_objectKinds);
    m_objectItems = SQLCompletion::ObjectItems(m_objectNames, m_objectKinds);
}

// The line counts from 0. The former mark is removed first, so at most one line is marked; a
// negative line, or one past the end, just clears it. ensureLineVisible() opens a fold that hides
// the line.
void TframeecSQL::SetDFErrorLine(int line)
{
    m_errorLine = line;
    SynecSQL->markerDeleteAll(ErrorLineMarker);
    if (line >= 0 && line < SynecSQL->lines()) {
        SynecSQL->markerAdd(line, ErrorLineMarker);
        SynecSQL->ensureLineVisible(line);
    }
}

// --- analysis ---------------------------------------------------------------------------------------

void TframeecSQL::Reanalyze()
{
    // A pending timer is stopped, as this call does its work. When nothing was edited the old
    // tokens stay good, except in a big text whose caret has left the analyzed window. That makes
    // the call cheap enough for every method that needs tokens to begin with it.
    m_analysisTimer->stop();
    const qint64 length = SynecSQL->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const qint64 caret = SynecSQL->CaretPos();
    const qint64 windowBytes = m_windowText.toUtf8().size();
    const bool caretOutside = caret < m_windowBase || caret > m_windowBase + windowBytes;
    if (!m_dirty && !(length > TSQLAnalyzer::MaxWindow && caretOutside))
        return;
    if (length <= TSQLAnalyzer::MaxWindow) {
        m_windowBase = 0;
        m_windowText = SynecSQL->Text();
    } else {
        // A big text: only the lines around the caret (line starts are character boundaries).
        const auto lineStartOf = [this](qint64 pos) {
            return qint64(SynecSQL->SendScintilla(
                QsciScintillaBase::SCI_POSITIONFROMLINE,
                SynecSQL->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos))));
        };
        // Half of the window lies before the caret, stretched back to the start of a line. If the
        // window were 1000 bytes and the caret at 5000, it would begin at the start of the line
        // that holds byte 4500.
        const qint64 from = lineStartOf(qMax<qint64>(0, caret - TSQLAnalyzer::MaxWindow / 2));
        // The end is also moved back to a line start, but not before the caret. In a very long
        // line the line start may lie far behind it, and the text being typed would then fall
        // outside the window.
        qint64 to = qMin(length, from + TSQLAnalyzer::MaxWindow);
        if (to < length)
            to = qMax(lineStartOf(to), caret);
        m_windowBase = from;
        m_windowText = SynecSQL->TextRange(from, to);
    }
    m_analyzer.Analyze(m_windowText);
    // Cleared before the signal, so a slot that asks for tokens finds the analysis up to date and
    // doesn't start it again.
    m_dirty = false;
    emit analysisFinished();
}

// Analyzes first, so the aliases belong to the text as it stands; in a big text they come from the
// window around the caret alone.
void TframeecSQL::GetAliases(QStringList& list, QStringList* tables)
{
    Reanalyze();
    m_analyzer.GetAliases(list, tables);
}

// Turns a character offset in the analyzed window into a position in the memo. With the window at
// byte 100 and its text starting "é.x", offset 2 gives 100 + 3 = 103, because "é" takes two bytes.
qint64 TframeecSQL::BytePosOf(qint64 charOffset) const
{
    return m_windowBase + m_windowText.left(charOffset).toUtf8().size();
}

// Returns tkUnknown for a position before the analyzed window or without a token; *text is then
// left as the caller set it. The text may be null when the kind alone is wanted.
int TframeecSQL::TokenKindAt(qint64 bytePos, QString* text)
{
    Reanalyze();
    if (bytePos < m_windowBase)
        return tkUnknown;
    // The reverse of BytePosOf(): the bytes from the window's start up to the position are decoded
    // and counted as characters, which is how the analyzer numbers its tokens.
    const qint64 offset = SynecSQL->TextRange(m_windowBase, bytePos).size();
    const TSQLToken* token = m_analyzer.TokenAt(offset);
    if (!token)
        return tkUnknown;
    if (text)
        *text = token->Text;
    return token->Kind;
}

// Returns the name that ends at the position, looking no further back than the start of its line,
// and an empty string when there is none. The start, if asked for, is a byte position.
QString TframeecSQL::wordBefore(qint64 bytePos, qint64* start) const
{
    const long line = SynecSQL->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(bytePos));
    const long lineStart = SynecSQL->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const QString before = SynecSQL->TextRange(lineStart, bytePos);
    int i = before.size();
    // A quoted name may hold blanks, so it is taken from quote to quote. For "SELECT `a b`" the
    // closing quote is at 11, the search from 10 back finds the opening one at 7, and the word
    // comes back with both quotes.
    if (i > 0 && before[i - 1] == QLatin1Char('`')) {
        // A back-quoted name.
        const int open = before.lastIndexOf(QLatin1Char('`'), i - 2);
        i = open < 0 ? i : open;
    } else {
        while (i > 0 && isWordChar(before[i - 1]))
            --i;
    }
    const QString word = before.mid(i);
    if (start)
        *start = bytePos - word.toUtf8().size();
    return word;
}

// --- completion -------------------------------------------------------------------------------------

void TframeecSQL::AutoReplaceWord(int ch)
{
    const TSyntAutoReplace& replace = TSyntAutoReplace::Shared();
    // Acts when the typed character closes a word. A line break of two characters is handled once,
    // at its '\n', and codes above 0xFFFF are passed over because a QChar can't hold them.
    if (!replace.Enabled || SynecSQL->isReadOnly() || ch == '\r' || ch <= 0 || ch > 0xFFFF
        || !TSyntAutoReplace::ClosesWord(QChar(ch)))
        return;
    const qint64 caret = SynecSQL->CaretPos();
    // The word ends just before the character typed. After "sf " the caret is at 3 and the end at
    // 2; the word start is then found at 0, and "sf" is looked up.
    qint64 end = caret - 1;
    if (ch == '\n') {
        // The word ends the line above the new one.
        const long line = SynecSQL->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret));
        if (line < 1)
            return;
        // The position of the line's end leaves out the line break, so its length doesn't matter
        // here.
        end = SynecSQL->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line - 1));
    }
    if (end <= 0)
        return;
    const qint64 start = SynecSQL->SendScintilla(QsciScintillaBase::SCI_WORDSTARTPOSITION,
                                                 static_cast<unsigned long>(end), static_cast<long>(true));
    if (start >= end)
        return;
    // A qualified name, a variable or a quoted name is no abbreviation.
    if (start > 0) {
        const QString before = SynecSQL->TextRange(start - 1, start);
        if (before == QLatin1String(".") || before == QLatin1String("@") || before == QLatin1String("`")
            || before == QLatin1String("$"))
            return;
    }
    // Tells code from strings and comments by reading the text before the word. At most 65536
    // bytes are read, which keeps typing quick in a big text.
    if (replace.SmartReplace) {
        const qint64 from = qMax<qint64>(0, start - 65536);
        if (TSyntAutoReplace::InsideQuoteOrComment(SynecSQL->TextRange(from, start)))
            return;
    }
    QString replacement;
    if (!replace.Replacement(SynecSQL->TextRange(start, end), replacement))
        return;
    // The word alone is replaced; the character that closed it stays behind the new text.
    const QByteArray bytes = replacement.toUtf8();
    SynecSQL->SendScintilla(QsciScintillaBase::SCI_SETTARGETSTART, static_cast<unsigned long>(start));
    SynecSQL->SendScintilla(QsciScintillaBase::SCI_SETTARGETEND, static_cast<unsigned long>(end));
    SynecSQL->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()),
                            bytes.constData());
}

void TframeecSQL::onCharAdded(int ch)
{
    // Runs first because it may change the length of the text before the caret. The completion and
    // the hint then read the caret and the word as they are after the replacement.
    AutoReplaceWord(ch);
    if (ch == '.')
        ShowColumnCompletion();
    else if (ch == '(')
        ShowParamHint();
}

// Names are fetched when the list is empty. Once it has entries it is used as it is, so new
// objects show up after the next RefresAutoComplete().
void TframeecSQL::ShowObjectCompletion()
{
    if (m_objectItems.isEmpty())
        RefresAutoComplete();
    AutoCompletePopup1->Popup(m_objectItems);
}

void TframeecSQL::ShowKeywordCompletion()
{
    AutoCompletePopupSQL->Popup(m_keywordItems);
}

// Offers the columns of the table or alias before the dot. It does nothing when the caret doesn't
// follow a dot, when the name can't be resolved to a table, or when there are no columns.
void TframeecSQL::ShowColumnCompletion()
{
    const qint64 p = SynecSQL->CaretPos();
    if (p < 2 || SynecSQL->TextRange(p - 1, p) != QLatin1String("."))
        return;
    // For "c." the caret is at 2 and the dot lies between 1 and 2, so the word that ends at 1 is
    // "c". This is also why a caret below 2 is refused above: there would be no room for a name.
    const QString word = wordBefore(p - 1);
    if (word.isEmpty())
        return;
    // The dot has just been typed, so the aliases must be read anew before the name is resolved
    // against them.
    Reanalyze();
    const TCompletionTable table = SQLCompletion::ResolveTable(word, m_analyzer, m_objectNames);
    if (!table.Found)
        return;
    const auto source = NameSource();
    if (!source)
        return;
    const QList<TCompletionItem> items = SQLCompletion::ColumnItems(source->Columns(table.Database, table.Table));
    if (!items.isEmpty())
        AutoCompletePopup2->Popup(items);
}

// Shows the parameters of the routine before the caret as a call tip and returns the same lines.
// The list is empty when the word isn't a known function or procedure or has no parameters, and no
// tip is shown then.
QStringList TframeecSQL::ShowParamHint()
{
    QStringList lines;
    const qint64 p = SynecSQL->CaretPos();
    if (p < 1)
        return lines;
    // Works on either side of the typed bracket: after "f(" the caret is at 2 and the word ends at
    // 1, and without a bracket it ends at the caret.
    const qint64 at = SynecSQL->TextRange(p - 1, p) == QLatin1String("(") ? p - 1 : p;
    const QString word = TSQLAnalyzer::Unquote(wordBefore(at));
    // The names are those of the last RefresAutoComplete(), compared with upper and lower case
    // kept apart. The index found also gives the kind, since the two lists run in parallel.
    const int index = m_objectNames.indexOf(word);
    if (index < 0)
        return lines;
    const QString kind = m_objectKinds.value(index).toUpper();
    if (kind != QLatin1String("FUNCTION") && kind != QLatin1String("PROCEDURE"))
        return lines;
    if (const auto source = NameSource())
        lines = source->RoutineParams(word);
    if (!lines.isEmpty()) {
        const QByteArray tip = lines.join(QLatin1Char('\n')).toUtf8();
        SynecSQL->SendScintilla(QsciScintillaBase::SCI_CALLTIPSHOW, static_cast<unsigned long>(p), tip.constData());
    }
    return lines;
}

// --- bookmarks --------------------------------------------------------------------------------------

int TframeecSQL::BookmarkLine(int n) const { return Bookmarks->Line(n); }
// The bookmark calls pass straight through to Bookmarks; the frame keeps no bookmark state of its
// own.
QString TframeecSQL::BookmarkHint(int n) const { return Bookmarks->Hint(n); }
int TframeecSQL::BookmarkImage(int n) const { return Bookmarks->Image(n); }
void TframeecSQL::SetBookmark(int n, int line) { Bookmarks->Set(n, line); }
void TframeecSQL::DeleteBookmark(int n) { Bookmarks->Delete(n); }
void TframeecSQL::ToggleBookmark(int n) { Bookmarks->Toggle(n); }
void TframeecSQL::GotoBookmark(int n) { Bookmarks->Goto(n); }
void TframeecSQL::ClearBookmarks() { Bookmarks->Clear(); }

// --- objects under the mouse -------------------------------------------------------------------------

void TframeecSQL::OpenObjectAt(qint64 bytePos)
{
    QString word;
    const int kind = TokenKindAt(bytePos, &word);
    QStringList names, kinds;
    // The names are read from the source at each click, not from the lists kept for completion, so
    // an object can be opened even when completion was never set up.
    if (const auto source = NameSource())
        source->ObjectNames(names, kinds);
    const TObjectTarget target = SQLEditorLogic::ResolveObject(word, kind, Analyzer(), names, kinds);
    const TSQLEditorHost& host = SQLEditorHost();
    // A name written without a database is looked up in the session's current one; without a
    // session the database stays empty.
    const QString db = target.Database.isEmpty() && host.Session ? host.Session->Database() : target.Database;
    if (target.Action == TObjectTarget::Table && host.DescribeTable)
        host.DescribeTable(db, target.Name);
    else if (target.Action == TObjectTarget::Routine && host.ShowEditProc)
        host.ShowEditProc(target.Name, target.ObjectKind, db);
}

void TframeecSQL::EnableObjectClick()
{
    // Call this once per editor: a second call would connect the signal again and open the object
    // twice per click.
    connect(SynecSQL, &TSynMemo::ctrlClicked, this, &TframeecSQL::OpenObjectAt);
    SynecSQL->CtrlClickWanted = [] {
        TMyConnection* s = SQLEditorHost().Session;
        // Tested at the moment of the click, because opening an object needs a session that is
        // connected and not busy. Otherwise Ctrl+click stays an ordinary click.
        return s && s->Connected() && !TSessionUse::InUse(s);
    };
}

// --- word marking -----------------------------------------------------------------------------------

int TframeecSQL::MarkWord(const QString& word)
{
    const long length = SynecSQL->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    // Clearing and filling both act on the current indicator, so it is chosen before either. The
    // old marks go first, which makes an empty word the way to remove them all.
    SynecSQL->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(MarkIndicator));
    SynecSQL->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0UL, length);
    m_markedCount = 0;
    if (word.isEmpty())
        return 0;
    // A plain whole-word search: characters such as '$' in names are taken literally.
    const QByteArray needle = word.toUtf8();
    // Without the match-case flag the search ignores case, so a word handed over in capitals finds
    // every spelling.
    SynecSQL->SendScintilla(QsciScintillaBase::SCI_SETSEARCHFLAGS, static_cast<unsigned long>(QsciScintillaBase::SCFIND_WHOLEWORD));
    long from = 0;
    while (from < length) {
        SynecSQL->SendScintilla(QsciScintillaBase::SCI_SETTARGETSTART, static_cast<unsigned long>(from));
        SynecSQL->SendScintilla(QsciScintillaBase::SCI_SETTARGETEND, static_cast<unsigned long>(length));
        const long found = SynecSQL->SendScintilla(QsciScintillaBase::SCI_SEARCHINTARGET,
                                                   static_cast<unsigned long>(needle.size()), needle.constData());
        if (found < 0)
            break;
        const long end = SynecSQL->SendScintilla(QsciScintillaBase::SCI_GETTARGETEND);
        SynecSQL->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(found), end - found);
        ++m_markedCount;
        // The search goes on behind the match and advances by at least one byte, so an empty match
        // can't hold the loop in place.
        from = qMax(end, found + 1);
    }
    return m_markedCount;
}

void TframeecSQL::onDoubleClick()
{
    if (!m_markObject)
        return;
    const long pos = SynecSQL->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    // The last argument limits the search to word characters. On a double click beside a word both
    // ends are the same, the text is empty, and MarkWord() just removes the old marks.
    const long a = SynecSQL->SendScintilla(QsciScintillaBase::SCI_WORDSTARTPOSITION, static_cast<unsigned long>(pos), 1L);
    const long b = SynecSQL->SendScintilla(QsciScintillaBase::SCI_WORDENDPOSITION, static_cast<unsigned long>(pos), 1L);
    MarkWord(SynecSQL->TextRange(a, b).toUpper());
}

// --- files ------------------------------------------------------------------------------------------

bool TframeecSQL::LoadFromFile(const QString& path, QString* error)
{
    QString text;
    // A file that can't be read leaves the text, the file name and the modified state as they
    // were.
    if (!m_format.LoadFile(path, text, error))
        return false;
    // The undo history is dropped, so undo can't go back to the text of the file edited before.
    // The modified flag is cleared afterwards, because setting the text counts as a change.
    SynecSQL->SetText(text, false);
    SynecSQL->setModified(false);
    SynecSQL->Hint = path;
    m_fileName = path;
    return true;
}

bool TframeecSQL::SaveToFile(const QString& path, QString* error)
{
    // The name and the unmodified state are set after the write has worked, so a failed save
    // leaves the editor marked as modified and tied to its former file.
    if (!m_format.SaveFile(path, SynecSQL->Text(), error))
        return false;
    SynecSQL->setModified(false);
    SynecSQL->Hint = path;
    m_fileName = path;
    return true;
}

// --- keys and hints ---------------------------------------------------------------------------------

bool TframeecSQL::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == SynecSQL && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The filter sees the key before the memo does, and returning true keeps it from being
        // typed or run as an editor command. The modifiers must be Ctrl alone, so Ctrl+Shift+Space
        // passes through.
        if (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_Space) {
            ShowObjectCompletion();
            return true;
        }
        if (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_J) {
            ShowKeywordCompletion();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
