// Vocabulary, quoting, message list, options and the statement list's script text.
#include "sync/engine/ConnectionOptions.h"
#include "sync/engine/DBStructure.h"
#include "sync/engine/EngineTypes.h"
#include "sync/engine/IndexOptions.h"
#include "sync/engine/MsgManager.h"
#include "sync/engine/MySQLExec.h"
#include "sync/engine/MySQLServerOptions.h"
#include "sync/engine/ScriptOptions.h"
#include "sync/engine/FldData.h"
#include "sync/engine/TblData.h"
#include <gtest/gtest.h>

// Checks that a literal reads back as the same text: the single quote is doubled, control
// characters and the backslash get backslash escapes, while double quotes and non-ASCII letters
// pass unchanged. A null string still gives a pair of quotes.
TEST(EngineVocabulary, MySQLStringLiteral)
{
    // The third row holds two characters, a backslash and an n. Doubling the backslash keeps them
    // two characters, where a single one would be read back as the line break of the second row.
    struct Case {
        QString in;
        QString out;
    } cases[] = {
        {QString(), QStringLiteral("''")},
        {QStringLiteral("O'Brien\n"), QStringLiteral("'O''Brien\\n'")},
        {QStringLiteral("\\n"), QStringLiteral("'\\\\n'")},
        {QString(QChar(0)), QStringLiteral("'\\0'")},
        {QString(QChar(26)), QStringLiteral("'\\Z'")},
        {QStringLiteral("say \"hi\"\t\r"), QStringLiteral("'say \"hi\"\\t\\r'")},
        {QStringLiteral("é€"), QStringLiteral("'é€'")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SQLStringLiteral(c.in, dbMySQL), c.out) << c.in.toStdString();
    EXPECT_EQ(SQLStringLiteral(QStringLiteral("it's"), dbOracle), QStringLiteral("'it''s'"));
}

TEST(EngineVocabulary, TerminatorsAndSets)
{
    // MySQL and the abstract type end a statement on its own line, while the other two put a batch
    // word on a line of its own, GO for one and go for the other, so the case matters here.
    EXPECT_EQ(DefaultTerminator(dbMySQL), QStringLiteral(";\r\n"));
    EXPECT_EQ(DefaultTerminator(dbAbstract), QStringLiteral(";\r\n"));
    EXPECT_EQ(DefaultTerminator(dbMSSQL), QStringLiteral("\r\nGO\r\n"));
    EXPECT_EQ(DefaultTerminator(dbSybaseASA), QStringLiteral("\r\ngo\r\n"));
    const TCmpObjSetType wizard = coBit(coTable) | coBit(coView) | coBit(coIndex) | coBit(coPrimaryKey)
        | coBit(coForeignKey) | coBit(coUnique) | coBit(coCheck);
    // Same value as kWizardObjects in EngineTestSupport.h, rebuilt here from the named bits;
    // moving one of these enumerators breaks this line before it silently changes what the
    // comparison tests cover.
    EXPECT_EQ(wizard, 0x3C130u);
    EXPECT_EQ(cmpAllObjects, 0x7FFFFFu);
    // Enumerator positions are pinned as numbers, so inserting a value earlier in either enum
    // fails here.
    EXPECT_EQ(int(dboUseOfList), 65);
    EXPECT_EQ(int(stPackage), 19);
    int v = 0;
    // The whole text has to be a number: a sign is accepted, but the trailing letter in 42x or an
    // empty text gives false.
    EXPECT_TRUE(IsIntegerText(QStringLiteral("-42"), v));
    EXPECT_EQ(v, -42);
    EXPECT_FALSE(IsIntegerText(QStringLiteral("42x"), v));
    EXPECT_FALSE(IsIntegerText(QString(), v));
    TIndexOptions io;
    // With no option set the definition is empty, without even brackets; afterwards just the two
    // changed options are listed.
    EXPECT_EQ(io.Def(), QString());
    io.FillFactor = 80;
    io.Online = true;
    EXPECT_EQ(io.Def(), QStringLiteral("(FILLFACTOR = 80, ONLINE = ON)"));
}

// Order goes by code point: B (0x42) comes before a (0x61), the hyphen (0x2D) before i (0x69), and
// é (0xE9) after z (0x7A), where a language-aware order could differ. The last case needs real
// code points: U+1F600 is stored in UTF-16 as D83D DE00, and comparing units would put D83D before
// FFFD.
TEST(EngineVocabulary, CodePointOrderIgnoresLocale)
{
    EXPECT_LT(CompareCodePoints(QStringLiteral("B"), QStringLiteral("a")), 0);
    EXPECT_LT(CompareCodePoints(QStringLiteral("order-items"), QStringLiteral("orderitems")), 0);
    EXPECT_GT(CompareCodePoints(QStringLiteral("é"), QStringLiteral("z")), 0);
    EXPECT_EQ(CompareCodePoints(QStringLiteral("abc"), QStringLiteral("abc")), 0);
    // a supplementary character sorts after every character of the basic plane
    EXPECT_GT(CompareCodePoints(QString::fromUcs4(U"\U0001F600"), QString(QChar(0xFFFD))), 0);
}

// Upper-case names of letters, digits, $ and _ stay bare unless they are reserved words. Mixed
// case, other characters and non-ASCII letters force backticks, and a backtick inside is doubled.
// 123 and 1E5 are quoted because they would read as numbers, while 2ND_TABLE cannot. An empty name
// stays empty.
TEST(EngineVocabulary, MySQLQuoteIdent)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"ORDERS", "ORDERS"}, {"Orders", "`Orders`"}, {"ORDER", "`ORDER`"}, {"2ND_TABLE", "2ND_TABLE"},
        {"FIELD", "`FIELD`"}, {"", ""}, {"a`b", "`a``b`"}, {"x y", "`x y`"}, {"a;b", "`a;b`"},
        {"123", "`123`"}, {"1E5", "`1E5`"}, {"RANGE", "`RANGE`"}, {"A$B_1", "A$B_1"},
        // type synonyms and words MariaDB 10.11 refuses as bare names
        {"INT4", "`INT4`"}, {"FLOAT8", "`FLOAT8`"}, {"PORTION", "`PORTION`"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MySQLQuoteIdent(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    EXPECT_EQ(MySQLQuoteIdent(QStringLiteral("é")), QStringLiteral("`é`"));
    // MySQLQuoteWord is looser about case than MySQLQuoteIdent: InnoDB stays bare here, although
    // Orders above is quoted. Characters outside a plain word still bring the backticks.
    EXPECT_EQ(MySQLQuoteWord(QStringLiteral("InnoDB")), QStringLiteral("InnoDB"));
    EXPECT_EQ(MySQLQuoteWord(QStringLiteral("x; DROP")), QStringLiteral("`x; DROP`"));
}

TEST(EngineVocabulary, MessageList)
{
    TMsgManager m;
    m.AddMsg(QStringLiteral("w"), mt_Wrn);
    // A warning alone leaves the summary empty although IsMsg is true, since the summary gathers
    // errors only.
    EXPECT_EQ(m.ErrSummary(), QString());
    EXPECT_TRUE(m.IsMsg());
    m.AddMsg(QStringLiteral("e1"), mt_Err);
    m.AddScriptMsg(QStringLiteral("e2"), QStringLiteral("f.sql"), 3, 4, mt_Err);
    m.AddObjMsg(QStringLiteral("i"), nullptr, 1, 2, mt_Inf);
    // The errors are joined in the order they were added, with a line break between them and none
    // at the end; the warning and the information message are left out.
    EXPECT_EQ(m.ErrSummary(), QStringLiteral("e1\r\ne2"));
    EXPECT_EQ(m.MsgCount(), m.ErrCount() + m.WrnCount() + m.InfCount());
    EXPECT_EQ(m.MsgCount(), 4);
    TMsgManager copy;
    copy.CopyFrom(&m);
    // Copying from null leaves the list as it was, so the count below is still four.
    copy.CopyFrom(nullptr);
    EXPECT_EQ(copy.MsgCount(), 4);
    // Index 2 is the script message, because the copy keeps the order w, e1, e2, i.
    EXPECT_EQ(copy.Messages().at(2)->FileName, QStringLiteral("f.sql"));
    EXPECT_EQ(copy.Messages().at(2)->PosY, 4);
    copy.Clear();
    EXPECT_FALSE(copy.IsMsg());
}

TEST(EngineVocabulary, OptionsAssignAndClear)
{
    TConnectionOptions c;
    EXPECT_EQ(c.Protocol, ptTCP);
    c.DatabaseName = QStringLiteral("shop");
    c.Clear();
    // Clear does not return to the constructed state: a new object starts with ptTCP and a cleared
    // one has ptLocal.
    EXPECT_EQ(c.Protocol, ptLocal);
    EXPECT_TRUE(c.DatabaseName.isEmpty());

    TMySQLServerOptions a;
    a.CharSet = QStringLiteral("latin1");
    a.Names = QStringLiteral("utf8");
    // Set to the opposite of the cleared value, so the check on b proves that Assign also copies
    // the nested compare options.
    a.MySQLCompareOptions().CaseSensitiveIdentifiers = false;
    TMySQLServerOptions b;
    b.Assign(&a);
    EXPECT_EQ(b.CharSet, QStringLiteral("latin1"));
    EXPECT_EQ(b.Names, QStringLiteral("utf8"));
    EXPECT_FALSE(b.MySQLCompareOptions().CaseSensitiveIdentifiers);
    b.Clear();
    EXPECT_TRUE(b.MySQLCompareOptions().CaseSensitiveIdentifiers);

    TScriptOptions so;
    TMySQLCompareOptions mco;
    // Assign accepts only a source it can convert from; an unrelated options class raises an
    // exception instead of being ignored.
    EXPECT_THROW(so.Assign(&mco), EConvertError);

    TIBServerOptions ib;
    // The setter stores the name in upper case. The name none, in whatever case it is given,
    // yields an empty definition.
    ib.SetDBCharSet(QStringLiteral("win1252"));
    EXPECT_EQ(ib.DBCharSet(), QStringLiteral("WIN1252"));
    ib.SetDBCharSet(QStringLiteral("none"));
    EXPECT_EQ(ib.DBCharSetDef(), QString());
}

TEST(EngineStatementList, AddAndScriptText)
{
    TMySQLExec exec;
    // An empty statement text is refused: the result is null and the list does not grow.
    EXPECT_EQ(exec.Add(QString(), stStatement, QStringLiteral("x"), dboTable, odbCreate), nullptr);
    EXPECT_EQ(exec.StatementsCount(), 0);
    EXPECT_FALSE(exec.IsUpdateScript());
    // A comment takes a place in the list but does not make it an update script; the DROP VIEW
    // after it does.
    ASSERT_NE(exec.AddComment(QStringLiteral("/* Drop Index... */")), nullptr);
    EXPECT_FALSE(exec.IsUpdateScript());
    TStatement* v = exec.Add(QStringLiteral("DROP VIEW `v`"), stStatement, QStringLiteral("v"), dboView, odbDrop);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Term, QStringLiteral(";\r\n"));
    EXPECT_TRUE(exec.IsUpdateScript());
    // The spaces and line break at the end are cut before the terminator is added, so the script
    // shows DROP c; on one line. The last argument names the parent table.
    exec.Add(QStringLiteral("ALTER TABLE t DROP c  \r\n"), stStatement, QStringLiteral("c"), dboField, odbCreate,
        QStringLiteral("t"));
    exec.Add(QStringLiteral("ALTER TABLE t ADD\nx INT"), stStatement, QStringLiteral("x"), dboField, odbCreate,
        QStringLiteral("t"));
    // Adds one more empty line to the script, which is why the expected text ends in two of them.
    exec.AddComment(QStringLiteral("\r\n"));
    TStatement* off = exec.Add(QStringLiteral("DROP TABLE q"), stStatement, QStringLiteral("q"), dboTable, odbDrop);
    // A disabled statement stays in the list and is counted, but its text is missing from the
    // expected lines.
    off->Disabled = true;

    // Filled beforehand to show that GetScript appends. The first statement therefore starts at
    // index 3, which its Line records counting from zero.
    QStringList lines = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    exec.GetScript(lines, true);
    // The view's terminator stands on a line of its own, while those of the ALTER statements
    // follow the text directly. A line break inside a statement splits it into two entries.
    const QStringList expected = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
        QStringLiteral("/* Drop Index... */"), QStringLiteral("DROP VIEW `v`"), QStringLiteral(";"), QString(),
        QStringLiteral("ALTER TABLE t DROP c;"), QString(), QStringLiteral("ALTER TABLE t ADD"),
        QStringLiteral("x INT;"), QString(), QString()};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(exec.GetStatement(0)->Line, 3);
    // The caption puts the parent first and the object in brackets. Creating or dropping a column
    // changes its table, so odbCreate reads as alter here.
    EXPECT_EQ(exec.GetStatement(2)->Caption(), QStringLiteral("t (c): alter"));
    EXPECT_EQ(v->Caption(), QStringLiteral("v: drop"));

    exec.Delete(0);
    // Six entries were added, counting both comments and the disabled statement, so five remain.
    EXPECT_EQ(exec.StatementsCount(), 5);
    exec.Clear();
    EXPECT_EQ(exec.StatementsCount(), 0);
    EXPECT_FALSE(exec.IsUpdateScript());
}

TEST(EngineStatementList, VetoAndErrors)
{
    TMySQLExec exec;
    // The handler can refuse a statement through accept; Add then returns null, and neither the
    // count nor the update flag changes.
    exec.OnStatementAdd = [](TStatement*, bool& accept) { accept = false; };
    EXPECT_EQ(exec.Add(QStringLiteral("SELECT 1"), stStatement, QString(), dboUnknown, odbUnknown), nullptr);
    EXPECT_EQ(exec.StatementsCount(), 0);
    EXPECT_FALSE(exec.IsUpdateScript());
    QStringList errors;
    exec.OnErrorMessage = [&errors](QObject*, const QString& t) { errors << t; };
    // One call has three effects, checked below: the handler gets the text, the error counter
    // rises and the message list records an error.
    exec.DoMsgErr(QStringLiteral("bad"), nullptr);
    EXPECT_EQ(errors, QStringList{QStringLiteral("bad")});
    EXPECT_EQ(exec.Errors(), 1);
    EXPECT_EQ(exec.MsgManager().ErrCount(), 1);
}

// Follows who owns an object when it is filed, refused or vetoed. Names are compared with case
// here, so Orders and orders are two tables and only the second Orders is a duplicate.
TEST(EngineContainer, KindListsAndFiling)
{
    TDBStructure s;
    TObjs* o = s.Metadata();
    EXPECT_EQ(o->KindLists().size(), 27);
    EXPECT_EQ(o->TermString(), QStringLiteral(";"));
    EXPECT_EQ(o->CompareObjects(), cmpAllObjects);
    o->SetDatabaseType(dbMySQL);
    auto* a = new TTblData(o);
    a->SetObjName(QStringLiteral("Orders"));
    auto* b = new TTblData(o);
    b->SetObjName(QStringLiteral("orders"));
    auto* dup = new TTblData(o);
    dup->SetObjName(QStringLiteral("Orders"));
    EXPECT_TRUE(o->AddObj(a, true));
    EXPECT_TRUE(o->AddObj(b, true));
    EXPECT_FALSE(o->AddObj(dup, true)); // freed: the first one stays
    EXPECT_EQ(o->Tbl.Count(), 2);
    EXPECT_EQ(o->FindTable(QStringLiteral("Orders")), a);
    auto* kept = new TTblData(o);
    kept->SetObjName(QStringLiteral("orders"));
    EXPECT_FALSE(o->AddObj(kept, false)); // without freeNotAdded it stays the caller's
    EXPECT_EQ(o->FindTable(QStringLiteral("orders")), b);
    // AddObj was called with false and refused the table, so the test still owns it and has to
    // delete it.
    delete kept;

    // The handler judges by name, so the name must be set before AddObj. A veto counts as a
    // refusal, and the true flag frees the object.
    o->OnAccept_Obj = [](QObject*, TDbObj* obj, bool& accept) { accept = obj->ObjName() != QStringLiteral("skip"); };
    auto* skipped = new TTblData(o);
    skipped->SetObjName(QStringLiteral("skip"));
    EXPECT_FALSE(o->AddObj(skipped, true)); // freed by the container
    EXPECT_EQ(o->Tbl.Count(), 2);

    QStringList logged;
    o->DoLogNextLine(QStringLiteral("dropped")); // no receiver anywhere: nothing happens
    o->OnLogNextLine = [&logged](QObject*, const QString& t) { logged << t; };
    o->DoLogNextLine(QStringLiteral("x"));
    EXPECT_EQ(logged, QStringList{QStringLiteral("x")});
    o->Clear();
    EXPECT_EQ(o->Tbl.Count(), 0);
}

// The database name becomes a USE statement ahead of the objects, and each statement is followed
// by an empty line. The lower-case names come out in backticks.
TEST(EngineContainer, ScriptTextOfAContainer)
{
    TDBStructure s;
    TObjs* o = s.Metadata();
    o->SetDatabaseType(dbMySQL);
    o->ConnectionOptions().DatabaseName = QStringLiteral("shop");
    auto* t = new TTblData(o);
    t->SetObjName(QStringLiteral("t"));
    auto* f = new TFldData(o);
    f->SetObjName(QStringLiteral("id"));
    f->FieldType = iftInteger;
    t->AddField(f);
    o->AddObj(t, true);
    o->ExtractMetadata();
    EXPECT_EQ(o->MetaData, (QStringList{QStringLiteral("USE `shop`;"), QString(), QStringLiteral("CREATE TABLE `t`(`id` INTEGER);"),
                               QString(), QString()}));
    QStringList one;
    // Asking for an unknown table puts a comment into the list instead of raising an error, so a
    // caller sees the gap in the script itself.
    o->ExtractTable(one, QStringLiteral("nope"), cmpAllObjects, false);
    EXPECT_EQ(one, QStringList{QStringLiteral("/* Table \"nope\" not found */")});
}
