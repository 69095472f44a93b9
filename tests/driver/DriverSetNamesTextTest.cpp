// Which statements may change the session's character sets.
#include "driver/MySQLText.h"

#include <gtest/gtest.h>

// Gives statements and batches to MySQLText::ChangesCharset, which sees only their text, and
// checks whether it reports a change of the session's character sets.
TEST(DriverSetNamesText, StatementsThatChangeTheCharacterSets)
{
    const struct {
        const char* sql;
        // False where the words stand in a literal, a comment or a user variable's name, and for
        // SET STATEMENT ... FOR, whose settings last for that one statement only.
        bool changes;
    } cases[] = {
        {"SET NAMES cp1251", true},
        {"set names 'koi8r' collate koi8r_general_ci", true},
        {"SET CHARACTER SET latin1", true},
        {"SET CHARSET DEFAULT", true},
        {"SET character_set_client = cp1251", true},
        {"SET @@session.character_set_results = NULL", true},
        {"SET SESSION character_set_connection = latin1", true},
        {"SET @a = 1, character_set_results = koi8r", true},
        {"SELECT 1; SET NAMES latin1; SELECT 2", true},
        {"/* c */ SET NAMES utf8mb4", true},
        {"SET sql_mode = ''", false},
        {"SET @names = 'SET NAMES cp1251'", false},
        {"SELECT 'SET NAMES cp1251'", false},
        {"SELECT character_set_client FROM information_schema.SESSION_VARIABLES", false},
        {"SET STATEMENT character_set_client = latin1 FOR SELECT 1", false},
        {"SET PASSWORD = PASSWORD('names')", false},
        {"-- SET NAMES latin1\nSELECT 1", false},
    };
    // The statement is streamed into the failure message, as the line number is the same for every
    // row.
    for (const auto& c : cases)
        EXPECT_EQ(MySQLText::ChangesCharset(QString::fromUtf8(c.sql)), c.changes) << c.sql;
}
