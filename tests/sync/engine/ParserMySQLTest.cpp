// The MySQL DDL parser: what MariaDB 10.11 and MySQL 8 print, the object model it fills, the
// statements it reports, and how it fails.
#include "sync/engine/CtrData.h"
#include "sync/engine/DependObj.h"
#include "sync/engine/FldData.h"
#include "sync/engine/IdxData.h"
#include "sync/engine/Objs.h"
#include "sync/engine/TblData.h"
#include "sync/engine/ViwData.h"
#include "sync/engine/parser/MySQLParser.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// One parsed script with everything it produced. The parser is declared after the objects it
// fills, so it is destroyed before them. parse() creates the struct on the heap because the
// parser's listeners keep its address.
struct Parsed {
    TObjs objs;
    std::unique_ptr<TMySQLParser> parser;
    QStringList errors;   ///< texts that reached the error listener
    // The arguments of one OnAddStatement call, copied so that tests can look at kind, name and
    // text after the parser has finished. The order of the vector is the order of the statements
    // in the script.
    struct Event {
        TStatType typ;
        QString name;
        TDbObject kind;
        TDbOperation op;
        QString text;
    };
    std::vector<Event> events;

    TTblData* table(const QString& name) const { return objs.FindTable(name); }
    // Gives null for a missing table as well as for a missing column, so one ASSERT_NE in a test
    // covers both.
    TFldData* field(const QString& t, const QString& f) const
    {
        TTblData* tbl = table(t);
        return tbl ? tbl->FindField(f) : nullptr;
    }
    TIdxData* index(const QString& t, const QString& n) const { return objs.FindIndex(t, n); }
    // Compares names exactly and takes the first match. A primary key written without a name
    // cannot be picked out this way; CreateTableFillsTheModel looks for it by type instead.
    TCtrData* constraint(const QString& t, const QString& n) const
    {
        for (TCtrData* c : objs.TableConstraints(t))
            if (c->ObjName() == n)
                return c;
        return nullptr;
    }
    // One "line:column text" entry per message. It is printed when a check fails, and it also
    // serves as the value that ReadTextLetGoLeavesEveryStatementWhole compares between two runs.
    QString messages() const
    {
        QStringList l;
        for (const TMsgData* m : parser->MsgManager()->Messages())
            l << QStringLiteral("%1:%2 %3").arg(m->PosY).arg(m->PosX).arg(m->Msg);
        return l.join(QLatin1Char('\n'));
    }
};

// Parses a script with listeners that record errors and statements. The case option, the file name
// and both listeners are set before ParseScript, because they take effect while the text is being
// read.
std::unique_ptr<Parsed> parse(const QString& text, bool caseSensitive = true)
{
    auto p = std::make_unique<Parsed>();
    p->objs.MySQLServerOptions().MySQLCompareOptions().CaseSensitiveIdentifiers = caseSensitive;
    p->parser = std::make_unique<TMySQLParser>(&p->objs);
    p->parser->SetScriptFileName(QStringLiteral("test.sql"));
    // The unique_ptr is moved to the caller, but the struct it owns stays in place, so the raw
    // pointer in the listeners remains valid for as long as the result is held.
    Parsed* raw = p.get();
    p->parser->OnErrorMessage = [raw](QObject*, const QString& t) { raw->errors << t; };
    p->parser->OnAddStatement = [raw](QObject*, const QString& text, TStatType typ, const QString& name, TDbObject kind,
                                      TDbOperation op, const QString&, TStatement*&) {
        raw->events.push_back({typ, name, kind, op, text});
    };
    // Splitting at "\n" turns each line of the text into one item of the script, so the PosY of a
    // message is the line number in the text that the test wrote.
    p->parser->ParseScript(text.split(QLatin1Char('\n')), &p->objs);
    return p;
}

// TESSALY_FIXTURES must be a string literal, since it is joined to the path at compile time. A
// file that cannot be opened gives an empty text, which parses without any message, so a caller
// has to check for content itself.
QString fixture(const char* name)
{
    QFile f(QStringLiteral(TESSALY_FIXTURES "/sync/parser/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace

TEST(ParserMySQL, MariaDbDumpParsesCleanly)
{
    const QString text = fixture("mariadb_corpus_dump.sql");
    ASSERT_FALSE(text.isEmpty());
    auto p = parse(text);
    ASSERT_FALSE(p->parser->MsgManager()->IsMsg()) << p->messages().toStdString();
    EXPECT_EQ(p->objs.Tbl.Count(), 7);
    EXPECT_EQ(p->objs.Viw.Count(), 2);

    // Columns.
    struct Col {
        // What a column is expected to keep. Precision holds digits, a kept width or the
        // fractional seconds: decimal(10,2) has 10 and 2, and datetime(6) has 6. CharLength holds
        // the length of character and binary types. The default is the source text with its
        // quotes, so '' and an empty entry differ.
        const char* name;
        TDBFieldType type;
        int precision, scale, charLength;
        const char* def;
    } cols[] = {
        {"id", iftBigInt, 0, 0, 0, ""},
        {"t1", iftTinyInt, 1, 0, 0, "0"}, // tinyint(1) keeps its width
        {"t2", iftSmallInt, 0, 0, 0, "-1"},
        {"t3", iftMediumInt, 0, 0, 0, ""},
        {"b1", iftBit, 1, 0, 0, "b'0'"},
        {"b8", iftBit, 8, 0, 0, "b'10100101'"},
        {"f", iftFloat, 0, 0, 0, "1.5"},
        {"d", iftDouble, 10, 2, 0, ""},
        {"n", iftDecimal, 10, 2, 0, "1.50"},
        {"c", iftChar, 0, 0, 3, "''"},
        {"vc", iftVarChar, 0, 0, 50, ""},
        {"bi", iftBinary, 0, 0, 4, ""},
        {"vb", iftVarBinary, 0, 0, 16, ""},
        {"dt", iftDate, 0, 0, 0, "'2020-01-02'"},
        {"tm", iftTime, 3, 0, 0, ""},
        {"dtm", iftDateTime, 6, 0, 0, "current_timestamp(6)"},
        {"ts", iftTimeStamp, 0, 0, 0, "current_timestamp()"},
        {"y", iftYear, 4, 0, 0, ""},
        {"lt", iftLongText, 0, 0, 0, ""},
        {"e", iftEnum, 0, 0, 0, "'a'"},
        {"s", iftSet, 0, 0, 0, "'x,y'"},
        {"g", iftGeometry, 0, 0, 0, ""},
        {"gc", iftGeometryCollection, 0, 0, 0, ""},
        {"ex", iftInteger, 0, 0, 0, "(1 + 1)"},
        {"big", iftBigInt, 0, 0, 0, "18446744073709551615"},
        {"q", iftVarChar, 0, 0, 20, "'a\\\\b''c'"},
    };
    for (const auto& c : cols) {
        // The column is looked up by name, so the order of the table above does not matter. The
        // lookup must succeed before the fields are read, hence the ASSERT.
        TFldData* f = p->field(QStringLiteral("every_type"), QLatin1String(c.name));
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_EQ(f->FieldType, c.type) << c.name;
        EXPECT_EQ(f->Precision, c.precision) << c.name;
        EXPECT_EQ(f->Scale, c.scale) << c.name;
        EXPECT_EQ(f->CharLength, c.charLength) << c.name;
        EXPECT_EQ(f->FDefValue, QString::fromUtf8(c.def)) << c.name;
    }
    TTblData* et = p->table(QStringLiteral("every_type"));
    ASSERT_NE(et, nullptr);
    // The table above lists just part of the columns. The total, together with the first and last
    // names, shows that no column was lost or filed twice and that the script's order is kept.
    EXPECT_EQ(et->FieldCount(), 50);
    EXPECT_EQ(et->Field(0)->ObjName(), QStringLiteral("id"));
    EXPECT_EQ(et->Field(49)->ObjName(), QStringLiteral("chk"));
    auto* id = p->field(QStringLiteral("every_type"), QStringLiteral("id"));
    EXPECT_TRUE(id->AutoInc);
    EXPECT_TRUE(id->Unsigned);
    EXPECT_FALSE(id->Nullable);
    auto* t4 = p->field(QStringLiteral("every_type"), QStringLiteral("t4"));
    EXPECT_TRUE(t4->ZeroFill);
    EXPECT_EQ(t4->Precision, 10); // a ZEROFILL width is kept
    auto* vc = p->field(QStringLiteral("every_type"), QStringLiteral("vc"));
    EXPECT_EQ(vc->CharSet, QStringLiteral("latin1"));
    EXPECT_EQ(vc->Collation, QStringLiteral("latin1_bin"));
    EXPECT_EQ(vc->Description(), QStringLiteral("n"));
    EXPECT_TRUE(vc->Nullable);
    auto* ts = p->field(QStringLiteral("every_type"), QStringLiteral("ts"));
    EXPECT_EQ(ts->OnUpdate(), QStringLiteral("current_timestamp()"));
    EXPECT_FALSE(ts->Nullable);
    auto* e = p->field(QStringLiteral("every_type"), QStringLiteral("e"));
    // Enum values stay as they are written, with quotes, doubled quotes and backslashes, unlike a
    // comment, whose text is unquoted.
    EXPECT_EQ(e->EnumValues().toList(), (QStringList{"'a'", "'it''s'", "'b\\\\c'"}));
    auto* j = p->field(QStringLiteral("every_type"), QStringLiteral("j"));
    // A check keeps the parentheses that belong to CHECK (...), whereas a generated column below
    // drops the pair that belongs to AS (...) and keeps just the expression.
    EXPECT_EQ(j->CheckDef(), QStringLiteral("(json_valid(`j`))"));
    EXPECT_EQ(p->field(QStringLiteral("every_type"), QStringLiteral("u"))->NativeTypeName(), QStringLiteral("uuid"));
    EXPECT_EQ(p->field(QStringLiteral("every_type"), QStringLiteral("i4"))->NativeTypeName(), QStringLiteral("inet4"));
    auto* gen = p->field(QStringLiteral("every_type"), QStringLiteral("gen"));
    EXPECT_EQ(gen->GeneratedAs(), QStringLiteral("`t2` + 1"));
    EXPECT_FALSE(gen->Persisted);
    EXPECT_TRUE(p->field(QStringLiteral("every_type"), QStringLiteral("gen2"))->Persisted);
    EXPECT_TRUE(p->field(QStringLiteral("every_type"), QStringLiteral("inv"))->Invisible);

    // Indexes and constraints.
    TIdxData* pre = p->index(QStringLiteral("every_type"), QStringLiteral("pre"));
    ASSERT_NE(pre, nullptr);
    ASSERT_EQ(pre->Flds.Count(), 2);
    // Part 0 is indexed by its first 5 characters and part 1 runs downwards. Both properties
    // belong to the part and not to the index, so each has to reach the right one.
    EXPECT_EQ(pre->Flds.Part(0).PrefixLength, 5);
    EXPECT_TRUE(pre->Flds.Part(1).Descending);
    EXPECT_EQ(pre->IndexUsing, QStringLiteral("BTREE"));
    EXPECT_EQ(pre->Description(), QStringLiteral("prefix"));
    TIdxData* lu = p->index(QStringLiteral("every_type"), QStringLiteral("lu"));
    ASSERT_NE(lu, nullptr);
    EXPECT_TRUE(lu->Unique);
    EXPECT_EQ(lu->IndexUsing, QStringLiteral("HASH"));
    EXPECT_TRUE(p->index(QStringLiteral("every_type"), QStringLiteral("ft"))->FullText);
    EXPECT_TRUE(p->index(QStringLiteral("aria_t"), QStringLiteral("pt"))->Spatial);
    EXPECT_EQ(p->index(QStringLiteral("every_type"), QStringLiteral("multi"))->Flds.Keys(), (QStringList{"t2", "c"}));
    // The same index name in two tables gives two indexes.
    EXPECT_NE(p->index(QStringLiteral("every_type"), QStringLiteral("fk_parent")), nullptr);
    // The foreign key and an index share the name fk_parent. They are filed in separate lists, so
    // neither hides the other.
    TCtrData* fk = p->constraint(QStringLiteral("every_type"), QStringLiteral("fk_parent"));
    ASSERT_NE(fk, nullptr);
    EXPECT_EQ(fk->ctType(), ctFKey);
    EXPECT_EQ(fk->RefTblName(), QStringLiteral("parent"));
    EXPECT_EQ(fk->RefFlds.Keys(), QStringList{"id"});
    EXPECT_EQ(fk->OnDelete, udaNull);
    EXPECT_EQ(fk->OnUpdate, udaCascade);
    TCtrData* ck = p->constraint(QStringLiteral("every_type"), QStringLiteral("ck"));
    ASSERT_NE(ck, nullptr);
    EXPECT_EQ(ck->ctType(), ctCheck);
    // The body is kept as text and includes the operators ~, ^ and |, which the scanner must know
    // as symbols for a check to be read to its closing parenthesis.
    EXPECT_EQ(ck->Body(), QStringLiteral("(`t2` < 10 or `t2` <= 0 or ~`t2` ^ 1 | 2)"));

    // Table options.
    EXPECT_EQ(et->MySQLOptions().Engine, QStringLiteral("InnoDB"));
    EXPECT_EQ(et->MySQLOptions().DefCharSet, QStringLiteral("utf8mb4"));
    EXPECT_EQ(et->MySQLOptions().DefCollate, QStringLiteral("utf8mb4_unicode_ci"));
    EXPECT_EQ(et->MySQLOptions().RowFormat, QStringLiteral("DYNAMIC"));
    EXPECT_EQ(et->MySQLOptions().PackKeys, QStringLiteral("1"));
    EXPECT_EQ(et->Description(), QStringLiteral("every type"));
    // The name contains blanks, backquotes and a letter beyond ASCII. It is stored without the
    // outer quotes and with its inner backquotes single.
    TTblData* odd = p->table(QString::fromUtf8("odd name `x` é"));
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->Description(), QStringLiteral("it's odd"));
    EXPECT_EQ(odd->MySQLOptions().Engine, QStringLiteral("MyISAM"));
    EXPECT_NE(odd->FindField(QString::fromUtf8("ünïcode")), nullptr);
    EXPECT_EQ(p->table(QStringLiteral("mem"))->MySQLOptions().Engine, QStringLiteral("MEMORY"));
    EXPECT_NE(p->table(QStringLiteral("parted")), nullptr);

    // Views.
    TViwData* top = p->objs.FindView(QStringLiteral("v_top"));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->Algorithm, QStringLiteral("MERGE"));
    EXPECT_EQ(top->SqlSecurity, QStringLiteral("INVOKER"));
    EXPECT_TRUE(top->Definer.startsWith(QLatin1Char('`')));
    EXPECT_TRUE(top->Body().startsWith(QStringLiteral("select "))) << top->Body().toStdString();
    // The check option stays part of the body, which runs to the end of the statement, so a view
    // written out from its body keeps the option.
    EXPECT_TRUE(top->Body().endsWith(QStringLiteral("WITH CASCADED CHECK OPTION"))) << top->Body().toStdString();
    TViwData* base = p->objs.FindView(QStringLiteral("v_base"));
    ASSERT_NE(base, nullptr);
    // The semicolon inside the string must not end the view, and the blank between the two minus
    // signs must survive.
    EXPECT_TRUE(base->Body().contains(QStringLiteral("'a;b' AS `w`")));
    EXPECT_TRUE(base->Body().contains(QStringLiteral("- -1")));
    EXPECT_TRUE(base->Algorithm.isEmpty());
    EXPECT_TRUE(base->SqlSecurity.isEmpty());

    // The framing lines are empty statements; only the tables raise statement events.
    int tables = 0;
    // Events of other types or kinds are passed over here. The count must equal the number of
    // filed tables, 7.
    for (const auto& ev : p->events)
        if (ev.typ == stStatement && ev.kind == dboTable && ev.op == odbCreate)
            ++tables;
    EXPECT_EQ(tables, 7);
}

TEST(ParserMySQL, MySql8OutputParsesCleanly)
{
    auto p = parse(fixture("mysql8_corpus.sql"));
    ASSERT_FALSE(p->parser->MsgManager()->IsMsg()) << p->messages().toStdString();
    // The quotes around the number are kept as the script has them, so the default is the text '0'
    // in quotes although the value is numeric.
    EXPECT_EQ(p->field("orders", "flag")->FDefValue, QStringLiteral("'0'"));
    EXPECT_EQ(p->field("orders", "created")->FDefValue, QStringLiteral("CURRENT_TIMESTAMP(3)"));
    EXPECT_EQ(p->field("orders", "updated")->OnUpdate(), QStringLiteral("CURRENT_TIMESTAMP"));
    // A default that is an expression keeps its outer parentheses, which MySQL requires around it,
    // so it can be written back unchanged.
    EXPECT_EQ(p->field("orders", "uid")->FDefValue, QStringLiteral("(uuid_to_bin(uuid()))"));
    EXPECT_EQ(p->field("orders", "doc")->NativeTypeName(), QStringLiteral("json"));
    EXPECT_EQ(p->field("orders", "bits")->FieldType, iftBit);
    EXPECT_EQ(p->field("orders", "total")->GeneratedAs(), QStringLiteral("(`amount` * 2)"));
    // A key part that is an expression and not a column is listed under its own text, parentheses
    // included, in the place where a column name would stand.
    EXPECT_EQ(p->index("orders", "lower_note")->Flds.Keys(), QStringList{"(lower(`note`))"});
    EXPECT_EQ(p->table("orders")->MySQLOptions().RowFormat, QStringLiteral("COMPRESSED"));
    EXPECT_EQ(p->table("orders")->MySQLOptions().Partitioning, QStringLiteral("PARTITION BY HASH (`id`) PARTITIONS 4"));
    // Both pairs of parentheses remain: the one of CHECK (...) and the one that is part of the
    // printed expression.
    EXPECT_EQ(p->constraint("orders", "orders_chk_1")->Body(), QStringLiteral("((`amount` >= 0))"));
    EXPECT_EQ(p->objs.FindView("big_orders")->Definer, QStringLiteral("`root`@`localhost`"));
}

TEST(ParserMySQL, CreateTableFillsTheModel)
{
    auto p = parse(QStringLiteral(
        "CREATE TABLE t (id int(11) NOT NULL AUTO_INCREMENT,\n"
        " name varchar(50) CHARACTER SET latin1 COLLATE latin1_bin DEFAULT NULL COMMENT 'n',\n"
        " PRIMARY KEY (id), UNIQUE KEY u (name(10)),\n"
        " CONSTRAINT fk FOREIGN KEY (name) REFERENCES p (n) ON DELETE CASCADE\n"
        ") ENGINE=InnoDB AUTO_INCREMENT=5 DEFAULT CHARSET=utf8 COMMENT='x';"));
    ASSERT_FALSE(p->parser->MsgManager()->IsMsg()) << p->messages().toStdString();
    TTblData* t = p->table("t");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->MySQLOptions().Engine, QStringLiteral("InnoDB"));
    EXPECT_EQ(t->MySQLOptions().DefCharSet, QStringLiteral("utf8"));
    EXPECT_EQ(t->Description(), QStringLiteral("x"));
    TFldData* id = p->field("t", "id");
    EXPECT_EQ(id->FieldType, iftInteger);
    // The display width of int(11) is dropped, so int and int(11) give the same column. The dump
    // test shows the exceptions: tinyint(1) and ZEROFILL columns keep theirs.
    EXPECT_EQ(id->Precision, 0);
    EXPECT_FALSE(id->Nullable);
    EXPECT_TRUE(id->AutoInc);
    TFldData* name = p->field("t", "name");
    EXPECT_EQ(name->CharLength, 50);
    // DEFAULT NULL is kept as an empty text, the same as no default at all. A default of an empty
    // string would be two quotes.
    EXPECT_TRUE(name->FDefValue.isEmpty());
    EXPECT_EQ(name->OwnName, QStringLiteral("t"));
    TIdxData* u = p->index("t", "u");
    ASSERT_NE(u, nullptr);
    EXPECT_TRUE(u->Unique);
    EXPECT_EQ(u->Flds.Part(0).PrefixLength, 10);
    TCtrData* fk = p->constraint("t", "fk");
    ASSERT_NE(fk, nullptr);
    EXPECT_EQ(fk->OnDelete, udaCascade);
    // The statement has no ON UPDATE rule, and the missing rule counts as NO ACTION.
    EXPECT_EQ(fk->OnUpdate, udaNoAction);
    // The primary key has no name in the script, so it is found by its type. The count guards
    // against filing it twice.
    int pks = 0;
    for (TCtrData* c : p->objs.TableConstraints("t"))
        if (c->ctType() == ctPKey) {
            ++pks;
            EXPECT_EQ(c->Flds.Keys(), QStringList{"id"});
        }
    EXPECT_EQ(pks, 1);
    // The keys and the constraint inside the statement raise no events of their own: one CREATE
    // TABLE is one event, whatever it contains.
    ASSERT_EQ(p->events.size(), 1u);
    EXPECT_EQ(p->events[0].typ, stStatement);
    EXPECT_EQ(p->events[0].name, QStringLiteral("t"));
    EXPECT_EQ(p->events[0].kind, dboTable);
    EXPECT_EQ(p->events[0].op, odbCreate);
    EXPECT_TRUE(p->events[0].text.startsWith(QStringLiteral("CREATE TABLE t")));
}

TEST(ParserMySQL, Defaults)
{
    // The column definition, the default it should keep and its ON UPDATE text. A minus sign is
    // kept and a plus sign dropped: -1 stays "-1" and +2 becomes "2". Strings keep their quotes,
    // and the _utf8mb4 and x prefixes stay attached, because without them the value would mean
    // something else.
    struct Case {
        const char* column;
        const char* def;
        const char* onUpdate;
    } cases[] = {
        {"a int DEFAULT NULL", "", ""},
        {"a varchar(3) DEFAULT ''", "''", ""},
        {"a int DEFAULT -1", "-1", ""},
        {"a int DEFAULT +2", "2", ""},
        {"a decimal(5,2) DEFAULT 1.50", "1.50", ""},
        {"a timestamp DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP", "CURRENT_TIMESTAMP", "CURRENT_TIMESTAMP"},
        {"a varchar(9) DEFAULT 'it''s'", "'it''s'", ""},
        {"a varchar(9) DEFAULT _utf8mb4'x'", "_utf8mb4'x'", ""},
        {"a binary(2) DEFAULT x'1F2E'", "x'1F2E'", ""},
        {"a datetime DEFAULT now()", "now()", ""},
    };
    for (const auto& c : cases) {
        // Every case gets a parser and a model of its own, so a column from an earlier case cannot
        // satisfy a later check.
        auto p = parse(QStringLiteral("CREATE TABLE t (%1);").arg(QLatin1String(c.column)));
        ASSERT_FALSE(p->parser->MsgManager()->IsMsg()) << c.column << "\n" << p->messages().toStdString();
        TFldData* a = p->field("t", "a");
        ASSERT_NE(a, nullptr) << c.column;
        EXPECT_EQ(a->FDefValue, QString::fromUtf8(c.def)) << c.column;
        EXPECT_EQ(a->OnUpdate(), QString::fromUtf8(c.onUpdate)) << c.column;
    }
}

TEST(ParserMySQL, IdentifierCase)
{
    // With case-insensitive identifiers the names are folded to upper case, including the
    // backquoted `Other` and the column. With the option on, below, both table names are found
    // just as they are written.
    auto folded = parse(QStringLiteral("create table MyTable (Col INT); CREATE TABLE `Other` (x int);"), false);
    ASSERT_FALSE(folded->parser->MsgManager()->IsMsg()) << folded->messages().toStdString();
    EXPECT_NE(folded->table("MYTABLE"), nullptr);
    EXPECT_NE(folded->table("OTHER"), nullptr);
    EXPECT_NE(folded->field("MYTABLE", "COL"), nullptr);
    auto kept = parse(QStringLiteral("create table MyTable (Col INT); CREATE TABLE `Other` (x int);"), true);
    EXPECT_NE(kept->table("MyTable"), nullptr);
    EXPECT_NE(kept->table("Other"), nullptr);
}

TEST(ParserMySQL, ScriptStatements)
{
    auto p = parse(QStringLiteral(
        "USE shop;\nSET NAMES utf8mb4;\nSET CHARACTER SET 'latin1';\nSET FOREIGN_KEY_CHECKS=0;\n"
        "SET BLOBFILE 'data.lob';\nINSERT INTO t VALUES (1, ';');\nUPDATE t SET a = 1;\nDELETE FROM t WHERE a = 2;\n"
        "COMMIT;\nCREATE DATABASE IF NOT EXISTS shop DEFAULT CHARACTER SET utf8mb4 COLLATE utf8mb4_bin;\n"
        "DROP TABLE IF EXISTS a, `db`.`b`;\n"));
    ASSERT_FALSE(p->parser->MsgManager()->IsMsg()) << p->messages().toStdString();
    std::vector<std::pair<TStatType, QString>> got;
    for (const auto& ev : p->events)
        got.emplace_back(ev.typ, ev.name);
    // Eleven statements give nine events: CREATE DATABASE and DROP TABLE are read without one. The
    // name field carries what the statement is about, such as the database of USE or the table of
    // INSERT. The character set keeps its quotes here, while the BLOBFILE name loses them.
    const std::vector<std::pair<TStatType, QString>> expected = {
        {stConnect, "shop"}, {stSetNames, "utf8mb4"}, {stCharSet, "'latin1'"}, {stSet, ""}, {stSetBlobFile, "data.lob"},
        {stInsert, "t"}, {stUpdate, "t"}, {stDelete, "t"}, {st_Commit, ""}};
    EXPECT_EQ(got, expected);
    // The text of an event stops before the terminator, and the semicolon inside the string is not
    // taken for one.
    EXPECT_EQ(p->events[5].text, QStringLiteral("INSERT INTO t VALUES (1, ';')"));
    // Besides raising events, the script leaves its database name, its SET NAMES value and its
    // character set in the model's options.
    EXPECT_EQ(p->objs.ConnectionOptions().DatabaseName, QStringLiteral("shop"));
    EXPECT_EQ(p->objs.MySQLServerOptions().Names, QStringLiteral("utf8mb4"));
    EXPECT_EQ(p->objs.MySQLServerOptions().CharSet, QStringLiteral("'latin1'"));
}

TEST(ParserMySQL, DataScriptFraming)
{
    // The framing the data comparer writes around its statements: session settings saved and
    // restored, and one transaction per table. Every line becomes a statement to run.
    auto p = parse(QStringLiteral(
        "SET NAMES utf8mb4;\r\nSET BLOBFILE 'Result.LOB';\r\nUSE `db 1`;\r\n"
        "SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0;\r\n"
        "SET @OLD_TIME_ZONE=@@TIME_ZONE, TIME_ZONE='+00:00';\r\nSTART TRANSACTION;\r\n"
        "DELETE FROM `t` WHERE `k` = 'a' LIMIT 1;\r\nUPDATE `t` SET \r\n`v`=X'00FF'\r\nWHERE `k` = 'b';\r\n"
        "INSERT INTO `t` (`k`, `v`, `tx`)\r\nVALUES('c', :h00000000_00000002, 'it\\'s; \\\\ 😀');\r\n"
        "COMMIT;\r\nSET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS;\r\nSET TIME_ZONE=@OLD_TIME_ZONE;\r\n"));
    ASSERT_FALSE(p->parser->MsgManager()->IsMsg()) << p->messages().toStdString();
    std::vector<std::pair<TStatType, QString>> got;
    for (const auto& ev : p->events)
        got.emplace_back(ev.typ, ev.name);
    // Twelve statements give twelve events in script order, so the indexes used below are fixed: 3
    // is the first SET with variables, 5 is START TRANSACTION, 8 is the INSERT and 10 restores the
    // first setting.
    const std::vector<std::pair<TStatType, QString>> expected = {
        {stSetNames, "utf8mb4"}, {stSetBlobFile, "Result.LOB"}, {stConnect, "db 1"}, {stSet, ""}, {stSet, ""},
        {stStatement, ""}, {stDelete, "t"}, {stUpdate, "t"}, {stInsert, "t"}, {st_Commit, ""}, {stSet, ""}, {stSet, ""}};
    EXPECT_EQ(got, expected);
    // One SET with two assignments is a single event, and its text with the @ and @@ variables is
    // kept in full. Splitting it or changing it would break the saving and restoring of the
    // setting.
    EXPECT_EQ(p->events[3].text, QStringLiteral("SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0"));
    EXPECT_EQ(p->events[5].text, QStringLiteral("START TRANSACTION"));
    // The string holds an escaped quote, a semicolon and an escaped backslash. If \' were taken
    // for the end of the string, the semicolon after it would cut the statement short. The emoji
    // takes two UTF-16 units, so the end of the text also shows that the positions are right.
    EXPECT_TRUE(p->events[8].text.endsWith(QStringLiteral("😀')")));
    EXPECT_EQ(p->events[10].text, QStringLiteral("SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS"));

    // START is accepted for a transaction, but not with just any word after it.
    auto bad = parse(QStringLiteral("START SLAVE;\n"));
    EXPECT_TRUE(bad->parser->MsgManager()->IsErr());
}

TEST(ParserMySQL, AlterTable)
{
    auto p = parse(QStringLiteral(
        "CREATE TABLE p (id int NOT NULL, PRIMARY KEY (id));\n"
        "CREATE TABLE c (id int, pid int, c varchar(5) COMMENT 'kept');\n"
        "ALTER TABLE c MODIFY COLUMN c bigint(20) NOT NULL;\n"
        "ALTER TABLE c ADD CONSTRAINT c_fk FOREIGN KEY (pid) REFERENCES p;\n"
        "ALTER TABLE nowhere MODIFY COLUMN x int;\n"));
    // The last ALTER names a table that the script does not create. It passes without a message,
    // since the check covers the whole script.
    ASSERT_FALSE(p->parser->MsgManager()->IsMsg()) << p->messages().toStdString();
    TFldData* c = p->field("c", "c");
    // MODIFY COLUMN replaces the type and the nullability, but the comment given in CREATE TABLE
    // stays because the new definition has none.
    EXPECT_EQ(c->FieldType, iftBigInt);
    EXPECT_FALSE(c->Nullable);
    EXPECT_EQ(c->Description(), QStringLiteral("kept"));
    TCtrData* fk = p->constraint("c", "c_fk");
    ASSERT_NE(fk, nullptr);
    // Without a column list the referenced table's primary key is taken.
    EXPECT_EQ(fk->RefFlds.Keys(), QStringList{"id"});
}

TEST(ParserMySQL, DumpViewsInExecutableComments)
{
    // mariadb-dump --no-data of a table and two views: stand-in views first, then the real
    // ones inside /*!50001 ... */ comments split over three lines.
    const QString text = fixture("mariadb_dump_views.sql");
    // A missing fixture would come back as an empty text, so the test stops here with a clear
    // cause before it looks for tables.
    ASSERT_FALSE(text.isEmpty());
    auto p = parse(text);
    ASSERT_FALSE(p->parser->MsgManager()->IsErr()) << p->messages().toStdString();
    EXPECT_NE(p->table(QStringLiteral("base")), nullptr);
    EXPECT_EQ(p->objs.Tbl.Count(), 1);
    ASSERT_EQ(p->objs.Viw.Count(), 2);
    TViwData* v1 = p->objs.FindView(QStringLiteral("v1"));
    TViwData* v2 = p->objs.FindView(QStringLiteral("v2"));
    ASSERT_TRUE(v1 && v2);
    // The body is trimmed before the comparison, so blanks left around it by the split comments do
    // not matter here.
    EXPECT_EQ(v1->Body().trimmed(), QStringLiteral("select `base`.`id` AS `id`,`base`.`v` AS `v` from `base` where `base`.`id` > 1"));
    EXPECT_EQ(v2->Body().trimmed(), QStringLiteral("select `v1`.`id` AS `id` from `v1`"));
    EXPECT_EQ(v2->Algorithm, QStringLiteral("MERGE"));
    EXPECT_EQ(v2->SqlSecurity, QStringLiteral("INVOKER"));

    // A compressed column and MySQL's partitioning in versioned comments are read as code.
    auto c = parse(QStringLiteral("CREATE TABLE c (a text /*M!100301 COMPRESSED*/ DEFAULT NULL, b int)"
                                  " /*!50100 PARTITION BY HASH (b) PARTITIONS 2 */;"));
    ASSERT_FALSE(c->parser->MsgManager()->IsErr()) << c->messages().toStdString();
    ASSERT_NE(c->field(QStringLiteral("c"), QStringLiteral("a")), nullptr);
    EXPECT_TRUE(c->field(QStringLiteral("c"), QStringLiteral("a"))->Compressed);
    EXPECT_EQ(c->table(QStringLiteral("c"))->MySQLOptions().Partitioning, QStringLiteral("PARTITION BY HASH (b) PARTITIONS 2"));
}

TEST(ParserMySQL, UnnamedKeysNamedAsTheServerNamesThem)
{
    // An unnamed key takes the name of its first column, and further keys led by the same column
    // get _2, _3 and so on. The three keys led by a become a, a_2 and a_3. A column called primary
    // starts at primary_2, because PRIMARY is reserved for the primary key. The key added by ALTER
    // TABLE continues the count of b with b_3.
    auto p = parse(QStringLiteral("CREATE TABLE k (a int UNIQUE, b int, `primary` int, KEY (a), KEY (a, b), UNIQUE KEY (b), UNIQUE KEY (b, a),"
                                  " KEY (`primary`));\nALTER TABLE k ADD KEY (b);"));
    QStringList names;
    for (TIdxData* x : p->objs.TableIndexes(QStringLiteral("k")))
        names << x->ObjName() + QLatin1Char('(') + x->FieldNames().join(QLatin1Char(',')) + QLatin1Char(')');
    // Sorting makes the comparison independent of the order in which the table returns its
    // indexes.
    names.sort();
    EXPECT_EQ(names.join(QLatin1Char(' ')),
              QStringLiteral("a(a) a_2(a) a_3(a,b) b(b) b_2(b,a) b_3(b) primary_2(primary)"))
        << p->messages().toStdString();
}

TEST(ParserMySQL, ErrorsKeepCutTablesOutOfTheModel)
{
    // A faulty statement and the first message it must cause. The texts are compared in full, so a
    // change of wording in the parser has to be made here too. Engine and character set names are
    // refused unless they are plain words, even in quotes, because CreateDef writes such options
    // without quotes and the rest of the name would turn into further SQL.
    struct Case {
        const char* statement;
        const char* message;
    } cases[] = {
        {"CREATE TABLE bad (a int, b footype, c int);", "Invalid field-type: <Ident> FOOTYPE"},
        {"CREATE TABLE bad (a int DEFAULT @);", "Missing: <Ident> (<)>)"},
        {"CREATE TABLE bad (a int DEFAULT if);", "DEFAUT IF error..."},
        {"CREATE TABLE bad (a int DEFAULT -x);", "DEFAUT -x error..."},
        {"CREATE TABLE bad (a int) ENGINE=`InnoDB; DROP DATABASE x`;", "Invalid engine name: InnoDB; DROP DATABASE x"},
        {"CREATE TABLE bad (a varchar(3) CHARACTER SET `x y`);", "Invalid character set name: x y"},
        {"CREATE TABLE bad (a int) BOGUS_OPTION=1;", "Missing: <TERM> (<Ident>: BOGUS_OPTION)"},
        {"CREATE TABLE bad (a int, PRIMARY KEY a);", "Missing: <(> (<Ident>: a)"},
        {"CREATE TABLE bad (a int, FOREIGN KEY (a) REFERENCES p (id) ON INSERT CASCADE);", "Missing: UPDATE/DELETE"},
        {"CREATE TABLE bad (a int, FOREIGN KEY (a) REFERENCES p (id) ON DELETE NO WAY);", "Must be: ACTION"},
        {"CREATE TABLE bad (a int, FOREIGN KEY (a) REFERENCES p (id) ON DELETE SET ZERO);", "Missing: DEFAULT/NULL"},
        {"CREATE TABLE bad (a int, FOREIGN KEY (a) REFERENCES p (id) ON DELETE EXPLODE);", "Unknown action into UPDATE/DELETE rule."},
        {"ALTER TABLE t ADD COLUMN z int;", "Unknown/Invalid symbol in ALTER: <Ident>"},
        {"ALTER TABLE t RENAME TO u;", "Unknown/Invalid symbol in ALTER TABLE statement: <Ident>"},
        {"SET 'x';", "Unknown/Invalid SET-statement."},
        {"SET NAMES 42;", "Unknown/Invalid SET NAMES-statement."},
        {"SET NAMES 'utf8; DROP TABLE x';", "Invalid character set name: utf8; DROP TABLE x"},
        {"SET BLOBFILE '../../etc/passwd';", "Invalid BLOBFILE name: ../../etc/passwd"},
        {"SET BLOBFILE '/tmp/data.lob';", "Invalid BLOBFILE name: /tmp/data.lob"},
        {"CREATE TABLE bad (a int, b int;", "Missing: <)> (<Terminator>)"},
    };
    for (const auto& c : cases) {
        const QString text = QStringLiteral("CREATE TABLE before_t (x int);\n%1\nCREATE TABLE after_t (y int);\n")
                                 .arg(QLatin1String(c.statement));
        auto p = parse(text);
        const auto& msgs = p->parser->MsgManager()->Messages();
        ASSERT_FALSE(msgs.isEmpty()) << c.statement;
        // Only the first message is compared, since one mistake may lead to further messages. The
        // listener hears just the first of them, which the size check below relies on.
        EXPECT_EQ(msgs[0]->Msg, QString::fromUtf8(c.message)) << c.statement << "\n" << p->messages().toStdString();
        EXPECT_EQ(msgs[0]->PosY, 2) << c.statement;
        EXPECT_GT(msgs[0]->PosX, 0) << c.statement;
        EXPECT_EQ(msgs[0]->FileName, QStringLiteral("test.sql"));
        EXPECT_EQ(p->errors.size(), 1) << c.statement;
        // A table cut short never enters the model; the statements around it do.
        EXPECT_EQ(p->table("bad"), nullptr) << c.statement;
        EXPECT_NE(p->table("before_t"), nullptr) << c.statement;
        EXPECT_NE(p->table("after_t"), nullptr) << c.statement;
    }
}

TEST(ParserMySQL, LinksIndexesAndConstraints)
{
    auto p = parse(QStringLiteral(
        "CREATE TABLE parent (id int NOT NULL, PRIMARY KEY (id));\n"
        "CREATE TABLE child (id int, pid int, KEY pk_i (pid), CONSTRAINT fk FOREIGN KEY (pid) REFERENCES parent (id));\n"));
    ASSERT_FALSE(p->parser->MsgManager()->IsMsg()) << p->messages().toStdString();
    // Linking is a pass of its own over the filed objects. It resolves the names in the foreign
    // key to the table and column objects, so both tables have to be in the model by then.
    p->parser->Link_Depend();
    TCtrData* fk = p->constraint("child", "fk");
    ASSERT_NE(fk, nullptr);
    QStringList used;
    for (int i = 0; i < fk->UseOf().Count(); ++i) {
        auto* link = fk->UseOf().Objects(i);
        // Class and name together tell objects of different kinds apart. The entry "TCtrData:"
        // with nothing behind the colon is the parent's primary key, which has no name in the
        // script.
        used << link->Obj->ClassName() + QLatin1Char(':') + link->Obj->ObjName();
    }
    EXPECT_TRUE(used.contains(QStringLiteral("TTblData:child"))) << used.join(',').toStdString();
    EXPECT_TRUE(used.contains(QStringLiteral("TFldData:pid"))) << used.join(',').toStdString();
    EXPECT_TRUE(used.contains(QStringLiteral("TTblData:parent"))) << used.join(',').toStdString();
    EXPECT_TRUE(used.contains(QStringLiteral("TFldData:id"))) << used.join(',').toStdString();
    EXPECT_TRUE(used.contains(QStringLiteral("TCtrData:"))) << used.join(',').toStdString();
    // Linking twice makes no second pair.
    const int count = fk->UseOf().Count();
    // UseOf is counted before and after the second pass. A difference would mean that the pass
    // adds links without looking for existing ones.
    p->parser->Link_Depend();
    EXPECT_EQ(fk->UseOf().Count(), count);
}

// A large script's text goes back to the system as it is read, a few pages at a time: what
// a statement keeps (its text, a view's body, the table DDL) must read the same as when the
// whole text is held, for Latin-1 and for wider text.
TEST(ParserMySQL, ReadTextLetGoLeavesEveryStatementWhole)
{
    QString base;
    for (const char* name : {"mariadb_corpus_dump.sql", "mariadb_corpus_source.sql", "mariadb_dump_views.sql", "mysql8_corpus.sql"})
        base += fixture(name) + QLatin1Char('\n');
    // A missing fixture adds nothing but a line break, so the size check catches the case where
    // the files were not found and the test would compare very little.
    ASSERT_GT(base.size(), 10000);
    // Adds 60 tables and 60 views with comments and multi-line clauses. The first arg call fills
    // every %1 and the second fills %2 with t % 4 + 1, so table g59 has 59 % 4 + 1 = 4 partitions,
    // which the last check looks for.
    for (int t = 0; t < 60; ++t)
        base += QStringLiteral("-- table %1\nCREATE TABLE `g%1` (\n  `id` int NOT NULL,\n  `v` varchar(20) DEFAULT 'x%1',\n"
                               "  PRIMARY KEY (`id`)\n) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4\n"
                               "/*!50100 PARTITION BY HASH (`id`)\nPARTITIONS %2 */;\n"
                               "CREATE VIEW `w%1` AS SELECT `id`,\n  `v` AS `value_of_%1`\nFROM `g%1`\nWHERE `id` > %1;\n")
                    .arg(t)
                    .arg(t % 4 + 1);
    // The second text adds a single character beyond Latin-1 inside a comment. It changes how the
    // text is held but not what it defines.
    for (const QString& text : {base, base + QStringLiteral("-- \u20ac, wider than Latin-1\n")}) {
        // Builds the parser by hand and not through parse(), because the release step has to be
        // set before the script is read. Step 0 keeps the whole text; step 1 lets it go while
        // reading.
        auto run = [&](qsizetype step) {
            auto p = std::make_unique<Parsed>();
            p->parser = std::make_unique<TMySQLParser>(&p->objs);
            p->parser->SetReleaseStep(step);
            Parsed* raw = p.get();
            p->parser->OnAddStatement = [raw](QObject*, const QString& text, TStatType typ, const QString& name,
                                              TDbObject kind, TDbOperation op, const QString&, TStatement*&) {
                raw->events.push_back({typ, name, kind, op, text});
            };
            p->parser->ParseScript(text.split(QLatin1Char('\n')), &p->objs);
            return p;
        };
        auto whole = run(0);
        auto paged = run(1);
        EXPECT_EQ(whole->parser->ReleasedTextBytes(), 0);
        // Proves that the second run really gave text back. Without this check, a parser that
        // released nothing would pass all the comparisons below.
        EXPECT_GT(paged->parser->ReleasedTextBytes(), text.size() / 2);
        // The messages are compared with those of the other run and not required to be empty, so
        // the test depends on equal results and not on a script without messages.
        EXPECT_EQ(paged->messages(), whole->messages());
        ASSERT_EQ(paged->events.size(), whole->events.size());
        for (size_t i = 0; i < whole->events.size(); ++i)
            EXPECT_EQ(paged->events[i].text, whole->events[i].text) << i;
        // The counts have to agree before the loops run, because both models are read with the
        // same index. Comparing CreateDef by position also checks the order in which the objects
        // were filed.
        ASSERT_EQ(paged->objs.Tbl.Count(), whole->objs.Tbl.Count());
        ASSERT_GE(whole->objs.Tbl.Count(), 60);
        for (int i = 0; i < whole->objs.Tbl.Count(); ++i)
            EXPECT_EQ(paged->objs.Tbl.Objects(i)->CreateDef(), whole->objs.Tbl.Objects(i)->CreateDef());
        ASSERT_EQ(paged->objs.Viw.Count(), whole->objs.Viw.Count());
        for (int i = 0; i < whole->objs.Viw.Count(); ++i)
            EXPECT_EQ(paged->objs.Viw.Objects(i)->CreateDef(), whole->objs.Viw.Objects(i)->CreateDef());
        EXPECT_TRUE(whole->objs.FindTable(QStringLiteral("g59"))->MySQLOptions().Partitioning.contains(QLatin1String("PARTITIONS 4")));
    }
}

TEST(ParserMySQL, TruncatedAndMangledInputNeverHangs)
{
    const QString text = fixture("mariadb_corpus_dump.sql");
    ASSERT_FALSE(text.isEmpty());
    // A fixed seed makes every run produce the same cuts, so a failure can be repeated.
    quint32 seed = 12345;
    // A linear congruential generator whose quint32 arithmetic wraps by definition. The low bits
    // of such a generator repeat after short periods, so the shift drops the lowest 8.
    auto rnd = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int n = 0; n < 200; ++n) {
        // The length lies between 0 and one less than the size of the text. The modulo needs a
        // text that is not empty, which the ASSERT above ensures.
        QString cut = text.left(int(rnd() % quint32(text.size())));
        // In odd rounds up to five characters are overwritten with codes from 0 to 127, among them
        // control characters, quotes and semicolons. A cut of length 0 is left alone, since there
        // the modulo would divide by zero.
        if (n % 2) // and some damage
            for (int k = 0; k < 5 && !cut.isEmpty(); ++k)
                cut[int(rnd() % quint32(cut.size()))] = QChar(char16_t(rnd() % 128));
        auto p = parse(cut);
        // Which messages appear is left open. The test asks that parsing comes back and that any
        // message has a line from 1 and a column from 0.
        for (const TMsgData* m : p->parser->MsgManager()->Messages()) {
            EXPECT_GE(m->PosY, 1);
            EXPECT_GE(m->PosX, 0);
        }
    }
}

TEST(ParserMySQL, ViewForms)
{
    auto p = parse(QStringLiteral(
        "CREATE DEFINER=CURRENT_USER SQL SECURITY INVOKER VIEW v1 AS select 1 AS `a`;\n"
        "CREATE OR REPLACE ALGORITHM=TEMPTABLE VIEW `db`.`v2` (x, y) AS select 1, 2 # trailing comment\n;\n"
        "CREATE DEFINER=`it``s`@`%` VIEW v3 AS select 'a;b' AS c, 2 ^ 3 AS d, !1 AS e, ~4 AS f, 1 | 2 AS g;\n"));
    // The three views differ in what stands before VIEW. The clauses may be absent, and OR REPLACE
    // comes before the algorithm, so the parser has to accept each of these combinations.
    ASSERT_FALSE(p->parser->MsgManager()->IsMsg()) << p->messages().toStdString();
    TViwData* v1 = p->objs.FindView("v1");
    ASSERT_NE(v1, nullptr);
    EXPECT_EQ(v1->SqlSecurity, QStringLiteral("INVOKER"));
    EXPECT_EQ(v1->Definer, QStringLiteral("CURRENT_USER"));
    // The body begins after AS and ends before the terminator, so the clauses in front of VIEW and
    // the column list are not part of it.
    EXPECT_EQ(v1->Body(), QStringLiteral("select 1 AS `a`"));
    TViwData* v2 = p->objs.FindView("v2");
    ASSERT_NE(v2, nullptr);
    EXPECT_EQ(v2->Algorithm, QStringLiteral("TEMPTABLE"));
    // The names in parentheses after the view go into its column list. The view itself is found as
    // v2, without the database in front of it.
    EXPECT_EQ(v2->Flds.Keys(), (QStringList{"x", "y"}));
    // The trailing comment is removed together with the blank before it and the line break after
    // it. If "#" stayed in the body, it would hide whatever is written behind the body on the same
    // line.
    EXPECT_EQ(v2->Body(), QStringLiteral("select 1, 2"));
    TViwData* v3 = p->objs.FindView("v3");
    ASSERT_NE(v3, nullptr);
    // The definer is kept quoted, so that it always reads back as the same name.
    EXPECT_EQ(v3->Definer, QStringLiteral("`it``s`@`%`"));
    // The semicolon in the string does not end the view, and the operators ^, !, ~ and | are kept
    // with their spacing.
    EXPECT_EQ(v3->Body(), QStringLiteral("select 'a;b' AS c, 2 ^ 3 AS d, !1 AS e, ~4 AS f, 1 | 2 AS g"));
}

TEST(ParserMySQL, StrayCharactersDoNotEndTheScript)
{
    // A lone "!" or "$" is no end of the text: it is reported and the script is read on.
    auto p = parse(QStringLiteral("! DROP TABLE x;\n$ CREATE TABLE y (a int);\nCREATE TABLE z (a int);\n"));
    // Two different errors. "!" is a known symbol that cannot begin a statement, while "$" is no
    // symbol at all. After "$" the rest of the statement is skipped up to its semicolon, so table
    // y is not filed, and reading resumes with table z.
    ASSERT_EQ(p->parser->MsgManager()->ErrCount(), 2) << p->messages().toStdString();
    EXPECT_EQ(p->parser->MsgManager()->Messages()[0]->Msg, QStringLiteral("Missing: DDL-statement. <Proc: ParseText>"));
    EXPECT_EQ(p->parser->MsgManager()->Messages()[1]->Msg, QStringLiteral("Invalid char in source text: \"$\"."));
    EXPECT_EQ(p->table("y"), nullptr);
    EXPECT_NE(p->table("z"), nullptr);
}

TEST(ParserMySQL, MariaDbTableVariants)
{
    // System versioning, periods, sequences and ignored indexes as MariaDB 10.11 prints them.
    auto p = parse(QStringLiteral(
        "CREATE TABLE `sv2` (\n"
        "  `a` int(11) DEFAULT NULL,\n"
        "  `rs` timestamp(6) GENERATED ALWAYS AS ROW START,\n"
        "  `re` timestamp(6) GENERATED ALWAYS AS ROW END,\n"
        "  PERIOD FOR SYSTEM_TIME (`rs`, `re`)\n"
        ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci WITH SYSTEM VERSIONING;\n"
        "CREATE TABLE `ap` (\n"
        "  `d1` date NOT NULL,\n"
        "  `d2` date NOT NULL,\n"
        "  PERIOD FOR `p` (`d1`, `d2`)\n"
        ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;\n"
        "CREATE TABLE `sq` (\n"
        "  `next_not_cached_value` bigint(21) NOT NULL,\n"
        "  `cycle_option` tinyint(1) unsigned NOT NULL COMMENT '0 if no cycles are allowed',\n"
        "  `cycle_count` bigint(21) NOT NULL COMMENT 'How many cycles have been done'\n"
        ") ENGINE=InnoDB SEQUENCE=1;\n"
        "CREATE TABLE `ig` (\n"
        "  `a` int(11) DEFAULT NULL,\n"
        "  KEY `k` (`a`) IGNORED\n"
        ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;\n"));
    ASSERT_FALSE(p->parser->MsgManager()->IsMsg()) << p->messages().toStdString();
    // The PERIOD line stands among the columns but is not one: sv2 has a, rs and re, and ap has d1
    // and d2.
    EXPECT_EQ(p->table("sv2")->FieldCount(), 3);
    EXPECT_EQ(p->table("ap")->FieldCount(), 2);
    EXPECT_EQ(p->table("sq")->FieldCount(), 3);
    // IGNORED follows the column list of the key and has to end up on the index itself.
    EXPECT_TRUE(p->index("ig", "k")->Ignored);
}

TEST(ParserMySQL, KeptTableOptions)
{
    auto p = parse(QStringLiteral(
        "CREATE TABLE `a` (`x` int(11) DEFAULT NULL) ENGINE=Aria DEFAULT CHARSET=utf8mb4 PAGE_CHECKSUM=1 TRANSACTIONAL=0;\n"
        "CREATE TABLE `b` (`x` int(11) DEFAULT NULL) ENGINE=InnoDB STATS_PERSISTENT=1 STATS_AUTO_RECALC=0 "
        "STATS_SAMPLE_PAGES=20 ROW_FORMAT=COMPRESSED KEY_BLOCK_SIZE=8;\n"
        "CREATE TABLE `c` (`x` int) STATS_PERSISTENT=DEFAULT;\n"));
    ASSERT_FALSE(p->parser->MsgManager()->IsMsg()) << p->messages().toStdString();
    // The options are kept as text, so a written 0 can be told from an option that is not there,
    // which is empty.
    const TMySQLTableOptions& a = p->table("a")->MySQLOptions();
    EXPECT_EQ(a.PageChecksum, QStringLiteral("1"));
    EXPECT_EQ(a.Transactional, QStringLiteral("0"));
    const TMySQLTableOptions& b = p->table("b")->MySQLOptions();
    EXPECT_EQ(b.StatsPersistent, QStringLiteral("1"));
    EXPECT_EQ(b.StatsAutoRecalc, QStringLiteral("0"));
    EXPECT_EQ(b.StatsSamplePages, QStringLiteral("20"));
    EXPECT_EQ(b.KeyBlockSize, QStringLiteral("8"));
    EXPECT_EQ(b.RowFormat, QStringLiteral("COMPRESSED"));
    // STATS_PERSISTENT=DEFAULT counts as not given, so it leaves the option empty just as if it
    // were missing.
    EXPECT_TRUE(p->table("c")->MySQLOptions().StatsPersistent.isEmpty());
    // Written back in a new table's definition.
    EXPECT_TRUE(p->table("b")->CreateDef().contains(QStringLiteral("\r\nSTATS_SAMPLE_PAGES=20\r\nKEY_BLOCK_SIZE=8")));

    // A value that is no bare word is refused.
    auto bad = parse(QStringLiteral("CREATE TABLE `d` (`x` int) TRANSACTIONAL=`1; DROP TABLE x`;\n"));
    ASSERT_TRUE(bad->parser->MsgManager()->IsErr());
    // The message names the option in lower case and shows the value without its backquotes.
    EXPECT_EQ(bad->parser->MsgManager()->Messages()[0]->Msg, QStringLiteral("Invalid transactional name: 1; DROP TABLE x"));
}

TEST(ParserMySQL, PartitioningAndSystemVersioning)
{
    // As MariaDB 10.11 prints them: the clause follows the options on lines of its own.
    const QString options = QStringLiteral(") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci");
    // The clause as the server prints it and the text that must be kept. Line breaks and runs of
    // blanks become one blank, so "RANGE  COLUMNS" turns into "RANGE COLUMNS". Inside a quoted
    // string nothing changes: 'it\'s;  b' keeps its two blanks, its escape and its semicolon.
    struct Case {
        const char* table;
        const char* printed;
        const char* kept;
    };
    // The clause is kept as text and its names are not looked up: table l is partitioned by a
    // column `c` that it does not have. Table n has no clause and must keep an empty text.
    const Case cases[] = {
        {"r", "\n PARTITION BY RANGE (year(`d`))\n(PARTITION `p0` VALUES LESS THAN (2000) ENGINE = InnoDB,\n"
              " PARTITION `p1` VALUES LESS THAN MAXVALUE ENGINE = InnoDB)",
         "PARTITION BY RANGE (year(`d`)) (PARTITION `p0` VALUES LESS THAN (2000) ENGINE = InnoDB, "
         "PARTITION `p1` VALUES LESS THAN MAXVALUE ENGINE = InnoDB)"},
        {"l", "\n PARTITION BY LIST (`c`)\n(PARTITION `a` VALUES IN (1,2) ENGINE = InnoDB,\n"
              " PARTITION `b` VALUES IN (3) COMMENT = 'it\\'s;  b' ENGINE = InnoDB)",
         "PARTITION BY LIST (`c`) (PARTITION `a` VALUES IN (1,2) ENGINE = InnoDB, "
         "PARTITION `b` VALUES IN (3) COMMENT = 'it\\'s;  b' ENGINE = InnoDB)"},
        {"h", "\n PARTITION BY HASH (`d`)\nPARTITIONS 4", "PARTITION BY HASH (`d`) PARTITIONS 4"},
        {"k", "\n PARTITION BY KEY (`d`)\nPARTITIONS 3", "PARTITION BY KEY (`d`) PARTITIONS 3"},
        {"s", "\n PARTITION BY RANGE (year(`d`))\nSUBPARTITION BY HASH (to_days(`d`))\nSUBPARTITIONS 2\n"
              "(PARTITION `p0` VALUES LESS THAN (1990) ENGINE = InnoDB,\n PARTITION `p1` VALUES LESS THAN MAXVALUE ENGINE = InnoDB)",
         "PARTITION BY RANGE (year(`d`)) SUBPARTITION BY HASH (to_days(`d`)) SUBPARTITIONS 2 "
         "(PARTITION `p0` VALUES LESS THAN (1990) ENGINE = InnoDB, PARTITION `p1` VALUES LESS THAN MAXVALUE ENGINE = InnoDB)"},
        {"rc", "\n PARTITION BY RANGE  COLUMNS(`d`)\n(PARTITION `p0` VALUES LESS THAN ('2000-01-01') ENGINE = InnoDB)",
         "PARTITION BY RANGE COLUMNS(`d`) (PARTITION `p0` VALUES LESS THAN ('2000-01-01') ENGINE = InnoDB)"},
        {"n", "", ""},
    };
    // All the tables go into one script, so a clause that ran past its own semicolon would swallow
    // the next table and be noticed.
    QString text;
    for (const Case& c : cases)
        text += QStringLiteral("CREATE TABLE `%1` (\n  `d` date NOT NULL\n").arg(QLatin1String(c.table)) + options
            + QString::fromUtf8(c.printed) + QStringLiteral(";\n");
    text += QStringLiteral(
        "CREATE TABLE `v` (\n  `id` int(11) DEFAULT NULL\n"
        ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci WITH SYSTEM VERSIONING\n"
        " PARTITION BY SYSTEM_TIME\n(PARTITION `ph` HISTORY ENGINE = InnoDB,\n PARTITION `pc` CURRENT ENGINE = InnoDB)\n;\n"
        "CREATE TABLE `v2` (\n"
        "  `id` int(11) DEFAULT NULL,\n"
        "  `s` timestamp(6) GENERATED ALWAYS AS ROW START,\n"
        "  `e` timestamp(6) GENERATED ALWAYS AS ROW END,\n"
        "  PERIOD FOR SYSTEM_TIME (`s`, `e`)\n"
        ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci WITH SYSTEM VERSIONING;\n");
    auto p = parse(text);
    ASSERT_FALSE(p->parser->MsgManager()->IsMsg()) << p->messages().toStdString();
    for (const Case& c : cases) {
        TTblData* t = p->table(QLatin1String(c.table));
        ASSERT_NE(t, nullptr) << c.table;
        EXPECT_EQ(t->MySQLOptions().Partitioning, QString::fromUtf8(c.kept)) << c.table;
        // A partitioned table is not a versioned one; the flag must come from WITH SYSTEM
        // VERSIONING alone.
        EXPECT_FALSE(t->MySQLOptions().SystemVersioning) << c.table;
        // Written back after the options of a new table.
        if (*c.kept) {
            // The check uses endsWith, so the clause has to be the last thing in the definition
            // and nothing may be added behind it.
            EXPECT_TRUE(t->CreateDef().endsWith(QStringLiteral("\r\nCOLLATE=utf8mb4_general_ci\r\n") + QString::fromUtf8(c.kept)))
                << t->CreateDef().toStdString();
        }
    }

    const TMySQLTableOptions& v = p->table("v")->MySQLOptions();
    EXPECT_TRUE(v.SystemVersioning);
    EXPECT_EQ(v.Partitioning, QStringLiteral("PARTITION BY SYSTEM_TIME (PARTITION `ph` HISTORY ENGINE = InnoDB, PARTITION `pc` CURRENT ENGINE = InnoDB)"));
    // Table v is versioned without naming row columns, so these stay empty. Table v2 names them in
    // PERIOD FOR SYSTEM_TIME, and they are kept as s and e.
    EXPECT_TRUE(v.RowStartColumn.isEmpty());
    // Versioning has to be written before the partitioning clause, in the order in which the
    // script gives them.
    EXPECT_TRUE(p->table("v")->CreateDef().endsWith(QStringLiteral("\r\nWITH SYSTEM VERSIONING\r\n") + v.Partitioning));

    TTblData* v2 = p->table("v2");
    EXPECT_TRUE(v2->MySQLOptions().SystemVersioning);
    EXPECT_TRUE(v2->MySQLOptions().Partitioning.isEmpty());
    EXPECT_EQ(v2->MySQLOptions().RowStartColumn, QStringLiteral("s"));
    EXPECT_EQ(v2->MySQLOptions().RowEndColumn, QStringLiteral("e"));
    // The two columns carry their role themselves, START or END, in addition to being named in the
    // table's options.
    EXPECT_EQ(p->field("v2", "s")->RowPeriod(), QStringLiteral("START"));
    EXPECT_EQ(p->field("v2", "e")->RowPeriod(), QStringLiteral("END"));
    // The definition is rebuilt from the model and not copied: int(11) DEFAULT NULL comes back as
    // INTEGER without a default. The period is written as the last entry inside the parentheses,
    // and the options follow on lines of their own.
    EXPECT_EQ(v2->CreateDef(),
        QStringLiteral("CREATE TABLE `v2`(`id` INTEGER,\r\n`s` TIMESTAMP(6) GENERATED ALWAYS AS ROW START,\r\n"
                       "`e` TIMESTAMP(6) GENERATED ALWAYS AS ROW END,\r\nPERIOD FOR SYSTEM_TIME (`s`, `e`))\r\n"
                       "ENGINE=InnoDB\r\nDEFAULT CHARSET=utf8mb4\r\nCOLLATE=utf8mb4_general_ci\r\nWITH SYSTEM VERSIONING"));

    // Comments inside the clause are not carried into the script; MySQL's versioned comment
    // around the whole clause gives the clause.
    auto other = parse(QStringLiteral(
        "CREATE TABLE `b` (`d` int) PARTITION BY HASH (`d` -- x; DROP TABLE y\n) /* z */ PARTITIONS 2;\n"
        "CREATE TABLE `c` (`d` int) ENGINE=InnoDB\n/*!50100 PARTITION BY KEY (`d`)\nPARTITIONS 3 */;\n"));
    ASSERT_FALSE(other->parser->MsgManager()->IsMsg()) << other->messages().toStdString();
    // The comment inside the parentheses contains a semicolon that must not end the statement. One
    // blank remains where the comment was, hence "(`d` )". A "--" comment kept in the joined line
    // would hide everything after it.
    EXPECT_EQ(other->table("b")->MySQLOptions().Partitioning, QStringLiteral("PARTITION BY HASH (`d` ) PARTITIONS 2"));
    EXPECT_EQ(other->table("c")->MySQLOptions().Partitioning, QStringLiteral("PARTITION BY KEY (`d`) PARTITIONS 3"));

    // An application-time period is kept by name and written back.
    auto ap = parse(QStringLiteral("CREATE TABLE `ap` (\n  `d1` date NOT NULL,\n  `d2` date NOT NULL,\n"
                                   "  PERIOD FOR `p` (`d1`, `d2`)\n) ENGINE=InnoDB;\n"));
    ASSERT_FALSE(ap->parser->MsgManager()->IsMsg()) << ap->messages().toStdString();
    const TMySQLTableOptions& apo = ap->table("ap")->MySQLOptions();
    // Comparing the three values as one list shows at a glance which of them is wrong or swapped
    // when the check fails.
    EXPECT_EQ(QStringList({apo.AppPeriodName, apo.AppPeriodStart, apo.AppPeriodEnd}), QStringList({"p", "d1", "d2"}));
    EXPECT_TRUE(ap->table("ap")->CreateDef().contains(QStringLiteral(",\r\nPERIOD FOR `p` (`d1`, `d2`))\r\n")));
    // A period for SYSTEM_TIME must not be filed as an application-time period, so the two kinds
    // are kept in separate fields.
    EXPECT_TRUE(v2->MySQLOptions().AppPeriodName.isEmpty());
}
