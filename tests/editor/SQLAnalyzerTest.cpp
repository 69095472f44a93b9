// The document analyzer and the completion rules over it: statements, sections, tables and
// aliases (qualified, joined, back-quoted), and the table behind "word.".
#include "editor/EditorTextFile.h"
#include "editor/SQLAnalyzer.h"
#include "editor/SQLCompletion.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// The analyzer tests run Analyze on a text and then question the same object: aliases and tables,
// statements and sections, the token at an offset, and the window of text it covered. Completion
// builds on this, as ResolveTable looks a word up in an analyzed text and in a list of cached
// table names, while the item builders turn names into list entries. The last two tests leave SQL
// behind and check how editor text becomes bytes and back, and how setting names become the
// numbers of a TEditorTextFormat.
TEST(SQLAnalyzer, AliasesOfQualifiedJoinedAndQuotedTables)
{
    TSQLAnalyzer a;
    a.Analyze(QStringLiteral("select x.id, y.name from db.t x\n join b y on y.id = x.id\n"
                             " left join `odd``name` AS `q z` using (id), plain where 1;\n"
                             "update orders o set o.a = 1"));
    QStringList aliases, tables;
    a.GetAliases(aliases, &tables);
    // The two lists run in parallel and span both statements. plain has no alias, so it is missing
    // from both, and the doubled back quote in its neighbour is read as one.
    EXPECT_EQ(aliases, (QStringList{"x", "y", "q z", "o"}));
    EXPECT_EQ(tables, (QStringList{"db.t", "b", "odd`name", "orders"}));
    const TSQLTableRef* x = a.FindAlias(QStringLiteral("X"));
    ASSERT_TRUE(x);
    EXPECT_EQ(x->Database, QStringLiteral("db"));
    EXPECT_EQ(x->Table, QStringLiteral("t"));
    EXPECT_TRUE(a.FindAlias(QStringLiteral("`q z`")));
    // Words that follow a table name, such as on and left, must not be taken for its alias.
    EXPECT_FALSE(a.FindAlias(QStringLiteral("on")));
    EXPECT_FALSE(a.FindAlias(QStringLiteral("left")));
    ASSERT_EQ(a.Statements().size(), 2);
    EXPECT_EQ(a.Statements()[0].Tables.size(), 4);
    EXPECT_EQ(a.Statements()[0].Tables[3].Table, QStringLiteral("plain"));
    EXPECT_TRUE(a.Statements()[0].Tables[3].Alias.isEmpty());
}

TEST(SQLAnalyzer, StatementsSectionsAndTokenKinds)
{
    const QString text = QStringLiteral("-- note; not a break\nSELECT a FROM t1 WHERE b = ';' GROUP BY a "
                                        "HAVING count(*) > 1 ORDER BY a;\n# c\ndrop table t2;\ninsert into t3 values (1)");
    TSQLAnalyzer a;
    a.Analyze(text);
    // The semicolons in the comment and in the string ';' do not end a statement, so only the two
    // real breaks count.
    ASSERT_EQ(a.Statements().size(), 3);
    const TSQLStatement& s = a.Statements()[0];
    EXPECT_EQ(s.Keyword, QStringLiteral("select"));
    QStringList sections;
    for (const TSQLSection& sec : s.Sections)
        sections << sec.Name;
    EXPECT_EQ(sections, (QStringList{"FROM", "WHERE", "GROUP", "HAVING", "ORDER"}));
    // End lies before the semicolon; "ORDER BY a" is exactly the last 10 characters.
    EXPECT_EQ(text.mid(s.Start, s.End - s.Start).right(10), QStringLiteral("ORDER BY a"));
    EXPECT_EQ(a.Statements()[1].Keyword, QStringLiteral("drop"));
    // value(0) gives an empty entry when no table was found, so the comparison fails instead of
    // reading past the list.
    EXPECT_EQ(a.Statements()[1].Tables.value(0).Table, QStringLiteral("t2"));
    EXPECT_EQ(a.Statements()[2].Tables.value(0).Table, QStringLiteral("t3"));
    EXPECT_EQ(a.TokenAt(text.indexOf(QStringLiteral("t1")))->Kind, tkTableName);
    EXPECT_EQ(a.TokenAt(text.indexOf(QStringLiteral("SELECT")))->Kind, tkMainKeyword);
    EXPECT_EQ(a.TokenAt(0)->Kind, tkComment);
}

TEST(SQLAnalyzer, ControlCharactersAndBigTextsStayBounded)
{
    TSQLAnalyzer a;
    // The form feed after t separates words like a blank, so x is still found as the alias.
    a.Analyze(QStringLiteral("select \x01 a from t\x0c x"));
    QStringList aliases;
    a.GetAliases(aliases);
    EXPECT_EQ(aliases, QStringList{QStringLiteral("x")});

    QString big;
    const QString line = QStringLiteral("insert into t values (1, 'abc');\n");
    while (big.size() < 3 * TSQLAnalyzer::MaxWindow)
        big += line;
    // The text is at least three windows long, so a window that started at the beginning or
    // stopped at the end could not reach the middle.
    const qint64 focus = big.size() / 2;
    a.Analyze(big, focus);
    // One line more than MaxWindow is allowed for.
    EXPECT_LE(a.WindowEnd() - a.WindowStart(), TSQLAnalyzer::MaxWindow + line.size());
    EXPECT_LE(a.WindowStart(), focus);
    EXPECT_GE(a.WindowEnd(), focus);
    ASSERT_TRUE(a.StatementAt(focus));
}

TEST(SQLCompletion, TableBehindWordAndItems)
{
    TSQLAnalyzer a;
    // The text stops right after "o.", as it does while someone is typing, and the aliases must be
    // found all the same.
    a.Analyze(QStringLiteral("select * from orders o join `my db`.`line items` li where o."));
    const QStringList cache{QStringLiteral("orders"), QStringLiteral("customers")};
    struct Case {
        const char* word;
        bool found;
        const char* db;
        const char* table;
    };
    // Aliases match in any case and with or without back quotes, but a cached name must match
    // exactly: "customers" is found, "CUSTOMERS" is not.
    const Case cases[] = {
        {"o", true, "", "orders"},      {"O", true, "", "orders"},   {"li", true, "my db", "line items"},
        {"`li`", true, "my db", "line items"}, {"customers", true, "", "customers"},
        {"CUSTOMERS", false, "", ""},   {"nosuch", false, "", ""},
    };
    for (const Case& c : cases) {
        const TCompletionTable t = SQLCompletion::ResolveTable(QString::fromUtf8(c.word), a, cache);
        EXPECT_EQ(t.Found, c.found) << c.word;
        EXPECT_EQ(t.Database, QString::fromUtf8(c.db)) << c.word;
        EXPECT_EQ(t.Table, QString::fromUtf8(c.table)) << c.word;
    }
    const auto cols = SQLCompletion::ColumnItems({{QStringLiteral("id"), QStringLiteral("int(11)")}});
    // One column gives two items, because the "*" entry is put in front. With no columns there is
    // no such entry either.
    ASSERT_EQ(cols.size(), 2);
    EXPECT_EQ(cols[0].Text, QStringLiteral("*"));
    EXPECT_EQ(cols[0].Display, QStringLiteral("<ALL>"));
    EXPECT_EQ(cols[1].Image, 5);
    EXPECT_TRUE(SQLCompletion::ColumnItems({}).isEmpty());
    const auto objs = SQLCompletion::ObjectItems({"a", "v", "f", "p", "g"}, {"Table", "VIEW", "FUNCTION", "PROCEDURE", "TRIGGER"});
    EXPECT_EQ(objs[0].Image, 0);
    EXPECT_EQ(objs[4].Image, 4);
    EXPECT_EQ(SQLCompletion::JoinSelected({"a", "b", "c"}), QStringLiteral("a, b, c"));
}

TEST(SQLCompletion, ShippedWordListsPairAndSort)
{
    const auto items = SQLCompletion::LoadWordLists(SQLCompletion::WordListItemsFile(), SQLCompletion::WordListDisplayFile());
    // Stops here on a short list, since the order check below would pass on an empty one.
    ASSERT_GT(items.size(), 50);
    for (int i = 1; i < items.size(); ++i)
        EXPECT_LE(items[i - 1].Display.compare(items[i].Display, Qt::CaseInsensitive), 0);
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const TCompletionItem& i) { return i.Text == QLatin1String("NOW()"); }));
    QTemporaryDir dir;
    // When one of the two files is missing the result is empty, even though the other can be read.
    EXPECT_TRUE(SQLCompletion::LoadWordLists(dir.filePath("a"), SQLCompletion::WordListDisplayFile()).isEmpty());
}

TEST(EditorTextFile, LineBreaksEncodingsAndBadBytes)
{
    struct Case {
        int lineBreak, encoding;
        QByteArray expected;
    };
    // Holds all three kinds of break. CR LF has to count as one, or "a\r\nb" would become two line
    // breaks.
    const QString text = QStringLiteral("a\r\nb\nc\rd");
    // The UTF-16 rows are 16 bytes: a 2-byte mark and 7 characters of 2 bytes. The length is given
    // because the text contains zero bytes, and the literal is split after \xFE because the letter
    // a would otherwise be read as part of the escape.
    const Case cases[] = {
        {0, 3, QByteArray("a\r\nb\nc\rd")},          // kept as typed
        {1, 3, QByteArray("a\r\nb\r\nc\r\nd")},      // "Windows (CR/NL)"
        {2, 3, QByteArray("a\nb\nc\nd")},            // "Unix (CR)": LF
        {3, 3, QByteArray("a\rb\rc\rd")},            // "Macintosh (NL)": CR
        {2, 1, QByteArray("\xFF\xFE" "a\0\n\0b\0\n\0c\0\n\0d\0", 16)},
        {2, 2, QByteArray("\xFE\xFF" "\0a\0\n\0b\0\n\0c\0\n\0d", 16)},
    };
    for (const Case& c : cases) {
        TEditorTextFormat f;
        f.LineBreak = c.lineBreak;
        f.Encoding = c.encoding;
        EXPECT_EQ(f.Encode(text), c.expected) << c.lineBreak << " " << c.encoding;
        // Only text whose breaks were kept can come back unchanged; the other modes lose the
        // original mix.
        if (c.lineBreak == 0) {
            EXPECT_EQ(f.Decode(c.expected), text);
        }
    }
    TEditorTextFormat russian;
    russian.Encoding = 0;
    // With Encoding 0 the charset picks the code page, so each Cyrillic letter takes a single
    // byte.
    russian.Charset = 204;
    EXPECT_EQ(russian.Encode(QStringLiteral("Да")), QByteArray("\xC4\xE0"));
    EXPECT_EQ(russian.Decode(QByteArray("\xC4\xE0")), QStringLiteral("Да"));
    TEditorTextFormat utf8;
    utf8.Encoding = 3;
    const QString bad = utf8.Decode(QByteArray("a\xFF\0b", 4));
    // The invalid byte becomes one replacement character and the zero byte is kept, so four bytes
    // give four characters and "b" is not cut off.
    EXPECT_EQ(bad.size(), 4);
    EXPECT_EQ(bad[1], QChar(0xFFFD));
    EXPECT_EQ(bad[2], QChar(0));
    // A leading byte order mark is dropped from the decoded text.
    EXPECT_EQ(utf8.Decode(QByteArray("\xEF\xBB\xBFx")), QStringLiteral("x"));
}

TEST(EditorTextFile, ConnectionValuesOverrideOptions)
{
    const TEditorTextFormat a = TEditorTextFormat::Resolve(QStringLiteral("Unix (CR)"), QStringLiteral("UTF-8"), QStringLiteral("Russian"));
    // The names turn into the same numbers the tests above set by hand: 2 for LF, 3 for UTF-8 and
    // 204 for the Russian charset.
    EXPECT_EQ(a.LineBreak, 2);
    EXPECT_EQ(a.Encoding, 3);
    EXPECT_EQ(a.Charset, 204);
    const TEditorTextFormat b = TEditorTextFormat::Resolve(QString(), QString(), QString());
    EXPECT_EQ(b.LineBreak, 0);   // Options defaults: "Default", "ANSI", "Default"
    EXPECT_EQ(b.Encoding, 0);
}
