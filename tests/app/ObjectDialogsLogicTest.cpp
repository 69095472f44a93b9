// The statements of the object dialogs: view, UDF, database and event texts, and the checks
// that keep typed schedule values from changing an event statement's shape.
#include "designers/ObjectDialogSql.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

/// An event at CURRENT_TIMESTAMP + INTERVAL 1 DAY doing "select 1".
TEventDef atEvent()
{
    // Fields left alone here keep the TEventDef defaults. The first case of the schedule test
    // changes nothing and so shows them: a one-time "at" event, NOT PRESERVE, ENABLE and an empty
    // comment.
    TEventDef d;
    d.name = "e";
    d.atTime = "CURRENT_TIMESTAMP";
    d.intervalValue = "1";
    d.intervalUnit = "DAY";
    d.body = "select 1";
    return d;
}

// Plain string comparisons, no server needed. Names go between backticks with an inner backtick
// doubled (a`b becomes `a``b`), and text values go between single quotes with an inner quote
// doubled.
TEST(ObjectDialogSql, ViewUdfAndDatabaseStatementsQuoteNamesAndLiterals)
{
    EXPECT_EQ(TObjectDialogSql::ViewSql("sales", "select 1"), "CREATE VIEW `sales` AS \nselect 1");
    EXPECT_EQ(TObjectDialogSql::ViewSql("a`b", "select 1"), "CREATE VIEW `a``b` AS \nselect 1");

    // The library's file name alone, as a single-quoted literal (double quotes fail under ANSI_QUOTES).
    EXPECT_EQ(TObjectDialogSql::UdfSql("f", "Real", "/x/y/lib.so", false),
              "CREATE FUNCTION `f` RETURNS REAL SONAME 'lib.so'");
    EXPECT_EQ(TObjectDialogSql::UdfSql("f", "Integer", "C:\\udf\\my.dll", true),
              "CREATE AGGREGATE FUNCTION `f` RETURNS INTEGER SONAME 'my.dll'");
    EXPECT_EQ(TObjectDialogSql::UdfSql("f`x", "String", "/l/it's.so", false),
              "CREATE FUNCTION `f``x` RETURNS STRING SONAME 'it''s.so'");
    // An empty name gives no statement at all rather than one with empty backticks.
    EXPECT_EQ(TObjectDialogSql::UdfSql("", "Real", "/x/lib.so", false), "");
    EXPECT_EQ(TObjectDialogSql::DropUdfSql("f`x"), "DROP FUNCTION `f``x`");
    EXPECT_EQ(TObjectDialogSql::UdfLoadSql("o'f"), "SELECT * FROM mysql.func WHERE name = 'o''f'");
    // mysql.func's ret codes: 0 string, 1 real, 2 integer, 4 decimal.
    const QStringList items = TObjectDialogSql::UdfReturnItems();
    // The index is looked up in the item list, so the test fixes which text belongs to a code but
    // not the order of the items. Code 3 is not among the known codes and falls back to String.
    for (const auto& [ret, item] : std::initializer_list<std::pair<int, const char*>>{
             {0, "String"}, {1, "Real"}, {2, "Integer"}, {4, "Decimal"}, {3, "String"}})
        EXPECT_EQ(items.value(TObjectDialogSql::UdfReturnIndex(ret)), item) << ret;

    EXPECT_EQ(TObjectDialogSql::CreateDatabaseSql("a b"), "create database `a b`");
    // Character set and collation are optional; without them, as in the line above, their clauses
    // are left out.
    EXPECT_EQ(TObjectDialogSql::CreateDatabaseSql("x`y", "latin1", "latin1_german1_ci"),
              "create database `x``y` CHARACTER SET `latin1` COLLATE `latin1_german1_ci`");
    EXPECT_EQ(TObjectDialogSql::DropDatabaseSql("a`b"), "drop database `a``b`");
    // The database is given once and put before both names, so the table stays in its database.
    // The trailing blank is part of the expected text.
    EXPECT_EQ(TObjectDialogSql::RenameSql("d b", "t`1", "t`1_new"), "RENAME TABLE `d b`.`t``1` TO `d b`.`t``1_new` ");
    // The current database is left out by exact spelling: "cur" goes, while "Cur" stays because it
    // can be a different database where names are case-sensitive.
    EXPECT_EQ(TObjectDialogSql::DropCandidates({"cur", "Cur", "other"}, "cur"), (QStringList{"Cur", "other"}));
}

// Each case compares the whole statement, so clause order and line breaks count too: schedule,
// completion, status, comment, body. ALTER EVENT may leave out the schedule, which is what the
// last case relies on.
TEST(ObjectDialogSql, EventStatementsForEachScheduleForm)
{
    struct Case {
        const char* what;
        std::function<void(TEventDef&)> change;
        bool alter;
        const char* sql;
    };
    const Case cases[] = {
        {"at with an interval", [](TEventDef&) {}, false,
         "CREATE EVENT `e`\nON SCHEDULE AT CURRENT_TIMESTAMP + INTERVAL 1 DAY\nON COMPLETION NOT PRESERVE\nENABLE\n"
         "COMMENT '' DO\nselect 1"},
        {"at a typed date, quoted; no interval value",
         [](TEventDef& d) {
             // A typed date is put in quotes, whereas CURRENT_TIMESTAMP stays bare because quotes
             // would turn it into a string. With the interval value cleared, no "+ INTERVAL"
             // follows.
             d.atTime = "2030-01-02 03:04:05";
             d.intervalValue.clear();
             d.intervalUnit.clear();
             d.notPreserve = false;
             d.enabled = false;
         },
         false,
         "CREATE EVENT `e`\nON SCHEDULE AT '2030-01-02 03:04:05'\nON COMPLETION PRESERVE\nDISABLE\nCOMMENT '' DO\nselect 1"},
        {"every with start, no end",
         [](TEventDef& d) {
             d.at = false;
             d.every = true;
             d.everyValue = "1";
             d.everyUnit = "HOUR";
             d.hasStart = true;
             d.start = "CURRENT_TIMESTAMP";
             // hasEnd is still false, so this text must neither reach the statement nor be checked
             // as a time.
             d.end = "ignored";
         },
         false,
         "CREATE EVENT `e`\nON SCHEDULE EVERY 1 HOUR STARTS CURRENT_TIMESTAMP\nON COMPLETION NOT PRESERVE\nENABLE\n"
         "COMMENT '' DO\nselect 1"},
        {"every compound unit with dated start and end",
         [](TEventDef& d) {
             d.at = false;
             d.every = true;
             // DAY_HOUR takes two numbers, here one day and two hours, so the value has to be
             // quoted. A single number, as in EVERY 1 HOUR, goes in bare.
             d.everyValue = "1 2";
             d.everyUnit = "DAY_HOUR";
             d.hasStart = d.hasEnd = true;
             d.start = "2030-01-01";
             d.end = "CURRENT_TIMESTAMP + INTERVAL 1 YEAR";
         },
         false,
         "CREATE EVENT `e`\nON SCHEDULE EVERY '1 2' DAY_HOUR STARTS '2030-01-01' ENDS CURRENT_TIMESTAMP + INTERVAL 1 "
         "YEAR\nON COMPLETION NOT PRESERVE\nENABLE\nCOMMENT '' DO\nselect 1"},
        {"alter, qualified, comment escaped, closing semicolon of the body left out",
         [](TEventDef& d) {
             // With a database set, the name is qualified and each part is quoted by itself. The
             // apostrophe in e'1 stays single because it stands between backticks.
             d.db = "d`b";
             d.name = "e'1";
             // The comment holds one quote and one backslash, and both are doubled; an undoubled
             // backslash would escape the character after it.
             d.comment = "it's \\ here";
             // Only the semicolon after END and the line break behind it are dropped; those inside
             // the block separate its statements and must stay.
             d.body = "BEGIN\n  SELECT 1;\n  SELECT 2;\nEND;\n";
         },
         true,
         "ALTER EVENT `d``b`.`e'1`\nON SCHEDULE AT CURRENT_TIMESTAMP + INTERVAL 1 DAY\nON COMPLETION NOT PRESERVE\n"
         "ENABLE\nCOMMENT 'it''s \\\\ here' DO\nBEGIN\n  SELECT 1;\n  SELECT 2;\nEND"},
        {"neither at nor every: no schedule line",
         [](TEventDef& d) { d.at = false; }, true,
         "ALTER EVENT `e`\nON COMPLETION NOT PRESERVE\nENABLE\nCOMMENT '' DO\nselect 1"},
    };
    // Every case starts from a fresh atEvent(), so no change carries over to the next one.
    for (const Case& c : cases) {
        TEventDef d = atEvent();
        c.change(d);
        QString error;
        EXPECT_EQ(TObjectDialogSql::EventSql(d, c.alter, &error), c.sql) << c.what;
        EXPECT_TRUE(error.isEmpty()) << c.what;
    }
    // A body's own "CREATE EVENT" text is never rewritten in alter mode.
    TEventDef d = atEvent();
    d.body = "INSERT INTO log VALUES ('CREATE EVENT')";
    QString error;
    EXPECT_TRUE(TObjectDialogSql::EventSql(d, true, &error).endsWith("VALUES ('CREATE EVENT')"));
}

// A refused value gives an empty statement and a message, so a caller has nothing to run. Each
// case spoils one value of an otherwise valid event.
TEST(ObjectDialogSql, TypedScheduleValuesThatWouldChangeTheStatementAreRefused)
{
    struct Case {
        const char* what;
        std::function<void(TEventDef&)> change;
        // Only the start of the message, which tells the kind of value refused.
        const char* error;
    };
    const Case cases[] = {
        {"at-time with SQL after it", [](TEventDef& d) { d.atTime = "CURRENT_TIMESTAMP DO DROP DATABASE x; --"; },
         "Invalid time: "},
        {"at-date that is no date", [](TEventDef& d) { d.atTime = "2030-13-45 10:00:00"; },
         "Invalid date and time: "},
        {"interval value with SQL", [](TEventDef& d) { d.intervalValue = "1 DAY DO SELECT 2 --"; },
         "Invalid interval value: "},
        {"unit not of the list", [](TEventDef& d) { d.intervalUnit = "DAY DO SELECT 2"; }, "Invalid interval unit: "},
        {"every value with a quote",
         [](TEventDef& d) {
             d.at = false;
             d.every = true;
             // A compound value is written between quotes, so this one would end its literal
             // early: EVERY '1' DAY' DAY_HOUR.
             d.everyValue = "1' DAY";
             d.everyUnit = "DAY_HOUR";
         },
         "Invalid interval value: "},
        {"start with a subquery",
         [](TEventDef& d) {
             d.at = false;
             d.every = true;
             d.everyValue = "1";
             d.everyUnit = "DAY";
             d.hasStart = true;
             d.start = "(SELECT NOW())";
         },
         "Invalid time: "},
    };
    for (const Case& c : cases) {
        TEventDef d = atEvent();
        c.change(d);
        QString error;
        EXPECT_EQ(TObjectDialogSql::EventSql(d, false, &error), "") << c.what;
        EXPECT_TRUE(error.startsWith(QString::fromLatin1(c.error))) << c.what << ": " << error.toStdString();
    }
    // The forms a user types for a moment that are taken.
    for (const char* ok : {"now()", "current_timestamp()", "CURRENT_TIMESTAMP + 1", "LOCALTIME - INTERVAL 2 HOUR",
                           "2030-01-01 00:00", " 2030-01-01 00:00:00 "}) {
        QString sql, error;
        // Only acceptance is checked here, not the resulting SQL. Seconds may be missing, and
        // blanks around the value are allowed.
        EXPECT_TRUE(TObjectDialogSql::TimeSql(QString::fromLatin1(ok), &sql, &error)) << ok;
    }
    EXPECT_EQ(TObjectDialogSql::EventTimeText(QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5))), "2030-01-02 03:04:05");
}

} // namespace
