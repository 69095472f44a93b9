// Layout of queries and of data change, transaction and cursor statements.

#include "LayoutSupport.h"

using namespace layouttest;

namespace {

// Written as a named function so it can serve as the options of a golden case. format() calls it
// after allOff(), so these three flags are the only layout flags turned on.
void stackedCdm(TPLSQLFormatter& f)
{
    f.setSelectStacked(true);
    // The case that uses this has a single ORDER BY item, so its expected text shows no break
    // after BY.
    f.setOrderStacked(true);
    // Puts the comma one column before the item. After "SELECT " the first item stands in column
    // 7, so the next line has six blanks, the comma in column 6 and b in column 7, right under a.
    f.setCommaCDMLeading(true);
}

// In the expected text "|" is a line break, so "||" is an empty line and a final "|" means the
// output ends with a break. Empty options leave the settings of allOff(). Without left alignment
// the first word of a clause ends where SELECT ends: FROM gets two blanks, WHERE and ORDER one,
// while INTERSECT is longer than six letters and starts in column 0.
const Golden kQueries[] = {
    {"stacked select list, hanging leading commas, clauses right-aligned", stackedCdm,
     "select a, b from t where x = 1 order by a",
     "SELECT a|      ,b|  FROM t| WHERE x = 1| ORDER BY a"},
    {"prefix", {}, "select distinct a from t", "SELECT DISTINCT a|  FROM t"},
    {"clauses at the left edge; BY opens its own line", [](TPLSQLFormatter& f) { f.setSelectAlignLeft(true); },
     "select a from t group by a having count(*) > 1 order by a desc",
     "SELECT a|FROM t|GROUP|       BY a|HAVING COUNT(*) > 1|ORDER|       BY a DESC"},
    {"an ORDER BY or GROUP BY item without a direction: no blank after it", &shipped,
     "select a, b from t order by a, b desc, c; select count(*) from t group by a, b;",
     "SELECT a, b|FROM t|ORDER|       BY a, b DESC, c;|SELECT COUNT(*)|FROM t|GROUP|       BY a, b;|"},
    {"set operator ends on an empty line", {}, "SELECT a FROM t UNION SELECT b FROM u",
     "SELECT a|  FROM t| UNION|SELECT b|  FROM u|"},
    {"ORDER BY of a union hangs under the last query", {},
     "SELECT a FROM t UNION ALL SELECT b FROM u ORDER BY 1",
     "SELECT a|  FROM t| UNION ALL|SELECT b|  FROM u|| ORDER BY 1"},
    {"INTERSECT and MINUS hang from column 0", {},
     "SELECT a FROM t INTERSECT SELECT b FROM u MINUS SELECT c FROM v",
     "SELECT a|  FROM t|INTERSECT|SELECT b|  FROM u| MINUS|SELECT c|  FROM v|"},
    {"an inline list of names never breaks; numbers do", [](TPLSQLFormatter& f) { f.setRightMargin(16); },
     "select abcdefghij, klmnopqrst, uvwxyz, 1111111111, 2222222222 from t",
     "SELECT abcdefghij,|       klmnopqrst,|       uvwxyz,|       1111111111,|       2222222222|  FROM t"},
    {"CONNECT BY stays on the line before it", {},
     "select a from t where a = 1 start with b = 2 connect by a = b",
     "SELECT a|  FROM t| WHERE a = 1 START WITH b = 2 CONNECT BY a = b"},
    {"aliases", {}, "select a as x, b y from t z, s.u w", "SELECT a AS x, b y|  FROM t z, s.u w"},
    {"INTO and FOR UPDATE", {}, "select a, b into x, y from t for update of a, b nowait",
     "SELECT a, b|  INTO x, y|  FROM t|   FOR UPDATE OF a, b NOWAIT"},
    {"INTO follows its own stacking", [](TPLSQLFormatter& f) { f.setIntoStacked(true); f.setCommaTrailing(true); },
     "select a, b into x, y from t for update",
     "SELECT a, b|  INTO x,|       y|  FROM t|   FOR UPDATE"},
    {"a parenthesis spanning lines closes under itself", {},
     "select a from (select b from u) v where a in (select c from w)",
     "SELECT a|  FROM (SELECT b|          FROM u|       ) v| WHERE a IN (SELECT c|               FROM w|            )"},
};

// Columns follow from the text before them. In the UPDATE from a subquery the parenthesis opens in
// column 16 and SELECT fills columns 17 to 22, so FROM gets 19 blanks to end in column 22 too, and
// the closing parenthesis stands alone in column 16.
const Golden kDataChanges[] = {
    {"INSERT alone on its line, INTO and VALUES hung", {}, "insert into t (a, b) values (1, 2)",
     "INSERT|  INTO t(a, b)|VALUES (1, 2)"},
    {"stacked INSERT lists with hanging commas", [](TPLSQLFormatter& f) {
         // Stacking also gives the closing parenthesis its own line: "  INTO t(" opens in column
         // 8, so ")" comes back after eight blanks.
         f.setInsertStacked(true);
         // The comma takes the blank between "(" and the first item: in the INTO list a is in
         // column 10, the comma in column 9 and b in column 10 again.
         f.setCommaCDMLeading(true);
     },
     "insert into t (a, b) values (1, 2)",
     "INSERT|  INTO t( a|         ,b|        )|VALUES ( 1|        ,2|       )"},
    {"INSERT ... SELECT", {}, "insert into t select a from u", "INSERT|  INTO t|SELECT a|  FROM u"},
    {"INSERT with RETURNING keeps its word", {}, "insert into t values (1) returning a into x",
     "INSERT|  INTO t|VALUES (1)|RETURNING a|  INTO x"},
    {"UPDATE", {}, "update t set a = 1, b = c + 2 where d = 3",
     "UPDATE t|   SET a = 1, b = c + 2| WHERE d = 3"},
    {"stacked UPDATE at the left edge", [](TPLSQLFormatter& f) {
         f.setUpdateStacked(true);
         // Moves SET and WHERE to column 0, but the second assignment still hangs in column 7.
         f.setUpdateAlignLeft(true);
         f.setCommaTrailing(true);
     },
     "update t set a = 1, b = 2 where d = 3", "UPDATE t|SET a = 1,|       b = 2|WHERE d = 3"},
    {"UPDATE from a subquery: one blank before the parenthesis", {},
     "update t set (a, b) = (select c, d from u) where e = 1",
     "UPDATE t|   SET (a, b) = (SELECT c, d|                   FROM u|                )| WHERE e = 1"},
    {"the same with blanks before parentheses", [](TPLSQLFormatter& f) { f.setSpaceBeforeParens(true); },
     "update t set (a, b) = (select c, d from u)",
     "UPDATE t|   SET (a, b) = (SELECT c, d|                   FROM u|                )"},
    {"DELETE, with and without WHERE", {}, "delete from t where a = 1; delete from u;",
     "DELETE|  FROM t| WHERE a = 1;|DELETE|  FROM u;|"},
    {"transactions", {},
     "ROLLBACK; ROLLBACK WORK; ROLLBACK TO x; rollback work to savepoint x; commit; savepoint s; "
     "set transaction read only;",
     "ROLLBACK;|ROLLBACK WORK;|ROLLBACK TO x;|ROLLBACK WORK TO SAVEPOINT x;|COMMIT;|SAVEPOINT s;|"
     "SET TRANSACTION READ ONLY;|"},
    {"EXECUTE IMMEDIATE and the cursor statements", {},
     "BEGIN EXECUTE IMMEDIATE 'x' INTO a USING IN b, OUT c; OPEN c1; OPEN c2 FOR q USING x; "
     "FETCH c1 INTO a, b; CLOSE c1; END;",
     "|BEGIN|   EXECUTE IMMEDIATE 'x'|      INTO a|     USING IN b, OUT c;|   OPEN c1;|   OPEN c2|    FOR q"
     "|  USING x;|   FETCH c1|    INTO a, b;|   CLOSE c1;|END;|"},
    // Outside a statement that sets it, a list is stacked.
    {"LOCK TABLE", {},
     "lock table t, u in share row exclusive mode nowait; lock table t in row share mode;",
     "LOCK TABLE t|,u IN SHARE ROW EXCLUSIVE MODE NOWAIT;|LOCK TABLE t IN ROW SHARE MODE;|"},
};

} // namespace

TEST(LayoutQuery, Golden)
{
    // checkGolden() uses non-fatal checks, so one failing row does not hide the rows after it.
    // Each call builds new formatters, so no option carries over to the next row.
    for (const Golden& g : kQueries)
        checkGolden(g);
}

TEST(LayoutDataChange, Golden)
{
    // A failure is traced by the row's name alone, so names should stay distinct within the table.
    for (const Golden& g : kDataChanges)
        checkGolden(g);
}
