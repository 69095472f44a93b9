#pragma once
// The formatter's scanner: SQL text into tokens.

#include "formatter/scanner/BaseScanner.h"
#include "formatter/scanner/NodePool.h"
#include "formatter/scanner/YComment.h"
#include "formatter/scanner/YDataHolder.h"
#include "formatter/scanner/YHint.h"

#include <functional>
#include <memory>

/// The formatter's scanner: turns SQL text into tokens (longest match, then rule order),
/// with no limit on the length of a token, a comment or a run of blanks (token texts point
/// into the input; nothing is read into a buffer of fixed size),
/// numbering the keyed tokens (BEGIN, ";", names, literals, numbers) and filing every
/// comment under the key of the last keyed token before it, in one of three maps:
/// inline (a block comment within a line), after (a line comment after text on its line)
/// and between (a comment that starts a line or spans lines). Optimizer hints and executable
/// comments are kept apart, in hints, with the place they hold among the tokens.
class TLexxerScanner : public TBaseScanner {
public:
    /// Scans the given text; token texts and nodes go to a new pool.
    explicit TLexxerScanner(const QString& input);

    int yylex() override;

    /// True for a keyword token of the grammar whose word the server does not reserve
    /// (COMMENT, NUMBER, TIMESTAMP ...): where the grammar takes no such keyword but a name,
    /// the word is a name.
    static bool isNonReservedKeyword(int token);

    /// The keyed-token counter (0 before the first keyed token).
    qint32 yykey = 0;
    /// The value of the token just returned.
    YYSType yylval;

    YCommentMap cmntInline;  ///< block comments within one line
    YCommentMap cmntAfter;   ///< line comments after text on their line
    YCommentMap cmntBetween; ///< comments that start a line or span lines
    QList<YHint> hints;      ///< optimizer hints and executable comments, in text order

    /// The pool holding token texts and the nodes the parser builds from them.
    std::shared_ptr<YNodePool> pool() const { return fPool; }

    /// Start of the current token in the input (for error positions).
    qsizetype tokenStart() const { return fTokenStart; }
    /// The line on which the current token starts.
    qint32 tokenLine() { return lineOf(fTokenStart); }
    /// End of the token just returned in the input (one past its last character).
    qsizetype tokenEnd() const { return fPos; }

    /// Where the comment being read starts in the input (its first mark character); valid
    /// while onComment runs.
    qsizetype commentStart() const { return fCommentStart; }
    /// Called with every comment's trimmed text as it is read (optional).
    std::function<void(const QString&)> onComment;

private:
    void fileComment(YCommentMap& map, const QString& text, bool closed = true);
    [[noreturn]] void fail(const QString& reason, qsizetype pos);
    int finishToken(int token, qsizetype start, qsizetype end, bool keyed);
    /// Where the quoted text starting at p ends (after its closing quote); fails when it
    /// is not closed.
    qsizetype quotedEnd(qsizetype p);
    /// The end of a literal that follows position e after blanks (a line break among them
    /// only where no blank or tab comes before it): a quoted text, and when `binary` also
    /// x'..', b'..', 0x.. or 0b..; -1 when none follows.
    qsizetype literalAfterBlanks(qsizetype e, bool binary);
    /// True when the keyword ending at e is the first word of a pair (WITH ROLLUP, USE INDEX,
    /// USE KEY, LOCK IN): the next word, past blanks and comments, completes it.
    bool startsPair(int token, qsizetype e) const;
    /// True when FETCH, ending at e, limits a query's rows (FETCH FIRST, FETCH NEXT n ROWS).
    bool systemTimeFollows(qsizetype e) const;
    bool versioningFollows(qsizetype e) const;
    bool beforeSystemTime(qsizetype e) const;
    bool sequenceValueFollows(qsizetype e) const;
    bool emptyArgumentsBeforeBody(qsizetype p) const;
    bool fetchesRows(qsizetype e) const;
    /// True when the word SQL from p to e opens SQL SECURITY right after CREATE [OR REPLACE]
    /// or ALTER (CREATE SQL SECURITY INVOKER VIEW v ...).
    bool sqlSecurityFirst(qsizetype p, qsizetype e) const;
    /// True when the FOR that ends at e opens FOR x IN ... DO (not the other dialect's FOR x
    /// IN ... LOOP, nor any other FOR).
    bool forLoopDo(qsizetype e) const;
    /// True for a token of a procedure's characteristics, between its parameters and its body.
    bool routineCharacteristic(int token, qsizetype start, qsizetype end) const;
    /// The word after blanks from `w` (empty at a non-word), `w` left after it.
    QStringView word(qsizetype& w) const;
    /// True when the word from p to e begins a statement of administration that is read as
    /// words in a row (XA, REPAIR, CACHE INDEX, LOAD INDEX, LOCK TABLES, DESC ...).
    bool offsetsRows(qsizetype p, qsizetype e) const;
    bool startsExecuteImmediate(qsizetype p, qsizetype e) const;
    bool startsAdminStatement(qsizetype p, qsizetype e) const;
    /// True when the word DEFAULT ending at e gives a column of a table a value only a query's
    /// values take (a call with arguments, a value in parentheses, CASE, @v := 1).
    bool defaultTakesExpression(qsizetype e) const;
    /// True when the word WINDOW ending at e opens named windows (a name and AS follow).
    bool namesWindow(qsizetype e) const;
    /// True when FULLTEXT or SPATIAL from p to e opens a key of a table with a name and no
    /// INDEX or KEY before its columns (FULLTEXT ft(a), ADD SPATIAL `g` (b)).
    bool namedKeyKind(qsizetype p, qsizetype e) const;
    /// True when the comma at p parts the partitions of REORGANIZE PARTITION p1, p2 INTO (...).
    bool reorganizedPartitionsComma(qsizetype p) const;
    /// True when a PL/SQL type declaration follows the word TYPE ending at e ("TYPE t IS").
    bool declaresType(qsizetype e) const;
    /// True when the word DECLARE ending at e opens a block of the other dialect (its
    /// declarations, then BEGIN) that MySQL's DECLARE statement cannot stand for.
    bool declaresBlock(qsizetype e) const;
    // A scanner that looks ahead for declaresBlock: it marks no DECLARE itself.
    bool fLookahead = false;
    /// True when the word at p begins the characteristics of a routine of the other dialect:
    /// characteristic words up to IS, AS or (not in ALTER) ";".
    bool unitCharacteristicsAt(qsizetype p) const;
    /// True when the "(" at p opens a row value after ":=" of a declaration or an assignment
    /// of the other dialect: (1, 'x'), a comma of its own and no query.
    bool opensRowValue(qsizetype p) const;
    /// True when ":=" follows the word ending at e.
    bool assignmentFollows(qsizetype e) const;
    /// True when the "(" at p holds nothing and follows a name called without arguments in a
    /// block of the other dialect: x := f(), or a statement p();.
    bool emptyCallInBlock(qsizetype p) const;
    // The first token of the current statement of a block (after ";", BEGIN, THEN, ELSE, LOOP,
    // DO, IS, AS, DECLARE or a label).
    int fBlockStatementToken = 0;
    // Right after ":=" and the names and dots that follow it.
    bool fAfterAssign = false;
    // After PROCEDURE or FUNCTION, up to IS, AS, BEGIN or ";"; and after its first characteristic.
    bool fUnitHead = false;
    bool fUnitWords = false;

    std::shared_ptr<YNodePool> fPool;
    qsizetype fTokenStart = 0;
    qsizetype fCommentStart = 0;
    qint32 fTokens = 0;   // tokens returned so far
    int fLastToken = 0;   // the token returned last
    int fTokenBeforeLast = 0; // the token returned before it
    // SET STATEMENT settings FOR statement: 1 after SET at a statement's start, 2 inside the
    // settings (until the FOR outside parentheses that ends them).
    int fSetStatement = 0;
    int fSetDepth = 0;
    // The statement began with INSERT or REPLACE (until its end): VALUE before "(" is the
    // word of its rows there.
    bool fInsertStatement = false;
    // Inside a SIGNAL or RESIGNAL statement: its SET is the one of its items.
    bool fSignalStatement = false;
    // Inside FOR SYSTEM_TIME of a table (until the clauses of the query after it): TIMESTAMP
    // and TRANSACTION after AS OF, FROM, TO, BETWEEN and AND name the unit of the point in time.
    bool fSystemTime = false;
    // CREATE PROCEDURE: 1 in its name and parameters, 2 after them and its characteristics,
    // where the body starts (a statement of administration may be the body); its depth of
    // parentheses.
    int fRoutineHead = 0;
    int fRoutineDepth = 0;
    // The first token of the current statement and the tokens of it returned so far.
    int fStatementToken = 0;
    int fStatementTokens = 0;
    /// True when ALTER, ending at e, starts ALTER [ONLINE] TABLE t with no change.
    bool altersTableAlone(qsizetype e) const;
    /// True when the word TABLES from p to e is the TABLE of DROP [TEMPORARY], CHECK or ANALYZE.
    bool tablesAfterVerb(qsizetype p, qsizetype e) const;
    /// True when a setting's value ends with the word ending at e (a comma, the statement's end
    /// or the FOR of SET STATEMENT follows).
    bool endsSettingValue(qsizetype e) const;
    /// True when the token returned last is an ALTER that begins a statement.
    bool alterStartsStatement() const;
    /// True when the word DATABASE from p to e, after ALTER, is followed by an option rather
    /// than a name.
    bool optionsAfterDatabase(qsizetype p, qsizetype e) const;
    /// True when the next token starts a statement.
    bool atStatementStart() const;
    /// Past blanks and comments from w (the end of the text inside an unclosed comment); with
    /// passHints false, an optimizer hint or executable comment stops it.
    qsizetype afterBlanksAndComments(qsizetype w, bool passHints = true) const;
    /// Where the group opened by the "(" at p ends (after its ")"), -1 when it is not closed.
    qsizetype groupEnd(qsizetype p) const;
    /// What the "(" at p holds: 0 no query, 1 a query starting with SELECT or WITH, 2 another
    /// query (queries in parentheses with their operators or ORDER BY and LIMIT, VALUES).
    int parenQuery(qsizetype p, int depth = 0) const;
    /// True when the "(" at p opens a query that only a token of its own keeps apart from
    /// the "(" of joined tables, of a column list or of a value.
    bool opensQuery(qsizetype p) const;
    // INSERT or REPLACE up to its table and columns: a "(" holding a query there is its source.
    bool fInsertHead = false;
    // ON DUPLICATE KEY UPDATE of INSERT or REPLACE: VALUES(c) there is the function.
    bool fInsertUpdate = false;
    // CREATE TABLE up to its name and columns, and the depth of parentheses in the statement.
    bool fTableHead = false;
    // CREATE [OR REPLACE] [TEMPORARY] TABLE or ALTER [ONLINE|IGNORE] TABLE (until the statement's
    // end): the DEFAULT of a column may take any value there.
    bool fTableStatement = false;
    int fDepth = 0;
    // Joins waiting for their ON, by level of parentheses.
    static constexpr int kJoinLevels = 32;
    int fOpenJoins[kJoinLevels] = {};
    // Before this position, on this level of parentheses (the parentheses it holds are
    // deeper), no join has an ON or USING after it: a long chain is scanned once.
    mutable qsizetype fNoJoinConditionBefore = 0;
    mutable int fNoJoinConditionDepth = 0;
    /// 1 for JOIN or STRAIGHT_JOIN that starts a join, 2 for the first of several words
    /// (LEFT [OUTER] JOIN, NATURAL JOIN ...), 0 for a word that starts none.
    int joinStart(int token, qsizetype e) const;
    /// True when the join starting here is nested in the join before it (t1 LEFT JOIN t2 JOIN t3
    /// ON c1 ON c2); e ends its first word.
    bool nestedJoin(qsizetype e, int first) const;
    /// The first character after the blanks from e on (0 at the end of the text).
    char16_t nextCharAfterBlanks(qsizetype e) const;
    bool listFollows(qsizetype e) const;
};
