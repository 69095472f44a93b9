// Parser and grammar: the trees the rules build, the widths and keys they set, the inputs
// that must parse and those that must fail with their line.

#include "CoreTreeDump.h"

#include "formatter/parser/FormatRun.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

using coretest::dump;
using coretest::parse;
using coretest::tree;

namespace {

// One input with its expected tree in the notation of the dump helper: a node's name, then its
// children in brackets. An optional part that the text lacks is printed as "empty" and still takes
// its place, so child positions do not shift. Identifiers appear without their names, while
// numbers show their text, as in number['1'].
struct TreeCase {
    const char* text;
    const char* tree;
};

// The checks are EXPECT, not ASSERT, so a wrong tree does not stop the cases after it, and the
// source text is added to the message to tell which one failed. After a grammar change a single
// run therefore shows each tree that differs.
void expectTrees(const std::initializer_list<TreeCase>& cases)
{
    for (const TreeCase& c : cases)
        EXPECT_EQ(tree(QString::fromUtf8(c.text)), QString::fromUtf8(c.tree)) << c.text;
}

/// The node reached from the root by the child positions given.
const YDataHolder* nodeAt(const YPrinter& printer, std::initializer_list<int> path)
{
    // A null node is carried through the remaining steps, so a path that leads nowhere gives null
    // instead of a crash. Positions count from 0 and include the empty slots: {1, 4, 0, 0} on a
    // query goes to the statement, its WHERE clause, the OR list and then the last AND list in the
    // text.
    const YDataHolder* n = printer.root();
    for (int i : path)
        n = n ? n->child(i) : nullptr;
    return n;
}

// Turns a parse into one number that a table can hold: -1 when a tree came back, otherwise the
// line that the parser reported.
qint32 errorLine(const QString& text)
{
    // Starts at 0, which none of the tables expects, so a failure that left the line unset would
    // show up as a mismatch.
    qint32 line = 0;
    auto printer = parse(text, &line);
    return printer ? -1 : line;
}

} // namespace

TEST(FormatterCoreParser, ScriptsBlocksAndStatements)
{
    // Lists keep their items last first. In "USING IN a, IN OUT b" the IN OUT argument is printed
    // before the IN argument, and a script's list begins with the slot of its final semicolon,
    // which is empty when the text ends without one. Nodes with a fixed shape keep source order,
    // as numeric_loop_param does with 1 and 10. The ELSIF branches are no list either: each
    // elsif_seq holds the next one as its last child, and the chain ends in empty.
    expectTrees({
        {"BEGIN NULL; END;",
         "list[list[semicolon,begin_block[begin,list[semicolon,null_statement],empty],empty],"
         "list_declarations[]]"},
        {"SELECT a FROM t; SELECT b FROM u",
         "list[empty,select_expression[empty,list_columns[identifier,empty],empty,"
         "table_reference_list_from[list_comma[identifier]],empty,empty,empty,empty,empty,empty],"
         "semicolon,select_expression[empty,list_columns[identifier,empty],empty,"
         "table_reference_list_from[list_comma[identifier]],empty,empty,empty,empty,empty,empty]]"},
        {"CREATE PACKAGE p IS x NUMBER; END p;\n/",
         "list[list[go,semicolon],sequence[create,package_body[identifier,is,list_declarations["
         "variable_declaration[identifier,datatype_number,empty,empty,semicolon]],empty,"
         "identifier]]]"},
        {"BEGIN RETURN; END;",
         "list[list[semicolon,begin_block[begin,list[semicolon,return_statement[]],empty],empty],"
         "list_declarations[]]"},
        {"BEGIN FOR i IN 1..10 LOOP p; END LOOP; END;",
         "list[list[semicolon,begin_block[begin,list[semicolon,loop_statement_for[empty,"
         "numeric_loop_param[identifier,number['1'],number['10']],list[semicolon,identifier],empty]],"
         "empty],empty],list_declarations[]]"},
        {"BEGIN IF a THEN x := 1; ELSIF b THEN NULL; ELSIF c THEN NULL; END IF; END;",
         "list[list[semicolon,begin_block[begin,list[semicolon,if_statement[sequence[empty,"
         "list_or[list_and[sequence[identifier,empty]]]],list[semicolon,assignment_statement["
         "identifier,sequence[empty,list_or[list_and[sequence[number['1'],empty]]]]]],elsif_seq["
         "sequence[empty,list_or[list_and[sequence[identifier,empty]]]],list[semicolon,"
         "null_statement],elsif_seq[sequence[empty,list_or[list_and[sequence[identifier,empty]]]],"
         "list[semicolon,null_statement],empty]]]],empty],empty],list_declarations[]]"},
        {"BEGIN EXECUTE IMMEDIATE s INTO v USING IN a, IN OUT b; END;",
         "list[list[semicolon,begin_block[begin,list[semicolon,execute_statement[identifier,"
         "into[list_comma[identifier]],opt_using_clause[list_comma[bind_argument_in_out["
         "identifier],bind_argument_in[identifier]]],empty]],empty],empty],list_declarations[]]"},
        {"-- only a comment\n", "list[empty,list_declarations[]]"},
    });
}

TEST(FormatterCoreParser, QueriesAndDataManipulation)
{
    // Column and SET lists store two children for each item. The items run backwards but the two
    // halves of a pair do not: "a x, b" becomes b, empty, a, x. In the UNION ALL case ORDER BY
    // hangs on the first SELECT, after the set clause. The SELECT inside the set clause has eight
    // slots instead of ten and so has no place for an ORDER BY of its own.
    expectTrees({
        {"SELECT * FROM t",
         "list[empty,select_expression[empty,asterisk,empty,table_reference_list_from[list_comma["
         "identifier]],empty,empty,empty,empty,empty,empty]]"},
        {"SELECT a x, b FROM t",
         "list[empty,select_expression[empty,list_columns[identifier,empty,identifier,identifier],"
         "empty,table_reference_list_from[list_comma[identifier]],empty,empty,empty,empty,empty,"
         "empty]]"},
        {"SELECT a FROM t UNION ALL SELECT b FROM u ORDER BY 1",
         "list[empty,select_expression[empty,list_columns[identifier,empty],empty,"
         "table_reference_list_from[list_comma[identifier]],empty,empty,empty,set_clause_union_all["
         "select_expression[empty,list_columns[identifier,empty],empty,table_reference_list_from["
         "list_comma[identifier]],empty,empty,empty,empty]],order_clause[list_comma[sequence["
         "number['1'],empty]]],empty]]"},
        {"LOCK TABLE t IN SHARE ROW EXCLUSIVE MODE",
         "list[empty,lock_table_statement[list_comma[identifier],lock_mode_share_row_exclusive]]"},
        {"OPEN c (x IN NUMBER)",
         "list[empty,open_statement[identifier,parens[identifier,in,datatype_number],empty,empty]]"},
        {"UPDATE t SET a = 1, b = c WHERE d = 2",
         "list[empty,update_command_set[list_comma[identifier],list_set[identifier,identifier,"
         "identifier,number['1']],where_condition_whole[list_or[list_and[sequence[identifier,"
         "relation_op,number['2']]]]]]]"},
        {"DELETE FROM t RETURNING a INTO b",
         "list[empty,delete_command[table_reference_list_from[list_comma[identifier]],empty,"
         "returning[list_comma[identifier],into[list_comma[identifier]]]]]"},
        {"ROLLBACK WORK TO SAVEPOINT s",
         "list[empty,rollback_statement[opt_work,opt_to_savepoint[identifier]]]"},
    });
    // The keyword of RETURNING is kept in the node's text.
    auto p = parse(QStringLiteral("DELETE FROM t returning a INTO b"));
    // The tree is dereferenced on the next line, so a failed parse has to end the test here.
    ASSERT_TRUE(p);
    // Child 0 of the root is the empty slot of the missing semicolon and child 1 the DELETE; child
    // 2 of that is the RETURNING clause. The text stays in lower case, as the source has it, so
    // any change of letter case must come later than the parser.
    EXPECT_EQ(nodeAt(*p, {1, 2})->yyString, QStringLiteral("returning"));
}

TEST(FormatterCoreParser, ExpressionsConditionsAndNames)
{
    // The first case fixes the precedence: a = 1 OR b = 2 AND c = 3 gives an OR list of two AND
    // lists, one with the conditions on 3 and 2, the other with the condition on 1. A condition
    // without any AND or OR is still wrapped in both lists, so code that walks the tree can rely
    // on the two levels, as the BETWEEN case shows.
    expectTrees({
        {"SELECT a FROM t WHERE a = 1 OR b = 2 AND c = 3",
         "list[empty,select_expression[empty,list_columns[identifier,empty],empty,"
         "table_reference_list_from[list_comma[identifier]],where_condition_whole[list_or["
         "list_and[sequence[identifier,relation_op,number['3']],sequence[identifier,relation_op,"
         "number['2']]],list_and[sequence[identifier,relation_op,number['1']]]]],empty,empty,"
         "empty,empty,empty]]"},
        {"SELECT a FROM t WHERE x NOT BETWEEN 1 AND 2",
         "list[empty,select_expression[empty,list_columns[identifier,empty],empty,"
         "table_reference_list_from[list_comma[identifier]],where_condition_whole[list_or["
         "list_and[logical_factor_between[identifier,not,number['1'],number['2']]]]],empty,empty,"
         "empty,empty,empty]]"},
        {"SELECT a - b - c FROM t",
         "list[empty,select_expression[empty,list_columns[num_expression_minus[identifier,"
         "num_expression_minus[identifier,identifier]],empty],empty,table_reference_list_from["
         "list_comma[identifier]],empty,empty,empty,empty,empty,empty]]"},
    });

    // A single query gathers the names that need care: ABS with an argument list is a function,
    // UPPER without one is a plain column name, and DELETE after a dot is part of a name and not a
    // statement.
    auto p = parse(QStringLiteral("SELECT ABS(x), t.x.DELETE, UPPER FROM t WHERE a LIKE 'x!%' "
                                  "ESCAPE '!' AND b != c"));
    ASSERT_TRUE(p);
    const YDataHolder* columns = nodeAt(*p, {1, 1});
    ASSERT_TRUE(columns);
    // Three columns make six children, a pair of expression and alias for each, last column first:
    // UPPER is at 0, t.x.DELETE at 2 and ABS at 4. The odd positions hold the aliases, which are
    // empty here.
    const YDataHolder* abs = columns->child(4);
    EXPECT_EQ(dump(abs), QStringLiteral("function_call[number_function,list_comma[identifier]]"));
    EXPECT_EQ(abs->child(0)->yykey, -1);
    // The three letters of ABS; the parentheses and the argument are not counted in this node.
    EXPECT_EQ(abs->child(0)->length, 3);
    const YDataHolder* dotted = columns->child(2);
    EXPECT_EQ(dump(dotted), QStringLiteral("list_dot[identifier,identifier,identifier]"));
    // The sum is 10, the number of characters in t.x.DELETE with its two dots. A dotted name thus
    // reports the width of the whole name and not that of its last part.
    EXPECT_EQ(dotted->length, 1 + 1 + 8);
    EXPECT_EQ(columns->child(0)->length, 5); // UPPER as a name
    // The list is reversed here too, so child 0 is b != c, the second condition in the text, and
    // child 1 is the LIKE condition.
    const YDataHolder* where = nodeAt(*p, {1, 4, 0, 0});
    EXPECT_EQ(dump(where), QStringLiteral("list_and[sequence[identifier,relation_op,identifier],"
                                          "logical_factor_like[identifier,empty,literal,"
                                          "opt_escape]]"));
    // The escape character keeps its quotes, and the operator below keeps the spelling of the
    // source. Several spellings of "not equal" parse, such as <> and ^=, so the text in the node
    // is what tells them apart.
    EXPECT_EQ(where->child(1)->child(3)->yyString, QStringLiteral("'!'"));
    EXPECT_EQ(where->child(0)->child(1)->yyString, QStringLiteral("!="));
}

TEST(FormatterCoreParser, DeclarationsProgramUnitsAndDdl)
{
    auto p = parse(QStringLiteral("DECLARE x CONSTANT NUMBER := 5; BEGIN NULL; END;"));
    ASSERT_TRUE(p);
    // Child 2 of the first list is the DECLARE section. It is the slot that the dumps of scripts
    // starting directly with BEGIN show as empty.
    const YDataHolder* decl = nodeAt(*p, {0, 2, 0, 0});
    EXPECT_EQ(dump(decl), QStringLiteral("variable_declaration_constant[identifier,datatype_number,"
                                         "empty,opt_variable_declaration_assignment[sequence["
                                         "empty,list_or[list_and[sequence[number['5'],empty]]]]],"
                                         "semicolon]"));
    // The length is that of the name alone, here the one letter x. The words between name and type
    // are counted apart in skip: CONSTANT has 8 letters and the blank after it makes 9.
    EXPECT_EQ(decl->length, 1);
    EXPECT_EQ(decl->skip, 9);

    p = parse(QStringLiteral("PROCEDURE q (p IN OUT NOCOPY VARCHAR2, r INOUT NUMBER) IS "
                             "total NUMBER; CURSOR c IS SELECT a FROM t; BEGIN NULL; END;"));
    ASSERT_TRUE(p);
    const YDataHolder* body = nodeAt(*p, {1, 0});
    ASSERT_TRUE(body);
    EXPECT_EQ(body->name, QStringLiteral("procedure_body"));
    // Child 0 is the last argument, r. Its one-word INOUT gives the same kind of node as IN OUT
    // would, and NOCOPY has a node kind of its own.
    const YDataHolder* args = body->child(1);
    EXPECT_EQ(dump(args), QStringLiteral("argument_list[list_comma[argument_in_out[identifier,"
                                         "datatype_number,empty],argument_in_out_nocopy["
                                         "identifier,datatype_varchar2,empty]]]"));
    // The list carries the width of its widest mode: "IN OUT NOCOPY " with its closing blank has 2
    // + 1 + 3 + 1 + 6 + 1 = 14 characters. The shorter INOUT of the second argument does not lower
    // it.
    EXPECT_EQ(args->skip, 14);
    // Since both spellings share a node kind, the node has to remember that the source wrote one
    // word; otherwise the printed text could not match the source.
    EXPECT_EQ(args->child(0)->child(0)->yyString, QStringLiteral("INOUT"));
    EXPECT_EQ(body->child(4)->length, 5); // total; the cursor adds nothing

    // In CREATE TABLE the constraint comes before the column because the list is reversed, while
    // the precision and scale of NUMBER(10, 2) stay in order. A column is built as a
    // variable_declaration whose semicolon slot is empty. The options of CREATE SEQUENCE fill
    // fixed slots after the name.
    expectTrees({
        {"CREATE TABLE t (a NUMBER(10, 2), CONSTRAINT pk PRIMARY KEY (a))",
         "list[empty,create_table[create,identifier,list_comma[constraint_pk[identifier,parens["
         "list_comma[identifier]]],variable_declaration[identifier,datatype_number['10','2'],"
         "empty,empty,empty]]]]"},
        {"CREATE OR REPLACE TRIGGER tr BEFORE INSERT OR UPDATE OF a ON t FOR EACH ROW "
         "BEGIN NULL; END;",
         "list[semicolon,create_trigger[create_or_replace,identifier,before,"
         "trigger_condition_on_name[list_or[dml_update[list_comma[identifier]],dml_insert],"
         "identifier],for_each_row,list_declarations[],begin_block[begin,list[semicolon,"
         "null_statement],empty],empty]]"},
        {"CREATE PROCEDURE p IS BEGIN NULL; END;",
         "list[empty,list_declarations[procedure_body_with_start[create,"
         "identifier,empty,empty,is,list_declarations[],opt_body[begin,list[semicolon,"
         "null_statement],empty],empty,semicolon,empty]]]"},
        {"CREATE SEQUENCE s START WITH 1 MINVALUE 1 MAXVALUE 9 INCREMENT BY 1 CACHE 5",
         "list[empty,create_sequence[create,identifier,'1','1','9','1','5']]"},
    });
}

TEST(FormatterCoreParser, FailuresReportTheirLine)
{
    // The line is the one where parsing stops. The first three cases differ only in their line
    // breaks: \n, \r\n and a lone \r each count as one break, so all three report 3. Breaks inside
    // comments and inside string literals count as well. A slash on its own line is refused after
    // x = 1, where the expression could go on with a division, but accepted below after FROM t.
    const struct {
        const char* text;
        qint32 line;
    } cases[] = {
        {"SELECT *\nFROM t\nFETCH FIRST 1 ROWS NOW", 3},
        {"SELECT *\r\nFROM t\r\nFETCH FIRST 1 ROWS NOW", 3},
        {"SELECT *\rFROM t\rFETCH FIRST 1 ROWS NOW", 3},
        {"SELECT a FROM t LEFT OUTSIDE JOIN u ON t.id = u.id", 1},
        {"banana", 1},
        {"-- 1\n-- 2\n-- 3\n-- 4\n-- 5\nSELECT FROM x", 6},
        {"SELECT a FROM t WHERE x = 1\n/", 2},
        {"SELECT a FROM t WHERE c = 'a\nb' AND x IS y", 2},
        {"UPDATE t SET a = a * * 1 WHERE id = 2", 1},
        {"CREATE SEQUENCE s MINVALUE START WITH 1", 1},
        {"BEGIN x := 1; END; SELECT a FROM t", 1},
        {"x := 1;", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorLine(QString::fromUtf8(c.text)), c.line) << c.text;
    // The counterpart of the failures: backquoted names and names starting with @ are part of the
    // grammar, and a closing slash may follow a query without a semicolon.
    for (const char* ok : {"SELECT a FROM t\n/", "SELECT a FROM `t`", "SELECT @v FROM t"})
        EXPECT_EQ(errorLine(QString::fromUtf8(ok)), -1) << ok;
}

TEST(FormatterCoreParser, LongScriptsParseAndDeepNestingFailsCleanly)
{
    QString script;
    // Length alone must not be an error. These 20000 statements follow one another without
    // nesting, in contrast to the parentheses further down, so they must not run into the limit of
    // the parser's stack.
    for (int i = 0; i < 20000; ++i)
        script += QStringLiteral("SELECT a, b FROM t WHERE c IN (1, 2, 3);\n");
    EXPECT_EQ(errorLine(script), -1);

    QString list = QStringLiteral("SELECT a FROM t WHERE b IN (0");
    // The same for a single long list: 0 to 4999 give 5000 items at one level.
    for (int i = 1; i < 5000; ++i)
        list += QStringLiteral(", %1").arg(i);
    EXPECT_EQ(errorLine(list + QStringLiteral(")")), -1);

    // Nesting deeper than the tree may grow is a stack overflow on the line reached.
    const QString deep = QStringLiteral("SELECT ") + QString(20000, u'(') + QStringLiteral("\n1")
        + QString(20000, u')') + QStringLiteral(" FROM t");
    // Uses the parser directly because errorLine() drops the message, and the message is what
    // tells an overflow from an ordinary syntax error.
    TPLSQLParser parser(deep);
    parser.Execute();
    EXPECT_EQ(parser.yyerrorline, 2);
    EXPECT_EQ(parser.errorMessage(), QStringLiteral("yyparse stack overflow"));
    // After a failure there is no partly built tree to be had; callers must test for null before
    // they print.
    EXPECT_EQ(parser.yyprinter(), nullptr);
}

TEST(FormatterCoreParser, AnyTextComesBackFormattedOrUnchanged)
{
    const QString sample = QStringLiteral(
        "PROCEDURE p (a IN NUMBER) IS x NUMBER := 1; -- note\n"
        "BEGIN IF a > 1 THEN x := a * 2; END IF; SELECT c INTO x FROM t WHERE id = a;\n"
        "END p;\nBEGIN p(1); END;\n");
    // The contract for arbitrary input: either the run succeeds, or the text comes back identical
    // together with a line of at least 1. A successful run is not examined further here, so this
    // test does not notice a poor layout, only a broken promise on failure.
    auto check = [](const QString& text) {
        const YFormatResult r = YFormatRun::format(text);
        if (r.ok())
            return;
        EXPECT_EQ(r.text, text);
        EXPECT_GE(r.errorLine, 1);
    };
    // The upper bound is inclusive, so the prefixes run from the empty text to the complete
    // sample. In between the text is cut inside words, inside the line comment and between the two
    // characters of ":=".
    for (qsizetype n = 0; n <= sample.size(); ++n)
        check(sample.left(n));
    // The fixed seed yields the same texts on each run, so a failure can be repeated. All draws
    // come from this one generator in sequence: an extra draw, or a different alphabet or length
    // limit, changes the texts that follow.
    QRandomGenerator random(7);
    // Characters are drawn one at a time, so BEGIN and SELECT only add their letters and do not
    // appear as words by design. The quotes, the comment characters and the line breaks are there
    // to open constructs that may never be closed.
    const QString alphabet = QStringLiteral("abc ();,.'\"-/*+=<>!|:%@\n\r\tBEGINSELECT1é€");
    for (int i = 0; i < 300; ++i) {
        QString text;
        // The limit is exclusive, so lengths run from 0 to 79 and the empty text can occur here as
        // well.
        const int len = int(random.bounded(80));
        for (int k = 0; k < len; ++k)
            text += alphabet.at(random.bounded(int(alphabet.size())));
        check(text);
        QString bytes;
        for (int k = 0; k < len; ++k)
            bytes += QChar(char16_t(random.bounded(1, 0xD7FF)));
        check(bytes);
    }
}

namespace {

// The area does not affect the check; it is only printed with a failure to show which part of the
// grammar to look at.
struct AreaCase {
    const char* area;
    const char* text;
};

} // namespace

// Inputs that must parse; each must also come through the default routines and the
// safety check, so every node kind they build prints all its tokens in order.
TEST(FormatterCoreParser, EveryGrammarAreaParsesAndFormats)
{
    // Only the form of a text matters, not its meaning: an EXIT outside a loop and names that are
    // declared nowhere are accepted. Some entries pin down how lenient the grammar is, such as "ae
    // TIMESTAMP BEGIN", where the last declaration has no semicolon, or ":= DEFAULT 'x'" for an
    // argument.
    const AreaCase cases[] = {
        {"script", "BEGIN NULL; END;"},
        {"script", "DECLARE x NUMBER; BEGIN x := 1; END;\n/"},
        {"script", "BEGIN LOOP EXIT WHEN x > 1; END LOOP; EXIT; END;"},
        {"script", "BEGIN outer LOOP EXIT outer; END LOOP outer; GOTO outer; END;"},
        {"script", "BEGIN FOR r IN c (1) LOOP NULL; END LOOP; END;"},
        {"script", "BEGIN FOR i IN REVERSE a..b LOOP NULL; END LOOP; END;"},
        {"script", "BEGIN FOR i IN REVERSE 1..n + 1 LOOP NULL; END LOOP; END;"},
        {"script", "BEGIN WHILE NOT done LOOP NULL; END LOOP; END;"},
        {"script", "BEGIN RAISE e; RAISE; RAISE pk.e; RETURN x + 1; RETURN; END;"},
        {"script", "BEGIN :g.x := 2; a.b := c; END;"},
        {"script", "BEGIN EXECUTE IMMEDIATE 'DELETE FROM t' USING OUT a, INOUT b RETURNING INTO c; END;"},
        {"script", "BEGIN COMMIT; p; q(1); BEGIN NULL; END; END;"},
        {"script", "BEGIN NULL; EXCEPTION WHEN OTHERS THEN NULL; WHEN a OR b.c THEN RAISE; END;"},
        {"script", "BEGIN IF a THEN NULL; ELSE NULL; END IF; END;"},
        {"script", "CREATE OR REPLACE PACKAGE BODY pk AS PROCEDURE p IS BEGIN NULL; END; END pk;\n/\n"
                   "CREATE PACKAGE pk2 IS x NUMBER; END;"},
        {"script", "SELECT 1 FROM t;\n/\nCOMMIT"},
        {"query", "SELECT DISTINCT a, (SELECT b FROM u) c FROM t AS x, (SELECT 1 FROM d) y"},
        {"query", "SELECT ALL a AS b FROM s.t@l, s.u, v@l z WHERE a = 1"},
        {"query", "SELECT a INTO x, y FROM t WHERE a = 1 START WITH b = 1 CONNECT BY c = d "
                  "GROUP BY a HAVING COUNT(*) > 1 INTERSECT SELECT b FROM u "
                  "ORDER BY 1 ASC, 2 DESC FOR UPDATE OF a, b NOWAIT"},
        {"query", "SELECT a FROM t CONNECT BY a = b GROUP BY a, b FOR UPDATE NOWAIT"},
        {"query", "SELECT a FROM t MINUS SELECT a FROM u FOR UPDATE"},
        {"query", "SELECT a FROM t UNION SELECT b FROM u; SELECT c FROM v FOR UPDATE OF c"},
        {"query", "INSERT INTO t SELECT * FROM u"},
        {"query", "INSERT INTO t (a, b) VALUES (1, 'x') RETURNING a INTO b"},
        {"query", "INSERT INTO t x VALUES (1) RETURN a, b INTO c"},
        {"query", "UPDATE t x SET (a, b) = (SELECT 1, 2 FROM u) WHERE 1 = 1"},
        {"query", "UPDATE t SET a = (SELECT 1 FROM u), b = 2"},
        {"query", "DELETE FROM t"},
        {"query", "LOCK TABLE t, u IN ROW SHARE MODE NOWAIT; LOCK TABLE t IN EXCLUSIVE MODE"},
        {"query", "LOCK TABLE t IN ROW EXCLUSIVE MODE; LOCK TABLE t IN SHARE UPDATE MODE; "
                  "LOCK TABLE t IN SHARE MODE"},
        {"query", "SAVEPOINT s; ROLLBACK; ROLLBACK WORK; ROLLBACK TO s; SET TRANSACTION READ ONLY"},
        {"query", "OPEN c FOR q USING a; OPEN c (x IN t.c); OPEN c (1, 2); FETCH c INTO a, b; CLOSE c"},
        {"expression", "SELECT -a + b * c / d || 'x', +e - f, f(ALL a), g(DISTINCT b), t.c(+), "
                       "COUNT(*), NVL(a, 0), SYSDATE, USER, t.*, s.t.*, NULL, TRUE, FALSE FROM t"},
        {"expression", "SELECT ABS(a), UPPER(b), TO_CHAR(c), DECODE(d, 1, 2), AVG(e) FROM t"},
        {"expression", "SELECT a FROM t WHERE a IN (1, 2) AND b NOT IN (SELECT c FROM u) "
                       "AND c NOT LIKE 'x%' ESCAPE '!' AND d LIKE e"},
        {"expression", "SELECT a FROM t WHERE a IS NOT NULL AND NOT (b = 1 OR c <> 2) AND "
                       "EXISTS (SELECT 1 FROM u) AND d > ANY (SELECT e FROM v) AND "
                       "f <= ALL (SELECT g FROM w) AND h BETWEEN 1 AND 2 AND (SELECT 1 FROM x) "
                       "AND i >= j AND k < l AND m != n AND o ^= p"},
        {"expression", "BEGIN IF NOT c%NOTFOUND OR c%FOUND AND c%ISOPEN THEN NULL; END IF; "
                       "x := a ** 2 + c%ROWCOUNT - (SELECT a FROM t)%ROWCOUNT; y := b NOT LIKE 'z'; "
                       "z := q NOT IN (1, 2); w := v IS NULL; u := s BETWEEN 1 AND 2; "
                       "t := - a || b; END;"},
        {"expression", "BEGIN x := t.y.DELETE; p.EXECUTE; a.b.EXECUTE; q.DELETE; END;"},
        {"declaration",
         "DECLARE x CONSTANT NUMBER(5, 2) NOT NULL := 1; y t.c%TYPE DEFAULT 0; r t%ROWTYPE; "
         "rw t%ROW; SUBTYPE s IS INTEGER; e EXCEPTION; PRAGMA EXCEPTION_INIT (e, -20001); "
         "TYPE rt IS RECORD (a, b); TYPE tt IS TABLE OF NUMBER INDEX BY BINARY_INTEGER; "
         "TYPE t2 IS TABLE OF pk.t INDEX BY BINARY_INTEGER; tv tt; "
         "TYPE rc IS REF CURSOR RETURN t%ROWTYPE; TYPE rc2 IS REF CURSOR; "
         "CURSOR c (p IN NUMBER) IS SELECT a FROM t; BEGIN NULL; END;"},
        {"declaration",
         "DECLARE a BINARY_INTEGER; b NATURAL; c POSITIVE; d CHAR(1); e LONG RAW; f LONG; "
         "g RAW; h BOOLEAN; i DATE; j SMALLINT; k REAL; l NUMERIC; m INT; n INTEGER; "
         "o DOUBLE PRECISION; p DECIMAL; q DEC; r VARCHAR2(9); s VARCHAR(9); t CHARACTER(2); "
         "u MLSLABEL; v PLS_INTEGER; w BLOB; x TIMESTAMP(6); y NCHAR(2); z NVARCHAR2(3); "
         "aa XMLTYPE; ab NUMBER; ac CHAR; ad VARCHAR2; ae TIMESTAMP BEGIN NULL; END;"},
        {"declaration",
         "FUNCTION f (a NUMBER DEFAULT 1, b OUT NOCOPY t.c%TYPE, c IN VARCHAR2 := DEFAULT 'x', "
         "d IN OUT NOCOPY NUMBER, e INOUT NOCOPY pk.t, g OUT pk.t, h IN OUT pk.t, i pk.t) "
         "RETURN NUMBER AS BEGIN RETURN 1; END f;\n/"},
        {"declaration",
         "CREATE OR REPLACE FUNCTION f RETURN pk.t IS x NUMBER; BEGIN NULL; END;\n"
         "PROCEDURE p (a IN pk.t); FUNCTION g (b NUMBER) RETURN NUMBER;"},
        {"declaration",
         "CREATE PACKAGE pk IS PROCEDURE p (a IN NUMBER); FUNCTION f RETURN NUMBER; "
         "CURSOR c (p NUMBER, q t.c%TYPE) RETURN t%ROWTYPE; x NUMBER; END pk;"},
        {"ddl", "CREATE TABLE t (a NUMBER, b DATE, CONSTRAINT fk FOREIGN KEY (b) REFERENCES u (c), "
                "CONSTRAINT u1 UNIQUE (a), CONSTRAINT ck CHECK (a > 0), "
                "CONSTRAINT fk2 FOREIGN KEY (b) REFERENCES u)"},
        {"ddl", "CREATE BITMAP INDEX i ON t (a ASC, b); CREATE INDEX j ON s.t (c DESC)"},
        {"ddl", "ALTER TABLE t ADD CONSTRAINT pk PRIMARY KEY (a)"},
        {"ddl", "COMMENT ON COLUMN t.a IS 'x'; COMMENT ON TABLE t AS 'y'"},
        {"ddl", "CREATE VIEW v (a, b) AS SELECT a, b FROM t; CREATE OR REPLACE VIEW w IS SELECT 1 FROM t"},
        {"ddl", "CREATE SEQUENCE s START WITH 1 MINVALUE 1 MAXVALUE 99 INCREMENT BY 1 CACHE 20"},
        {"ddl", "CREATE TRIGGER tr AFTER LOGON OR STARTUP OR SHUTDOWN OR LOGOFF OR SERVERERROR "
                "ON DATABASE BEGIN NULL; END;"},
        {"ddl", "CREATE TRIGGER tr BEFORE ALTER OR ANALYZE OR ASSOCIATE STATISTICS OR AUDIT OR "
                "COMMENT OR CREATE OR DISASSOCIATE OR STATISTICS OR DROP OR GRANT OR NOAUDIT OR "
                "RENAME OR REVOKE OR TRUNCATE OR DDL ON s BEGIN NULL; END;"},
        {"ddl", "CREATE TRIGGER tr INSTEAD OF DELETE ON v FOR EACH ROW DECLARE x NUMBER; "
                "BEGIN NULL; END tr;"},
        {"ddl", "CREATE OR REPLACE TRIGGER tr BEFORE INSERT OR UPDATE OF a, b ON t "
                "BEGIN NULL; END; CREATE UNIQUE INDEX i ON t (a)"},
        {"query", "SELECT a FROM s.t @ l, v @ l z UNION ALL SELECT b FROM u; "
                  "LOCK TABLE t IN SHARE ROW EXCLUSIVE MODE; ROLLBACK TO SAVEPOINT s"},
        {"script", "CREATE PROCEDURE p IS BEGIN IF a THEN NULL; ELSIF b THEN NULL; END IF; "
                   "FOR i IN 1..10 LOOP NULL; END LOOP; EXECUTE IMMEDIATE s USING IN a; END p;"},
    };
    for (const AreaCase& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        // Parsing is checked apart from formatting so that a failure shows its stage. If only the
        // second check fails, the grammar took the text but the printing or the comparison with
        // the source refused it, and r.error gives the reason.
        EXPECT_EQ(errorLine(text), -1) << c.area << ": " << c.text;
        const YFormatResult r = YFormatRun::format(text);
        EXPECT_TRUE(r.ok()) << c.area << ": " << c.text << "\n  " << qPrintable(r.error);
    }
}

TEST(FormatterCoreParser, EveryGrammarAreaRejectsWithTheLine)
{
    // Several cases mark the edge of a rule that the accepted inputs use. NOT may open the
    // condition of an IF but is refused after AND, and a missing semicolon is noticed only at the
    // next token, so BEGIN, NULL, END on three lines reports 3. If the grammar is extended to take
    // one of these texts, its entry has to leave this table.
    const struct {
        const char* area;
        const char* text;
        qint32 line;
    } cases[] = {
        {"script", "x := 1;", 1},
        {"script", "BEGIN NULL; END;\nSELECT 1 FROM t", 2},
        {"script", "BEGIN\nNULL\nEND;", 3},
        {"script", "BEGIN NULL; EXCEPTION\nWHEN THEN NULL; END;", 2},
        {"query", "SELECT a\nFROM t\nFETCH FIRST 1 ROWS NOW", 3},
        {"query", "SELECT a FROM t GROUP BY a\nWITH CUBE", 2},
        {"query", "INSERT INTO t\nVALUE 1", 2},
        {"query", "SELECT a FROM t UNION\nORDER BY a", 2},
        {"query", "DELETE t WHERE a = 1", 1},
        {"expression", "SELECT CASE WHEN THEN b END FROM t", 1},
        {"expression", "SELECT a FROM t WHERE a SOUNDS b", 1},
        {"expression", "SELECT a\nFROM t WHERE\nb MEMBER ('[1]')", 3},
        {"expression", "SELECT COUNT(DISTINCT) FROM t", 1},
        {"expression", "BEGIN IF a LIKE b THEN NULL; END IF; END;", 1},
        {"declaration", "DECLARE x INT(11); BEGIN NULL; END;", 1},
        {"declaration", "PROCEDURE p (a NUMBER) IS\nBEGIN NULL END;", 2},
        {"declaration", "BEGIN IF a AND NOT b THEN NULL; END IF; END;", 1},
        {"ddl", "CREATE TABLE t (\n a INT\n) PARTITION HASH (a)", 3},
        {"ddl", "CREATE TEMPORARY VIEW v AS SELECT a FROM t", 1},
        {"ddl", "CREATE GLOBAL TEMPORARY TABLE t (a NUMBER)", 1},
        {"ddl", "CREATE TRIGGER tr BEFORE ON t BEGIN NULL; END;", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorLine(QString::fromUtf8(c.text)), c.line) << c.area << ": " << c.text;
}
