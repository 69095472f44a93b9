// The statement splitter: statement texts, omit flags and errors for a table of scripts, and
// the same statements whether a script is held whole or read from a device in small chunks.
#include "editor/MyScriptProcessor.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// One entry per statement: "!" before an omitted one, "#block " before a block statement,
// "ERROR(<message>) " before one that cannot be sent.
QStringList split(TMyScriptProcessor& p)
{
    // Writes each statement as one string, so that a whole split can be compared as a list. The
    // marks always come in the order error, "!", "#block ", text: a DELIMITER command without its
    // argument is both faulty and omitted and reads "ERROR(...) !DELIMITER".
    QStringList out;
    TScriptStatement st;
    // NextStatement fills the same st again on each call and returns false at the end of the
    // script. A statement with an error does not end the loop; those behind it still come.
    while (p.NextStatement(st)) {
        QString entry;
        if (!st.Error.isEmpty())
            entry += QStringLiteral("ERROR(") + st.Error + QStringLiteral(") ");
        if (st.Omit)
            entry += QLatin1Char('!');
        if (st.StatementType == TMyScriptProcessor::stBlock)
            entry += QStringLiteral("#block ");
        entry += st.SQL;
        out << entry;
    }
    return out;
}

// Splits a script held whole in memory. The delimiter is the one in force at the start; a
// DELIMITER command in the script can change it on the way.
QStringList split(const QString& script, const QString& delimiter = QStringLiteral(";"))
{
    TMyScriptProcessor p;
    p.SetDelimiter(delimiter);
    p.SetText(script);
    return split(p);
}

// Splits the same script read through a device, chunk bytes at a time, for comparison with the
// whole-text split above.
QStringList splitDevice(const QString& script, qint64 chunk, const QString& delimiter = QStringLiteral(";"))
{
    QByteArray bytes = script.toUtf8();
    // The buffer reads from bytes without owning it. Both are declared before the processor and so
    // outlive it, which matters because the device is still being read while split() runs.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TMyScriptProcessor p;
    p.SetDelimiter(delimiter);
    // Delimiter and read size are set before the device is handed over, so that they hold from the
    // first read on.
    p.SetChunkSize(chunk);
    p.SetDevice(&buffer);
    return split(p);
}

// One row of the table: a script, the delimiter it starts with, and the entries expected in the
// form split() writes, marks included.
struct SplitCase {
    const char* script;
    const char* delimiter;
    QStringList expected;
};

// Lets the table be written with plain UTF-8 literals; an empty list stands for a script without
// statements.
QStringList L(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* s : items)
        out << QString::fromUtf8(s);
    return out;
}

// The table is built once and shared by the whole-text test and the chunk test, so a row added
// here is checked for both ways of reading. The expected lists hold for any chunk size.
const QList<SplitCase>& cases()
{
    // Blanks before a statement are dropped, those before its delimiter kept: "SELECT ';' ; # c;"
    // gives "SELECT ';' " with its last blank. Empty statements leave no entry, so ";;SELECT 1;;"
    // gives one. A word delimiter matches inside words but minds letter case: with "GO",
    // "CATEGORY" is cut into "CATE" and "RY", while "go" stays text. In a block the delimiter
    // counts only outside compound statements, so IF, CASE, LOOP and their END have to be told
    // from the IF() and REPEAT() functions and from IF EXISTS.
    static const QList<SplitCase> all = {
        {"SELECT 1; SELECT 2", ";", L({"SELECT 1", "SELECT 2"})},
        {";;SELECT 1;;\n\n", ";", L({"SELECT 1"})},
        // strings and comments hide the delimiter; comments stay with the next statement
        {"SELECT ';' ; # c;\nSELECT 2", ";", L({"SELECT ';' ", "# c;\nSELECT 2"})},
        {"SELECT `a;b`; SELECT \"x;\"; SELECT 'a\\';b'", ";", L({"SELECT `a;b`", "SELECT \"x;\"", "SELECT 'a\\';b'"})},
        {"SELECT `a\\`; SELECT 2", ";", L({"SELECT `a\\`", "SELECT 2"})},
        // DELIMITER commands are seen, omitted and change the delimiter
        {"DELIMITER //\nCREATE PROCEDURE p() BEGIN SELECT 1; END//\nDELIMITER ;\nCALL p();", ";",
         L({"!DELIMITER //", "#block CREATE PROCEDURE p() BEGIN SELECT 1; END", "!DELIMITER ;", "CALL p()"})},
        // a custom delimiter right after an identifier
        {"DELIMITER $$\nCREATE PROCEDURE p() BEGIN SELECT 1; END$$\nDELIMITER ;\nSELECT 2;", ";",
         L({"!DELIMITER $$", "#block CREATE PROCEDURE p() BEGIN SELECT 1; END", "!DELIMITER ;", "SELECT 2"})},
        {"DELIMITER ;;\nCREATE TRIGGER t BEFORE INSERT ON x FOR EACH ROW BEGIN SET NEW.a=1; END ;;\nDELIMITER ;\nSELECT 1;", ";",
         L({"!DELIMITER ;;", "#block CREATE TRIGGER t BEFORE INSERT ON x FOR EACH ROW BEGIN SET NEW.a=1; END ",
            "!DELIMITER ;", "SELECT 1"})},
        {"DELIMITER $$$\nSELECT 1$$$SELECT '$$$'$$$", ";", L({"!DELIMITER $$$", "SELECT 1", "SELECT '$$$'"})},
        {"DELIMITER $$\nDELIMITER $$\nSELECT 1$$", ";", L({"!DELIMITER $$", "!DELIMITER $$", "SELECT 1"})},
        {"DELIMITER $$ SELECT 1$$", ";", L({"!DELIMITER $$", "SELECT 1"})},
        {"DELIMITER\nSELECT 1", ";",
         L({"ERROR(DELIMITER must be followed by a 'delimiter' character or string (line 1)) !DELIMITER", "SELECT 1"})},
        // DELIMITER only as the first word of a statement
        {"SELECT delimiter FROM t; SELECT 2;", ";", L({"SELECT delimiter FROM t", "SELECT 2"})},
        // a Delimiter property of two or more symbols, or a word
        {"SELECT 1$$ SELECT 2", "$$", L({"SELECT 1", "SELECT 2"})},
        {"SELECT 1//\nSELECT 2//", "//", L({"SELECT 1", "SELECT 2"})},
        // a word delimiter is found anywhere outside strings and comments, as the client finds it
        {"SELECT CATEGORY FROM t\nGO\nSELECT 2\ngo", "GO", L({"SELECT CATE", "RY FROM t\n", "SELECT 2\ngo"})},
        {"DELIMITER MySQL\nSELECT 7MySQL\nSELECT 8; SELECT 9MySQL", ";",
         L({"!DELIMITER MySQL", "SELECT 7", "SELECT 8; SELECT 9"})},
        // block statements are found only at the start of a statement
        {"SHOW CREATE PROCEDURE p; SELECT 1;", ";", L({"SHOW CREATE PROCEDURE p", "SELECT 1"})},
        {"CREATE DEFINER=`root`@`localhost` PROCEDURE p() BEGIN SELECT 1; END", ";",
         L({"#block CREATE DEFINER=`root`@`localhost` PROCEDURE p() BEGIN SELECT 1; END"})},
        {"create or replace function f() returns int begin return 1; end", ";",
         L({"#block create or replace function f() returns int begin return 1; end"})},
        {"CREATE AGGREGATE FUNCTION f(x INT) RETURNS INT BEGIN RETURN 1; END", ";",
         L({"#block CREATE AGGREGATE FUNCTION f(x INT) RETURNS INT BEGIN RETURN 1; END"})},
        {"CREATE DEFINER = CURRENT_USER EVENT e ON SCHEDULE EVERY 1 DAY DO BEGIN SELECT 1; SELECT 2; END", ";",
         L({"#block CREATE DEFINER = CURRENT_USER EVENT e ON SCHEDULE EVERY 1 DAY DO BEGIN SELECT 1; SELECT 2; END"})},
        {"CREATE TABLE t (a INT); CREATE VIEW v AS SELECT 1;", ";", L({"CREATE TABLE t (a INT)", "CREATE VIEW v AS SELECT 1"})},
        // a "/" line ends a block statement only
        {"CREATE PROCEDURE p()\nBEGIN\n  SELECT 1;\nEND;\n/\nSELECT 2;", ";",
         L({"#block CREATE PROCEDURE p()\nBEGIN\n  SELECT 1;\nEND", "SELECT 2"})},
        {"CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW SET NEW.a = 1;\r\n/  \r\nSELECT 1", ";",
         L({"#block CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW SET NEW.a = 1", "SELECT 1"})},
        // a body ends where the server ends it: at the delimiter outside its compound statements
        {"CREATE FUNCTION f() RETURNS INT RETURN 1;\nCREATE TABLE t (a INT);", ";",
         L({"#block CREATE FUNCTION f() RETURNS INT RETURN 1", "CREATE TABLE t (a INT)"})},
        {"CREATE PROCEDURE p(a INT) IF (a > 1) THEN SELECT 1; ELSEIF a THEN SELECT IF(a, 2, 3); END IF;\nSELECT 2;", ";",
         L({"#block CREATE PROCEDURE p(a INT) IF (a > 1) THEN SELECT 1; ELSEIF a THEN SELECT IF(a, 2, 3); END IF",
            "SELECT 2"})},
        {"CREATE PROCEDURE IF NOT EXISTS p() l: LOOP SELECT REPEAT('a', 2); LEAVE l; END LOOP l;SELECT 3", ";",
         L({"#block CREATE PROCEDURE IF NOT EXISTS p() l: LOOP SELECT REPEAT('a', 2); LEAVE l; END LOOP l", "SELECT 3"})},
        {"CREATE PROCEDURE p() BEGIN WHILE 1 DO SET @a = CASE WHEN 1 THEN 2 END; END WHILE; END;\nSELECT 4", ";",
         L({"#block CREATE PROCEDURE p() BEGIN WHILE 1 DO SET @a = CASE WHEN 1 THEN 2 END; END WHILE; END", "SELECT 4"})},
        {"CREATE PROCEDURE p() BEGIN DROP TABLE IF EXISTS t; IF EXISTS (SELECT 1) THEN SELECT 1; END IF; END;SELECT 6", ";",
         L({"#block CREATE PROCEDURE p() BEGIN DROP TABLE IF EXISTS t; IF EXISTS (SELECT 1) THEN SELECT 1; END IF; END",
            "SELECT 6"})},
        // a DELIMITER line ends a body left open
        {"CREATE PROCEDURE p() BEGIN SELECT 1;\nDELIMITER $$\nSELECT 5$$", ";",
         L({"ERROR(Unterminated block starting at line 1, column 1) #block CREATE PROCEDURE p() BEGIN SELECT 1;\n",
            "!DELIMITER $$", "SELECT 5"})},
        // comment lines as the client reads them
        {"--note\n----------\n  --x\nSELECT 1;\nSELECT 2\n--y\n;", ";", L({"SELECT 1", "SELECT 2\n--y\n"})},
        {"SELECT\f1;\x01", ";", L({"SELECT\f1"})},
        {"CREATE PROCEDURE p() SELECT 1\n/ 2\n/", ";", L({"#block CREATE PROCEDURE p() SELECT 1\n/ 2\n"})},
        {"SELECT 10\n/\n2;", ";", L({"SELECT 10\n/\n2"})},
        // statements of nothing but comments are not sent; executable comments are
        {"SELECT 1;\n-- done", ";", L({"SELECT 1"})},
        {"/*!40101 SET NAMES utf8 */;\n/* plain */;\n# x\n;SELECT 1", ";", L({"/*!40101 SET NAMES utf8 */", "SELECT 1"})},
        {"/*M!100100 SELECT 1 */", ";", L({"/*M!100100 SELECT 1 */"})},
        // unterminated text: the statements before it still come, the error says where it starts
        {"SELECT 1; SELECT 'abc", ";", L({"SELECT 1", "ERROR(Unterminated string starting at line 1, column 18) SELECT 'abc"})},
        {"SELECT 1;\r\nSELECT /* x", ";", L({"SELECT 1", "ERROR(Unterminated comment starting at line 2, column 8) SELECT /* x"})},
        {"SELECT 1;\nSELECT `x", ";", L({"SELECT 1", "ERROR(Unterminated quoted identifier starting at line 2, column 8) SELECT `x"})},
        {"SELECT 1; /* oops", ";", L({"SELECT 1", "ERROR(Unterminated comment starting at line 1, column 11) /* oops"})},
        {"SELECT 1;\n\n  CREATE PROCEDURE p() BEGIN IF 1 THEN SELECT 1; END IF;", ";",
         L({"SELECT 1", "ERROR(Unterminated block starting at line 3, column 3) #block CREATE PROCEDURE p() BEGIN IF 1 THEN SELECT 1; END IF;"})},
        {"CREATE FUNCTION f() RETURNS INT BEGIN RETURN CASE WHEN 1 THEN 2 END; END", ";",
         L({"#block CREATE FUNCTION f() RETURNS INT BEGIN RETURN CASE WHEN 1 THEN 2 END; END"})},
        // "&" is left alone by the splitter
        {"SELECT a&b, &m FROM t", ";", L({"SELECT a&b, &m FROM t"})},
        {" \t\r\n", ";", L({})},
    };
    return all;
}

} // namespace

// Joins each list with "|" before comparing, so a failing row prints as two readable lines under
// its script.
TEST(MyScriptProcessor, SplitTable)
{
    for (const SplitCase& c : cases())
        EXPECT_EQ(split(QString::fromUtf8(c.script), QString::fromUtf8(c.delimiter)).join(QStringLiteral("|")).toStdString(),
                  c.expected.join(QStringLiteral("|")).toStdString())
            << c.script;
}

// With a chunk of 1 each delimiter, comment mark and keyword longer than one byte is cut between
// reads. The results are compared with the table and not with split(), so a mistake common to both
// ways of reading cannot hide.
TEST(MyScriptProcessor, DeviceInSmallChunksGivesTheSameStatements)
{
    for (const SplitCase& c : cases()) {
        for (qint64 chunk : {1, 2, 3, 5, 64}) {
            EXPECT_EQ(splitDevice(QString::fromUtf8(c.script), chunk, QString::fromUtf8(c.delimiter)), c.expected)
                << c.script << " chunk " << chunk;
        }
    }
}

TEST(MyScriptProcessor, StatementPositions)
{
    TMyScriptProcessor p;
    p.SetText(QStringLiteral("SELECT 1;\r\n  SELECT 2;\r\rSELECT\n3"));
    TScriptStatement st;
    ASSERT_TRUE(p.NextStatement(st));
    EXPECT_EQ(st.StartLine, 1);
    ASSERT_TRUE(p.NextStatement(st));
    EXPECT_EQ(st.StartLine, 2);
    EXPECT_EQ(st.StartColumn, 3);
    EXPECT_EQ(st.StartOffset, 13);
    EXPECT_EQ(st.FirstWord, QStringLiteral("SELECT"));
    ASSERT_TRUE(p.NextStatement(st));
    EXPECT_EQ(st.StartLine, 4);
    EXPECT_EQ(st.SQL, QStringLiteral("SELECT\n3"));
    EXPECT_FALSE(p.NextStatement(st));
    // Asking again after the end is allowed and gives false again.
    EXPECT_FALSE(p.NextStatement(st));
}

TEST(MyScriptProcessor, ControlCharactersNeverStopSplitting)
{
    // the server decides what a control character means; splitting goes on past it
    EXPECT_EQ(split(QStringLiteral("SELECT 1;\nSELECT \x01 2;SELECT 3")),
              (QStringList{QStringLiteral("SELECT 1"), QStringLiteral("SELECT \x01 2"), QStringLiteral("SELECT 3")}));
    // trailing control characters make no statement
    EXPECT_EQ(split(QStringLiteral("SELECT 1;\f\x1a")), QStringList{QStringLiteral("SELECT 1")});
    // Read one byte at a time, the processor sees the control characters before it can know that
    // nothing follows them, and still must not make a statement of them.
    EXPECT_EQ(splitDevice(QStringLiteral("SELECT 1;\f\x1a"), 1), QStringList{QStringLiteral("SELECT 1")});
}

TEST(MyScriptProcessor, BytesAreKeptAsTheyAre)
{
    // bytes that are no UTF-8 stay what they are, and a multibyte set's trail bytes that look
    // like a backslash or a quote never end a string
    const QByteArray script("INSERT INTO t VALUES ('\xff\xfe\x80');\nSELECT '\x95\\';SELECT 2");
    // The checks below read st.Bytes and not st.SQL, because a conversion to text would replace
    // the bytes that are no valid UTF-8.
    TMyScriptProcessor p;
    p.SetBytes(script);
    TScriptStatement st;
    ASSERT_TRUE(p.NextStatement(st));
    EXPECT_EQ(st.Bytes, QByteArray("INSERT INTO t VALUES ('\xff\xfe\x80')"));
    ASSERT_TRUE(p.NextStatement(st));   // in UTF-8 the backslash escapes the quote
    // The escaped quote does not close the string, so it swallows the ";" and runs to the end of
    // the script, which is why an error is expected as well.
    EXPECT_EQ(st.Bytes, QByteArray("SELECT '\x95\\';SELECT 2"));
    EXPECT_FALSE(st.Error.isEmpty());
    // The same processor is used again: the character set is changed first, then SetBytes starts
    // over at the first statement, so the second NextStatement reaches the string in question.
    p.SetCharset(QStringLiteral("sjis"));   // in Shift_JIS 95 5C is one character
    p.SetBytes(script);
    ASSERT_TRUE(p.NextStatement(st));
    ASSERT_TRUE(p.NextStatement(st));
    EXPECT_EQ(st.Bytes, QByteArray("SELECT '\x95\\'"));
    EXPECT_TRUE(st.Error.isEmpty());
}

TEST(MyScriptProcessor, DumpFixtureSplitsAlike)
{
    QFile file(QStringLiteral(TESSALY_FIXTURES "/editor/dump_sample.sql"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    const QStringList whole = split(text);
    // Checks the number of statements before at(0) is used; a wrong count ends the test here.
    ASSERT_EQ(whole.size(), 12);
    EXPECT_TRUE(whole.at(0).startsWith(QLatin1String("/*!40101 SET")));
    EXPECT_TRUE(whole.contains(QStringLiteral("!DELIMITER ;;")));
    // The words of the CREATE stand partly inside executable comments, and the statement must
    // still be recognised as a block, exactly once in this dump.
    EXPECT_EQ(whole.filter(QStringLiteral("#block /*!50003 CREATE*/")).size(), 1);
    for (qint64 chunk : {1, 7, 4096})
        EXPECT_EQ(splitDevice(text, chunk), whole) << chunk;
}

// An "&" after a name, a number or a closing bracket is the bitwise operator, so c, d and e are no
// macros; s, q and r stand in quotes or a comment. That leaves cols, which follows a keyword, and
// v, which follows "=".
TEST(MyScriptProcessor, MacroReferencesOnlyWhereNoOperandStandsBeforeThem)
{
    TMyScriptProcessor p;
    p.SetText(QStringLiteral("SELECT &cols FROM t WHERE a = &v AND b &c AND 6&d AND (x)&e AND '&s' = `&q` # &r\n;"
                             "CREATE FUNCTION f(a INT, b INT) RETURNS INT RETURN a &b"));
    TScriptStatement st;
    ASSERT_TRUE(p.NextStatement(st));
    QStringList names;
    for (const TScriptMacro& m : st.Macros) {
        names << m.Name;
        // Start and Length count bytes within st.Bytes and take in the "&" itself, so the cut-out
        // piece is the "&" with the name.
        EXPECT_EQ(st.Bytes.mid(m.Start, m.Length), "&" + m.Name.toUtf8());
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("cols"), QStringLiteral("v")}));
    ASSERT_TRUE(p.NextStatement(st));
    // In "return a &b" the name a stands before the "&", so the function body yields no macro.
    EXPECT_TRUE(st.Macros.isEmpty());
}

namespace {

// Everything a statement carries, in one line, for comparing two splits of the same script.
QStringList splitFully(TMyScriptProcessor& p)
{
    // Goes further than split(): positions, flags and client commands are written too, so two
    // splits that agree on the texts but differ in a line number or a flag are told apart.
    QStringList out;
    TScriptStatement st;
    while (p.NextStatement(st)) {
        // A macro is written as name@start+length.
        QStringList macros;
        for (const TScriptMacro& m : st.Macros)
            macros << QStringLiteral("%1@%2+%3").arg(m.Name).arg(m.Start).arg(m.Length);
        // The bytes are written in hexadecimal, which keeps those that are no valid text visible.
        // Statements above 256 bytes are given as a SHA-1 hash, so that a failure message stays
        // readable.
        out << QStringLiteral("[%1] at %2 line %3 col %4 off %5 type %6 omit %7 first %8 err %9 batch %10 ro %11 "
                              "mode %12 cs %13 set %14 tmp %15 lc %16 client %17(%18) macros %19")
                   .arg(QString::fromLatin1(st.Bytes.size() <= 256
                                                ? st.Bytes.toHex()
                                                : QCryptographicHash::hash(st.Bytes, QCryptographicHash::Sha1).toHex()))
                   .arg(st.StartByte)
                   .arg(st.StartLine)
                   .arg(st.StartColumn)
                   .arg(st.StartOffset)
                   .arg(st.StatementType)
                   .arg(st.Omit)
                   .arg(st.FirstWord, st.Error)
                   .arg(st.Batchable)
                   .arg(st.ReadOnly)
                   .arg(st.ChangesSqlMode)
                   .arg(st.ChangesCharset)
                   .arg(st.ChangesSettings)
                   .arg(st.MayCreateTemporary)
                   .arg(st.EndsInLineComment)
                   .arg(st.ClientCommand, st.ClientArgument, macros.join(QLatin1Char(',')));
    }
    return out;
}

// The settings that decide where a string, a name or a statement ends, and so what the splitter
// has to remember from one read to the next.
struct SplitSetting {
    const char* name;
    bool backslashEscapes;
    bool ansiQuotes;
    const char* charset;
    const char* delimiter;
};

// In the two multibyte sets the second byte of a character can be a backslash, so a read that cuts
// the character must not turn it into an escape. The default row has to stay first: the read
// boundary test takes kSettings[0].
constexpr SplitSetting kSettings[] = {
    {"default", true, false, "utf8mb4", ";"},
    {"no backslash escapes, ANSI quotes", false, true, "utf8mb4", ";"},
    {"sjis", true, false, "sjis", ";"},
    {"gbk with a word delimiter", true, false, "gbk", "GO"},
};

// Used by the whole and the streamed split alike, so the two differ in how the script is read and
// in nothing else. It is called before the input is set.
void configure(TMyScriptProcessor& p, const SplitSetting& s)
{
    p.SetDelimiter(QString::fromLatin1(s.delimiter));
    p.SetBackslashEscapes(s.backslashEscapes);
    p.SetAnsiQuotes(s.ansiQuotes);
    p.SetCharset(QString::fromLatin1(s.charset));
    // splitFully() reads st.Bytes and leaves st.SQL alone, so the bytes are enough.
    p.SetBytesOnly(true);
}

// Gives the result that the streamed splits are measured against.
QStringList splitWhole(const QByteArray& script, const SplitSetting& s)
{
    TMyScriptProcessor p;
    configure(p, s);
    p.SetBytes(script);
    return splitFully(p);
}

// Reads the script from a device in pieces of chunk bytes; 0 leaves the processor's own read size
// in place, which the boundary test relies on.
QStringList splitStreamed(const QByteArray& script, const SplitSetting& s, qint64 chunk)
{
    // A copy, because QBuffer takes a pointer to an array that is not const; it has to live until
    // the split is done.
    QByteArray bytes = script;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TMyScriptProcessor p;
    configure(p, s);
    if (chunk > 0)
        p.SetChunkSize(chunk);
    p.SetDevice(&buffer);
    return splitFully(p);
}

// Scripts whose splitting depends on bytes a read may cut apart: runs of backslashes, comment
// openers and closers, delimiters of several bytes, quotes, multibyte characters, and text
// left open at the end.
const QList<QByteArray>& streamedScripts()
{
    // The near misses matter as much as the matches: with the delimiter "longdelimiter",
    // "longdelimitex" agrees for 12 characters and fails on the 13th, so bytes held back as a
    // possible delimiter must return to the statement. The unclosed strings, names, comments and
    // blocks check that the error and its position do not depend on the read size. One script
    // begins with a UTF-8 byte order mark.
    static const QList<QByteArray> all = {
        // a run of backslashes ending in "\d" makes the rest of the word the delimiter
        QByteArray("-- Monthly report: revenue per customer, its rank and running total\n"
                   "use shop;\n"
                   "set @since = '1013-01-01';\n"
                   "\n"
                   "with monthly as (\n"
                   "    select customer, date_format(placed, '%Y-%m') as month, sum(amount) as revenue\n"
                   "    from orders\n"
                   "    where placed >= @since and amou")
            + QByteArray(39, '\\')
            + QByteArray("duplicate key update amount = values(amount);\n"
                         "\n"
                         "delete o from orders as o join orders as d on d.customer = o.customer and d.id > o.i@ "
                         "where o.amount is null;\n"),
        QByteArray("\\dlongdelimiter\nselect alongdelimitex, blongdelimiterselect 2longdelimiter\\d ;\nselect 3;"),
        QByteArray("select 'a\\\\\\\\\\'b\\\\', \"c\\\\\\\"d\", `e\\\\`; select '\\\\\\\\\\\\\\\\';\nselect 'end\\"),
        QByteArray("select 1 /* a ; * / ** */; /*!40101 set @x = 1 */;/*M!100500 select 2*/; /*!99999999 x */;\n"
                   "--x\n-- c ;\n# h ;\nselect 2 -- t ;\n;select '--';"),
        QByteArray("DELIMITER $$\ncreate procedure p() begin select ';$'; select \"$$\"; end$$\n"
                   "DELIMITER ;;;;;;\nselect 1;;;;;;select 2;;;;;;DELIMITER ;\nselect 3; DELIMITER\n"),
        QByteArray("create procedure p()\nbegin\n  if 1 then select 1; end if;\n  repeat select 2; until 1 end repeat;\nend;\n/\n"
                   "select 4\\g select 5\\G select 6\\c select 7;\nsource x.sql\nuse db;\n\\u other\nselect &a, b&c;\n"),
        QByteArray("insert into t values ('\x95\\', '\x81\x5c\x5c', 0x5c5c);\nselect '\xe3\x81\x82\\';\nselect `\x8f\xa1\xa1`;"),
        // an escaped multibyte character in a string, cut anywhere
        QByteArray("select '\\\xC4\xE3\\\xAA\xA1x', '\x81\\', '\\\x95\\';\nselect 2;"),
        QByteArray("select 'never closed ; \\' ;"),
        QByteArray("select \"never closed ;"),
        QByteArray("select `never closed ;"),
        QByteArray("select 1; /* never closed ;"),
        QByteArray("select 1; -- ends in a comment"),
        QByteArray("create function f() returns int begin return 1;"),
        QByteArray("\xEF\xBB\xBFselect 1;\r\nselect 2;\r\rselect\t3"),
        QByteArray("delimiter //\nselect 1 // select 2//\ndelimiter ;\nselect 3GO select 4 GOGO"),
    };
    return all;
}

} // namespace

// Compares the streamed split with the whole one for sizes 1 to 64 and three larger ones: 67 sizes
// with 4 settings make 268 streamed splits for each script. No expected texts are listed; the
// table test above covers what the statements should be.
TEST(MyScriptProcessor, StreamedSplitMatchesWholeAtEveryChunkSize)
{
    for (const QByteArray& script : streamedScripts()) {
        for (const SplitSetting& setting : kSettings) {
            // Worked out once per setting, since it does not depend on the chunk size.
            const QStringList whole = splitWhole(script, setting);
            for (qint64 chunk = 1; chunk <= 64; ++chunk)
                ASSERT_EQ(splitStreamed(script, setting, chunk), whole)
                    << setting.name << ", chunk " << chunk << ":\n" << script.toStdString();
            // With the larger sizes a read holds several statements, or a short script as a whole.
            for (qint64 chunk : {100, 200, 400})
                ASSERT_EQ(splitStreamed(script, setting, chunk), whole)
                    << setting.name << ", chunk " << chunk << ":\n" << script.toStdString();
        }
    }
}

TEST(MyScriptProcessor, ScriptAcrossTheReadBoundaryMatchesWhole)
{
    // The default read size with a comment before the script that puts each of its bytes in turn
    // at the boundary, as in a large file.
    constexpr qint64 kRead = qint64(1) << 20;
    // Only the first setting is used, as each step splits more than a megabyte twice.
    for (const QByteArray& script : streamedScripts()) {
        const SplitSetting& setting = kSettings[0];
        // cut is the number of script bytes that fall into the first read. The step is a sixteenth
        // of the length but at least 1: a script of 160 bytes is cut after bytes 1, 11, 21 and so
        // on to 151, one shorter than 32 bytes at each position.
        for (qint64 cut = 1; cut < script.size(); cut += qMax<qint64>(1, script.size() / 16)) {
            QByteArray text = "/*" + QByteArray(kRead - cut - 5, 'x') + "*/\n";
            text += script;
            // A chunk of 0 keeps the default read size, for which the padding is measured; with
            // another size the cut would fall elsewhere.
            ASSERT_EQ(splitStreamed(text, setting, 0), splitWhole(text, setting))
                << "boundary after byte " << cut << ":\n" << script.toStdString();
        }
    }
}
