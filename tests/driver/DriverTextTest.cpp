// Pure text rules of the driver: masking, versions, parameter and macro references,
// statement classification, quoting, row storage.
#include "driver/FieldTypes.h"
#include "driver/Macros.h"
#include "driver/MySQLText.h"
#include "driver/RowStore.h"

#include <gtest/gtest.h>

namespace {

// Checks the driver's text functions and its row storage without a server. Most tests walk a table
// of inputs and expected results and print the input on failure, since all rows share one
// assertion. The scanning functions have to tell code from literals, quoted names and comments, so
// many inputs place the same word or sign in both. The RowStore tests hand over raw pointers and
// lengths, then change or release the source to see who owns the bytes.
QStringList names(const QList<MySQLText::Ref>& refs)
{
    QStringList out;
    for (const auto& r : refs)
        out << r.Name;
    return out;
}

} // namespace

TEST(DriverText, MasksPasswordLiteralsInStatementsAndMessages)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // What stands before a literal decides, not the word password alone: SET PASSWORD = 'abc' is
    // masked, WHERE password = 'kept' is not. Only the content gives way to three stars; quotes,
    // introducers and spacing stay. Doubled and backslash-escaped quotes belong to the literal, so
    // 'p''q' becomes one '***'. In a connection URL the password runs from the colon after the
    // user to the last @ before the host: u:p@w@h becomes u:***@h, and u@h has nothing to mask.
    const Case cases[] = {
        {"CREATE USER 'u'@'%' IDENTIFIED BY 'secret'", "CREATE USER 'u'@'%' IDENTIFIED BY '***'"},
        {"grant all on *.* to u identified   by \"s3\\\"x\" with grant option",
         "grant all on *.* to u identified   by \"***\" with grant option"},
        {"ALTER USER u IDENTIFIED BY PASSWORD '*94BDCEBE19083CE2A1F959FD02F964C7AF4CFC29'",
         "ALTER USER u IDENTIFIED BY PASSWORD '***'"},
        {"CREATE USER u IDENTIFIED WITH mysql_native_password BY 'p''q'",
         "CREATE USER u IDENTIFIED WITH mysql_native_password BY '***'"},
        {"CREATE USER u IDENTIFIED VIA ed25519 USING PASSWORD('pw')",
         "CREATE USER u IDENTIFIED VIA ed25519 USING PASSWORD('***')"},
        {"SET PASSWORD FOR 'u'@'h' = PASSWORD('abc')", "SET PASSWORD FOR 'u'@'h' = PASSWORD('***')"},
        {"SET PASSWORD = 'abc'", "SET PASSWORD = '***'"},
        {"select old_password( 'x' ), password('y')", "select old_password( '***' ), password('***')"},
        {"CHANGE MASTER TO MASTER_PASSWORD='repl'", "CHANGE MASTER TO MASTER_PASSWORD='***'"},
        // A server message cuts the statement short: the open literal is masked to the end.
        {"near 'IDENTIFIED BY 'topsec", "near 'IDENTIFIED BY '***'"},
        {"SELECT * FROM t JOIN u USING (id) WHERE pw = 'x'",
         "SELECT * FROM t JOIN u USING (id) WHERE pw = 'x'"},
        {"SELECT 'IDENTIFIED' AS word", "SELECT 'IDENTIFIED' AS word"},
        // Comments between the words hide nothing.
        {"ALTER USER u IDENTIFIED /* c */ BY 'pw1'", "ALTER USER u IDENTIFIED /* c */ BY '***'"},
        {"ALTER USER u IDENTIFIED -- c\n BY 'pw2'", "ALTER USER u IDENTIFIED -- c\n BY '***'"},
        {"ALTER USER u IDENTIFIED # c\n BY 'pw3'", "ALTER USER u IDENTIFIED # c\n BY '***'"},
        {"CREATE SERVER s FOREIGN DATA WRAPPER mysql OPTIONS (USER 'u', PASSWORD 'pw4', HOST 'h')",
         "CREATE SERVER s FOREIGN DATA WRAPPER mysql OPTIONS (USER 'u', PASSWORD '***', HOST 'h')"},
        {"CREATE TABLE f (a INT) ENGINE=FEDERATED CONNECTION='mysql://u:pw5@h:3306/d/t'",
         "CREATE TABLE f (a INT) ENGINE=FEDERATED CONNECTION='mysql://u:***@h:3306/d/t'"},
        {"ALTER TABLE f CONNECTION \"mysql://u:p@w@h/d/t\"", "ALTER TABLE f CONNECTION \"mysql://u:***@h/d/t\""},
        {"CREATE TABLE f (a INT) CONNECTION='mysql://u@h/d/t'", "CREATE TABLE f (a INT) CONNECTION='mysql://u@h/d/t'"},
        // Introducers, hex, bit and national literals carry the password too.
        {"CREATE USER u IDENTIFIED BY _utf8mb4'pw6'", "CREATE USER u IDENTIFIED BY _utf8mb4'***'"},
        {"ALTER USER u IDENTIFIED BY _latin1 X'707737'", "ALTER USER u IDENTIFIED BY _latin1 X'***'"},
        {"ALTER USER u IDENTIFIED BY x'707738'", "ALTER USER u IDENTIFIED BY x'***'"},
        {"ALTER USER u IDENTIFIED BY 0x707739", "ALTER USER u IDENTIFIED BY 0x***"},
        {"SET PASSWORD FOR u = PASSWORD(_utf8mb4'pw10')", "SET PASSWORD FOR u = PASSWORD(_utf8mb4'***')"},
        {"CREATE SERVER s FOREIGN DATA WRAPPER mysql OPTIONS (PASSWORD N'pw11')",
         "CREATE SERVER s FOREIGN DATA WRAPPER mysql OPTIONS (PASSWORD N'***')"},
        {"SELECT _utf8mb4'x' AS password_hint", "SELECT _utf8mb4'x' AS password_hint"},
        {"SELECT password FROM accounts WHERE password = 'kept'",
         "SELECT password FROM accounts WHERE password = 'kept'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MySQLText::MaskPasswords(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(DriverText, ServerMessagesQuotingAPasswordAreMasked)
{
    // The server quotes the statement from where it stopped reading, past IDENTIFIED.
    const QString statement = QStringLiteral("CREATE USER x IDENTIFIED BY 'secret1' BY 'secret2'");
    // The quoted part starts at BY, so the message alone does not show that a password follows;
    // the statement passed along supplies IDENTIFIED.
    const QString message = QStringLiteral(
        "You have an error in your SQL syntax; check the manual that corresponds to your "
        "MariaDB server version for the right syntax to use near 'BY 'secret2'' at line 1");
    const QString masked = MySQLText::MaskPasswordsInMessage(message, statement);
    EXPECT_FALSE(masked.contains(QLatin1String("secret2"))) << masked.toStdString();
    EXPECT_TRUE(masked.endsWith(QLatin1String("near 'BY '***'' at line 1"))) << masked.toStdString();
    // Here the quoted part starts at the literal itself, and every word that marks it as a
    // password is in the statement only.
    EXPECT_EQ(MySQLText::MaskPasswordsInMessage(QStringLiteral("syntax to use near ''pw'' at line 1"),
                                                QStringLiteral("CREATE USER x IDENTIFIED 'pw'")),
              QStringLiteral("syntax to use near ''***'' at line 1"));
    // Text outside the quoted part and messages about other statements are left alone.
    EXPECT_EQ(MySQLText::MaskPasswordsInMessage(QStringLiteral("Unknown column 'a'"),
                                                QStringLiteral("SELECT a")),
              QStringLiteral("Unknown column 'a'"));
}

TEST(DriverText, VersionsAreComparedAsNumbers)
{
    // Compared as text, "10.11.6" would sort before "4.1.22". The suffixes must not disturb the
    // number either.
    const char* ordered[] = {"4.1.22", "5.0.95", "5.1.30", "8.0.36", "10.11.6-MariaDB-log",
                             "11.4.2-MariaDB"};
    // Comparing neighbours is enough, as "less than" carries over along the chain.
    for (size_t i = 1; i < std::size(ordered); ++i)
        EXPECT_LT(MySQLText::ServerVersionNumber(QString::fromLatin1(ordered[i - 1])),
                  MySQLText::ServerVersionNumber(QString::fromLatin1(ordered[i])))
            << ordered[i - 1] << " < " << ordered[i];
    int major = 0, minor = 0, patch = 0;
    // MariaDB puts "5.5.5-" before its real version for old replication clients, so the numbers
    // have to come from what follows the prefix.
    EXPECT_TRUE(MySQLText::VersionNumbers(QStringLiteral("5.5.5-10.11.6-MariaDB"), &major, &minor, &patch));
    EXPECT_EQ(major, 10);
    EXPECT_EQ(minor, 11);
    EXPECT_EQ(patch, 6);
    // Two decimal digits each for minor and patch: 5 * 10000 + 1 * 100 + 0 = 50100, with the
    // absent patch counted as 0.
    EXPECT_EQ(MySQLText::ServerVersionNumber(QStringLiteral("5.1")), 50100);
    // Text without any number is reported as a failure and not as version 0.
    EXPECT_FALSE(MySQLText::VersionNumbers(QStringLiteral("MariaDB"), &major, &minor, &patch));
}

TEST(DriverText, ParametersAreFoundOnlyInCode)
{
    // Of all the colons only four begin a parameter. Those in the three kinds of quotes and in the
    // three kinds of comments do not count, nor do `::` and `:=`.
    const QString sql = QStringLiteral(
        "SELECT :a, ':b', `:c`, \":d\" -- :e\n, :f::int, @x:=1, /* :g */ # :h\n :A, :a_2$ FROM t");
    // The names come in text order and keep their case, so a and A are two entries; digits,
    // underscore and dollar sign belong to a name.
    EXPECT_EQ(names(MySQLText::ScanParams(sql)),
              (QStringList{"a", "f", "A", "a_2$"}));
    const auto refs = MySQLText::ScanParams(sql);
    // Values are matched to the references by position and inserted as they are, so they must be
    // quoted already, like 'x' here.
    const QString filled = MySQLText::ReplaceParams(sql, refs, {"1", "'x'", "2", "3"});
    // The doubled colon comes out as a single one: ":f::int" with 'x' for f gives "'x':int". The
    // `:=` assignment is unchanged.
    EXPECT_EQ(filled, QStringLiteral("SELECT 1, ':b', `:c`, \":d\" -- :e\n, 'x':int, @x:=1, "
                                     "/* :g */ # :h\n 2, 3 FROM t"));
    // A backslash-escaped quote does not end the literal.
    EXPECT_TRUE(MySQLText::ScanParams(QStringLiteral("SELECT 'it\\'s :no'")).isEmpty());
}

TEST(DriverText, MacrosNeedANameRightAfterTheAmpersand)
{
    // "a&b" yields b although no space precedes the sign. "a & b" and "a&&b" yield nothing because
    // no name follows directly, and '&q' is a literal.
    EXPECT_EQ(names(MySQLText::ScanMacros(QStringLiteral("SELECT a&b, a & b, a&&b, '&q', &x_1 FROM &t"))),
              (QStringList{"b", "x_1", "t"}));
    TMacros macros;
    macros.Scan(QStringLiteral("SELECT * FROM &tab &where"));
    ASSERT_EQ(macros.Count(), 2);
    // Lookup ignores case: TAB finds the macro scanned as tab. The value goes into the text
    // unquoted, backticks included.
    macros.MacroByName(QStringLiteral("TAB")).SetValue(QStringLiteral("`t 1`"));
    // A macro without a value disappears.
    EXPECT_EQ(macros.Expand(QStringLiteral("SELECT * FROM &tab &where")),
              QStringLiteral("SELECT * FROM `t 1` "));
    // An inactive macro differs from one without a value: its reference stays in the text as
    // written.
    macros.MacroByName(QStringLiteral("where")).SetActive(false);
    EXPECT_EQ(macros.Expand(QStringLiteral("SELECT * FROM &tab &where")),
              QStringLiteral("SELECT * FROM `t 1` &where"));
    // Rescanning keeps the values of names that stay.
    macros.Scan(QStringLiteral("SELECT &tab"));
    // The name missing from the new text is gone, while tab still has the value set before the
    // second Scan.
    EXPECT_EQ(macros.Count(), 1);
    EXPECT_EQ(macros[0].Value(), QStringLiteral("`t 1`"));
}

TEST(DriverText, ReadOnlyStatementsAreRecognised)
{
    struct Case {
        const char* sql;
        bool readOnly;
    };
    // A statement counted as read-only may be run again after a lost connection, so doubtful ones
    // are false. Locks count as effects (FOR UPDATE, GET_LOCK), EXPLAIN ANALYZE really executes
    // its statement, and an unknown, qualified or backquoted function may write. Semicolons at the
    // end are allowed, but a second statement is not, even in "SHOW TABLES; SELECT 1", where both
    // only read.
    const Case cases[] = {
        {"SELECT 1", true},
        {"  /* c */ -- x\n select * from t where a = 'DELETE'", true},
        {"(SELECT 1) UNION (SELECT 2)", true},
        {"SHOW TABLES", true},
        {"DESC t", true},
        {"EXPLAIN SELECT 1", true},
        {"WITH c AS (SELECT 1) SELECT * FROM c", true},
        {"SELECT 1;", true},
        {"INSERT INTO t VALUES (1)", false},
        {"SELECT * FROM t FOR UPDATE", false},
        {"SELECT * FROM t LOCK IN SHARE MODE", false},
        {"SELECT 1 INTO @x", false},
        {"SELECT GET_LOCK('a', 1)", false},
        {"SELECT 1; DELETE FROM t", false},
        {"EXPLAIN ANALYZE SELECT 1", false},
        {"SHOW TABLES;", true},
        {"SHOW CREATE TABLE `a;b`", true},
        {"/* ; */ SHOW TABLES -- ; DROP TABLE t\n", true},
        {"SHOW TABLES; SELECT 1", false},
        {"DESC t; DROP TABLE t", false},
        {"SHOW TABLES;;", true},
        {"CALL p()", false},
        {"SET @a = 1", false},
        {"", false},
        // The server's own functions only: a stored function may write.
        {"SELECT COUNT(*), CONCAT(a, 'x'), DATE_FORMAT(NOW(), '%Y') FROM t WHERE id IN (1, 2)", true},
        {"SELECT CAST(a AS DECIMAL(10,2)), ST_AsText(g), JSON_EXTRACT(j, '$.a') FROM t", true},
        {"SELECT a FROM t WHERE EXISTS (SELECT 1) AND b = ROUND(2.5)", true},
        {"SELECT 'f(1)', `col` FROM t", true},
        {"SELECT f(1)", false},
        {"SELECT db.f(1) FROM t", false},
        {"SELECT `f`(1)", false},
        {"SELECT a FROM t WHERE a = add_audit_row (a)", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MySQLText::IsReadOnlyStatement(QString::fromUtf8(c.sql)), c.readOnly) << c.sql;
    // User variables and LAST_INSERT_ID() belong to one session, so another connection would give
    // a different answer. Inside a literal or a quoted name the same words mean nothing.
    EXPECT_TRUE(MySQLText::NeedsOwnSession(QStringLiteral("SELECT @x")));
    EXPECT_TRUE(MySQLText::NeedsOwnSession(QStringLiteral("select last_insert_id()")));
    EXPECT_FALSE(MySQLText::NeedsOwnSession(QStringLiteral("SELECT '@x', `last_insert_id` FROM t")));
}

TEST(DriverText, FirstKeywordSkipsQuotesCommentsAndParentheses)
{
    // The result is in upper case. "--1" is no comment, because MySQL wants white space after the
    // dashes, so the first token there is "1". A sign that begins no word is returned itself, as
    // "@" or ";", and an unclosed comment leaves nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"select 1", "SELECT"},
        {"((SELECT 1)) UNION (SELECT 2)", "SELECT"},
        {"  /* show */ -- insert\n # delete\n show tables", "SHOW"},
        {"'update' `drop` \"x\" with c as (select 1) select 1", "WITH"},
        {"--1 select", "1"},
        {"@a := 1", "@"},
        {"; select 1", ";"},
        {"/*! unclosed", ""},
        {"", ""},
    };
    for (const auto& [sql, first] : cases)
        EXPECT_EQ(MySQLText::FirstKeyword(QString::fromUtf8(sql)), QString::fromUtf8(first)) << sql;
}

TEST(DriverText, QuotingDoublesTheDelimiters)
{
    EXPECT_EQ(MySQLText::QuoteIdentifier(QStringLiteral("a`b")), QStringLiteral("`a``b`"));
    // By default a backslash starts an escape, so it is doubled and the line break is written as
    // \n.
    EXPECT_EQ(MySQLText::QuoteString(QStringLiteral("O'Brien\\x\n")), QStringLiteral("'O''Brien\\\\x\\n'"));
    // With true the backslash is an ordinary character and stays single, as a server in
    // NO_BACKSLASH_ESCAPES mode reads it. The quote is doubled in both forms.
    EXPECT_EQ(MySQLText::QuoteString(QStringLiteral("O'Brien\\x"), true), QStringLiteral("'O''Brien\\x'"));
}

TEST(DriverText, FieldTypeNames)
{
    EXPECT_EQ(FieldTypeName(ftString), QStringLiteral("String"));
    EXPECT_EQ(FieldTypeName(ftInteger), QStringLiteral("Integer"));
    EXPECT_EQ(FieldTypeName(ftTimeStamp), QStringLiteral("TimeStamp"));
    // A type without a name of its own gives "Unknown", not an empty string.
    EXPECT_EQ(FieldTypeName(ftBoolean), QStringLiteral("Unknown"));
}

TEST(DriverText, RowStoreKeepsNullDistinctFromEmpty)
{
    RowStore store;
    store.setColumnCount(3);
    for (int i = 0; i < 5000; ++i) {
        // The text is released at the end of each round, so the store can return it later only if
        // append copied the bytes.
        const QByteArray text = QByteArray::number(i);
        // A number, NULL and an empty string. The last two both have length 0, so only the null
        // pointer tells them apart.
        char* values[3] = {const_cast<char*>(text.constData()), nullptr, const_cast<char*>("")};
        unsigned long lengths[3] = {(unsigned long)text.size(), 0, 0};
        store.append(values, lengths);
    }
    ASSERT_EQ(store.count(), 5000);
    const char* data = nullptr;
    qsizetype length = -1;
    ASSERT_TRUE(store.value(4321, 0, &data, &length));
    EXPECT_EQ(QByteArray(data, length), QByteArray("4321"));
    // False stands for NULL; the empty string in the next column returns true with length 0.
    EXPECT_FALSE(store.value(4321, 1, &data, &length));
    ASSERT_TRUE(store.value(4321, 2, &data, &length));
    EXPECT_EQ(length, 0);
}

// A borrowed row is read where its owner keeps it, and copied once the store grows or is asked
// to keep it; dropping all but a few narrow rows keeps their values and the store's chunk.
TEST(DriverText, RowStoreBorrowsARowAndKeepsFewRowsInItsFirstChunk)
{
    RowStore store;
    store.setColumnCount(2);
    QByteArray owner("first");
    char* values[2] = {owner.data(), nullptr};
    unsigned long lengths[2] = {(unsigned long)owner.size(), 0};
    store.borrow(values, lengths);
    ASSERT_EQ(store.count(), 1);
    const char* data = nullptr;
    qsizetype length = 0;
    ASSERT_TRUE(store.value(0, 0, &data, &length));
    // The same address, not just the same text: nothing was copied, which is also why memoryUsed()
    // is still 0.
    EXPECT_EQ(data, owner.constData());
    EXPECT_FALSE(store.value(0, 1, &data, &length));
    EXPECT_EQ(store.memoryUsed(), 0);
    // Appending keeps the borrowed row first, as a copy: its owner may now change it.
    char* second[2] = {const_cast<char*>("2"), const_cast<char*>("")};
    unsigned long secondLengths[2] = {1, 0};
    store.append(second, secondLengths);
    // Overwrites the source after append. If the store still pointed there, the first row would
    // now read "xxxxx".
    owner.fill('x');
    ASSERT_EQ(store.count(), 2);
    ASSERT_TRUE(store.value(0, 0, &data, &length));
    EXPECT_EQ(QByteArray(data, length), QByteArray("first"));
    EXPECT_FALSE(store.value(0, 1, &data, &length));
    ASSERT_TRUE(store.value(1, 1, &data, &length));
    EXPECT_EQ(length, 0);
    // Dropping every row leaves the store usable: the loop below appends without setting the
    // column count again.
    store.dropBefore(2);
    EXPECT_EQ(store.count(), 0);

    // Narrow rows: the last ones kept, in the one chunk the store already had.
    for (int i = 0; i < 3000; ++i) {
        const QByteArray text = QByteArray::number(i);
        // Odd rows have NULL in the second column but still pass a length above zero, so the null
        // pointer has to win over the length.
        char* row[2] = {const_cast<char*>(text.constData()), i % 2 ? nullptr : const_cast<char*>(text.constData())};
        unsigned long rowLengths[2] = {(unsigned long)text.size(), (unsigned long)text.size()};
        store.append(row, rowLengths);
    }
    const qint64 before = store.memoryUsed();
    // The remaining rows are renumbered from 0: of 3000 rows 10 stay, and old row 2990 becomes row
    // 0.
    store.dropBefore(2990);
    ASSERT_EQ(store.count(), 10);
    EXPECT_LE(store.memoryUsed(), before);
    for (int row = 0; row < 10; ++row) {
        ASSERT_TRUE(store.value(row, 0, &data, &length));
        EXPECT_EQ(QByteArray(data, length), QByteArray::number(2990 + row));
        // 2990 is even, so a row's new number is odd exactly when its old one was, and the NULLs
        // can be checked by the new number.
        EXPECT_EQ(store.value(row, 1, &data, &length), row % 2 == 0);
    }
    store.keepBorrowed();  // nothing borrowed: nothing changes
    EXPECT_EQ(store.count(), 10);
}

TEST(DriverText, RowStoreDropsRowsBeforeAGivenOneAndFreesTheirMemory)
{
    RowStore store;
    store.setColumnCount(2);
    // Wide enough that the rows need several megabytes, so memory that is freed shows clearly in
    // memoryUsed().
    const QByteArray wide(3000, 'w');
    for (int i = 0; i < 2000; ++i) {
        const QByteArray text = QByteArray::number(i);
        char* values[2] = {const_cast<char*>(text.constData()), i % 3 == 0 ? nullptr : const_cast<char*>(wide.constData())};
        unsigned long lengths[2] = {(unsigned long)text.size(), (unsigned long)wide.size()};
        store.append(values, lengths);
    }
    const qint64 full = store.memoryUsed();
    // The bound is 4,000,000. Of 2000 rows 667 have NULL, so 1333 wide values give 3,999,000
    // bytes, and the digits of the row numbers add 6,890.
    EXPECT_GT(full, 2000 * 3000 / 3 * 2);
    store.dropBefore(1997);
    ASSERT_EQ(store.count(), 3);
    // The kept rows are the last three, values and NULLs as they were, in one small chunk.
    const char* data = nullptr;
    qsizetype length = 0;
    for (int row = 0; row < 3; ++row) {
        ASSERT_TRUE(store.value(row, 0, &data, &length));
        EXPECT_EQ(QByteArray(data, length), QByteArray::number(1997 + row));
        // Old row 1998 is divisible by 3, so the middle one of the three kept rows has the NULL.
        EXPECT_EQ(store.value(row, 1, &data, &length), (1997 + row) % 3 != 0);
    }
    ASSERT_TRUE(store.value(0, 1, &data, &length));
    EXPECT_EQ(QByteArray(data, length), wide);
    // Three rows need only a few kilobytes; a third of the former size is a loose limit that
    // leaves room for the size of a chunk.
    EXPECT_LT(store.memoryUsed(), full / 3);
    // Rows appended afterwards follow them.
    char* next[2] = {const_cast<char*>("x"), nullptr};
    unsigned long nextLengths[2] = {1, 0};
    store.append(next, nextLengths);
    // Index 3, right after the three kept rows: appending goes on from the new numbering.
    ASSERT_TRUE(store.value(3, 0, &data, &length));
    EXPECT_EQ(QByteArray(data, length), QByteArray("x"));
    // A bound beyond the last row, 10 with four rows held, empties the store and is no error.
    store.dropBefore(10);
    EXPECT_EQ(store.count(), 0);
    // A row that does not exist gives false, the same answer as NULL, so callers have to compare
    // with count() to tell the two apart.
    EXPECT_FALSE(store.value(0, 0, &data, &length));
}
