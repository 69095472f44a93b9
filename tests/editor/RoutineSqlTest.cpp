// The routine editor's rules without a server: the name and kind found in a CREATE text, the
// kinds the openers pass, the statements that read, drop and replace objects, and the line a
// compile message points at.
#include "editor/RoutineSql.h"

#include <gtest/gtest.h>

using namespace RoutineSql;

TEST(RoutineSql, FindsTheRoutineNameAndKindInACreateText)
{
    struct Case {
        const char* text;
        const char* name;
        const char* kind;
    };
    const Case cases[] = {
        // Back quotes read as blanks, so a quoted name followed by "(" is found.
        {"CREATE PROCEDURE `new_procedure`(param1 INT)\nBEGIN END", "new_procedure", "PROCEDURE"},
        // The name must be followed by white space.
        {"CREATE PROCEDURE p1(a INT) BEGIN END", "", "PROCEDURE"},
        {"/* box */\ncreate function  f_2 (x int) returns int return x", "f_2", "function"},
        // A range up to '9' would take blanks and brackets into the name: only letters, digits, _.
        {"CREATE FUNCTION `a b`(x INT) RETURNS INT RETURN 1", "a", "FUNCTION"},
        {"CREATE DEFINER=`root`@`%` PROCEDURE `p`() BEGIN END", "", ""},
        {"select 1", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractRoutineName(QString::fromUtf8(c.text)), QString::fromUtf8(c.name)) << c.text;
        EXPECT_EQ(ExtractObjectKind(QString::fromUtf8(c.text)), QString::fromUtf8(c.kind)) << c.text;
    }
}

TEST(RoutineSql, KnowsTheKindsOfEveryOpener)
{
    EXPECT_EQ(KindOf("Procedures"), Kind::Procedure);
    EXPECT_EQ(KindOf("PROCEDURE"), Kind::Procedure);
    EXPECT_EQ(KindOf("functions"), Kind::Function);
    EXPECT_EQ(KindOf("TRIGGER"), Kind::Trigger);
    EXPECT_EQ(KindOf("Triggers"), Kind::Trigger);
    EXPECT_EQ(KindOf("Events"), Kind::Event);
    EXPECT_EQ(KindOf("EVENT"), Kind::Event);
    EXPECT_EQ(KindOf("Table"), Kind::Other);
    EXPECT_EQ(KindOf(""), Kind::Other);
}

TEST(RoutineSql, QuotesNamesInTheStatementsItBuilds)
{
    EXPECT_EQ(ShowCreateSql(Kind::Procedure, "d`b", "p"), "SHOW CREATE PROCEDURE `d``b`.`p`");
    EXPECT_EQ(ShowCreateSql(Kind::Event, "db", "e x"), "SHOW CREATE EVENT `db`.`e x`");
    EXPECT_EQ(ShowCreateColumn(Kind::Event), 3);
    EXPECT_EQ(ShowCreateColumn(Kind::Trigger), 2);
    EXPECT_EQ(DropSql(Kind::Trigger, "", "t`1"), "DROP TRIGGER IF EXISTS `t``1`");
    EXPECT_EQ(DropSql(Kind::Function, "db", "f"), "DROP FUNCTION IF EXISTS `db`.`f`");
    EXPECT_TRUE(DropSql(Kind::Other, "db", "x").isEmpty());
    EXPECT_TRUE(DropSql(Kind::Procedure, "db", "").isEmpty());
}

TEST(RoutineSql, MakesCreateStatementsReplaceTheirObject)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"CREATE PROCEDURE p() BEGIN END", "CREATE OR REPLACE PROCEDURE p() BEGIN END"},
        {"-- head\n/* box\n */\ncreate function f() returns int return 1",
         "-- head\n/* box\n */\ncreate OR REPLACE function f() returns int return 1"},
        {"CREATE DEFINER=`ro``ot`@`%` TRIGGER t BEFORE INSERT ON x FOR EACH ROW SET @a=1",
         "CREATE OR REPLACE DEFINER=`ro``ot`@`%` TRIGGER t BEFORE INSERT ON x FOR EACH ROW SET @a=1"},
        {"CREATE DEFINER='u'@'localhost' EVENT e ON SCHEDULE EVERY 1 DAY DO SELECT 1",
         "CREATE OR REPLACE DEFINER='u'@'localhost' EVENT e ON SCHEDULE EVERY 1 DAY DO SELECT 1"},
        {"CREATE DEFINER=CURRENT_USER AGGREGATE FUNCTION a(x INT) RETURNS INT BEGIN RETURN 1; END",
         "CREATE OR REPLACE DEFINER=CURRENT_USER AGGREGATE FUNCTION a(x INT) RETURNS INT BEGIN RETURN 1; END"},
        // Left alone: already replacing, IF NOT EXISTS, other statements, a kind word later on.
        {"CREATE OR REPLACE PROCEDURE p() BEGIN END", "CREATE OR REPLACE PROCEDURE p() BEGIN END"},
        {"CREATE PROCEDURE IF NOT EXISTS p() BEGIN END", "CREATE PROCEDURE IF NOT EXISTS p() BEGIN END"},
        {"CREATE TABLE procedure_log (a INT)", "CREATE TABLE procedure_log (a INT)"},
        {"DROP PROCEDURE p", "DROP PROCEDURE p"},
        {"SELECT 'CREATE PROCEDURE p'", "SELECT 'CREATE PROCEDURE p'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithOrReplace(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(RoutineSql, ReadsTheLineOfACompileMessage)
{
    const QString server = QStringLiteral(
        "You have an error in your SQL syntax; check the manual that corresponds to your MariaDB server "
        "version for the right syntax to use near 'SELEC 1; END' at line 3");
    EXPECT_EQ(MessageLineText(server), "3");
    EXPECT_EQ(MessageEditorLine(server, 1), 3);
    EXPECT_EQ(MessageEditorLine(server, 10), 12);  // the statement starts on line 10 of the editor
    // No "line": nothing to jump to; "line" inside another word gives a text that is no number.
    EXPECT_EQ(MessageLineText("PROCEDURE p already exists"), "");
    EXPECT_EQ(MessageEditorLine("PROCEDURE p already exists", 4), 0);
    EXPECT_EQ(MessageLineText("Unknown table 'online_x' in field list"), "x' in field list");
    EXPECT_EQ(MessageEditorLine("Unknown table 'online_x' in field list", 1), 0);
}
