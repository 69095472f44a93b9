// Layout of blocks and control statements, declarations and parameter lists, and program
// units.

#include "LayoutSupport.h"

using namespace layouttest;

namespace {

// A row holds a title, a function that sets options or {} for none, the source, and the expected
// layout with | for each line break, so a leading | is an empty first line. Blanks count exactly,
// including the one before the semicolon in `EXIT ;` and the two after WHILE. The first two rows
// format one source with and without the THEN option, so their difference is that option's effect.
// In the assignment row the longest name, `abc`, sets the column, and `a` gets two more blanks
// before `:=`.
const Golden kBlocks[] = {
    {"THEN on its own line", [](TPLSQLFormatter& f) { f.setNewLineForThen(true); },
     "BEGIN IF a = 1 THEN x := 1; END IF; END;", "|BEGIN|   IF a = 1|   THEN|      x := 1;|   END IF;|END;|"},
    {"THEN on the line of the condition", {}, "BEGIN IF a = 1 THEN x := 1; END IF; END;",
     "|BEGIN|   IF a = 1 THEN|      x := 1;|   END IF;|END;|"},
    {"ELSIF and ELSE", {}, "BEGIN IF a = 1 THEN NULL; ELSIF a = 2 THEN NULL; ELSE NULL; END IF; END;",
     "|BEGIN|   IF a = 1 THEN|      NULL;|   ELSIF a = 2 THEN|      NULL;|   ELSE|      NULL;|   END IF;|END;|"},
    {"loops with LOOP on its own line", [](TPLSQLFormatter& f) { f.setNewLineForLoop(true); },
     "BEGIN WHILE a < 10 LOOP a := a + 1; END LOOP; FOR i IN 1 .. 10 LOOP NULL; END LOOP; "
     "l LOOP EXIT l WHEN a > 1; END LOOP l; END;",
     "|BEGIN|   WHILE  a < 10|   LOOP|      a := a + 1;|   END LOOP;|   FOR i IN 1 .. 10|   LOOP|      NULL;"
     "|   END LOOP;|   l LOOP|      EXIT l WHEN a > 1;|   END LOOP l;|END;|"},
    {"loops with LOOP after a blank; an empty body", {},
     "BEGIN FOR r IN c LOOP NULL; END LOOP; FOR i IN REVERSE 1 .. n LOOP END LOOP; END;",
     "|BEGIN|   FOR r IN c LOOP|      NULL;|   END LOOP;|   FOR i IN REVERSE 1 .. n LOOP|   END LOOP;|END;|"},
    {"short statements", {}, "BEGIN EXIT; RETURN; RAISE; RAISE e; GOTO l; RETURN x; NULL; END;",
     "|BEGIN|   EXIT ;|   RETURN ;|   RAISE ;|   RAISE e;|   GOTO l;|   RETURN x;|   NULL;|END;|"},
    {"aligned assignments", [](TPLSQLFormatter& f) { f.setAssignmentsFixed(true); },
     "BEGIN a := 1; abc := 2; END;", "|BEGIN|   a   := 1;|   abc := 2;|END;|"},
    {"exception handlers", [](TPLSQLFormatter& f) { f.setBoolWrapped(true); },
     "BEGIN NULL; EXCEPTION WHEN no_data_found OR e THEN NULL; WHEN OTHERS THEN RAISE; END;",
     "|BEGIN|   NULL;|EXCEPTION|   WHEN no_data_found OR e THEN|      NULL;|   WHEN OTHERS THEN|      RAISE ;|END;|"},
    {"a slash stands alone", {}, "BEGIN NULL; END;\n/", "|BEGIN|   NULL;|END;|/|"},
};

// With padding on, the name and CONSTANT together set the column: `total CONSTANT` is 14
// characters wide, so `a` and `e` are each followed by 14 blanks and all three types start in one
// column. Blanks inside parentheses also change the comma of a type: `NUMBER(5,2)` becomes
// `NUMBER( 5, 2 )`. A cursor's query or a table type's INDEX BY clause is followed by an empty
// line, while a plain declaration is not.
const Golden kDeclarations[] = {
    {"declarations padded to one column", [](TPLSQLFormatter& f) { f.setVarsFixed(true); },
     "DECLARE a NUMBER; total CONSTANT NUMBER := 1; e EXCEPTION; BEGIN NULL; END;",
     "DECLARE|   a              NUMBER;|   total CONSTANT NUMBER := 1;|   e              EXCEPTION;||BEGIN"
     "|   NULL;|END;|"},
    {"declarations not padded", {},
     "DECLARE a NUMBER NOT NULL DEFAULT 0; total CONSTANT NUMBER := 1; BEGIN NULL; END;",
     "DECLARE|   a NUMBER NOT NULL DEFAULT  0;|   total CONSTANT NUMBER := 1;||BEGIN|   NULL;|END;|"},
    {"types", {},
     "DECLARE a VARCHAR2(10); b NUMBER(5, 2); c t.c%TYPE; d t%ROWTYPE; e DOUBLE PRECISION; f LONG RAW; "
     "g DATE; BEGIN NULL; END;",
     "DECLARE|   a VARCHAR2(10);|   b NUMBER(5,2);|   c t.c%TYPE;|   d t%ROWTYPE;|   e DOUBLE PRECISION;"
     "|   f LONG RAW;|   g DATE;||BEGIN|   NULL;|END;|"},
    {"types with blanks inside parentheses", [](TPLSQLFormatter& f) { f.setSpaceInsideParens(true); },
     "DECLARE a VARCHAR2(10); b NUMBER(5, 2); BEGIN NULL; END;",
     "DECLARE|   a VARCHAR2( 10 );|   b NUMBER( 5, 2 );||BEGIN|   NULL;|END;|"},
    {"cursors, records, table types, subtypes, pragmas", {},
     "DECLARE CURSOR c (p IN NUMBER) IS SELECT a FROM t; TYPE r IS RECORD (a, b); "
     "TYPE tt IS TABLE OF NUMBER INDEX BY BINARY_INTEGER; SUBTYPE s IS NUMBER; "
     "PRAGMA EXCEPTION_INIT(e, -20001); TYPE rc IS REF CURSOR RETURN t%ROWTYPE; BEGIN NULL; END;",
     "DECLARE|   CURSOR c(p IN NUMBER) IS|      SELECT a|        FROM t;||   TYPE r IS  RECORD ( a"
     "|                       ,b|                     );|   TYPE tt IS TABLE OF NUMBER|      INDEX BY BINARY_INTEGER;"
     "||   SUBTYPE s IS NUMBER;|   PRAGMA EXCEPTION_INIT(e, -20001);|   TYPE rc IS REF CURSOR"
     "|      RETURN t%ROWTYPE;|||BEGIN|   NULL;|END;|"},
    {"arguments padded by name and mode", [](TPLSQLFormatter& f) {
         // Pads names and modes to two columns. `value` makes the name column 5 wide, and the mode
         // column is the longest mode plus two blanks, here OUT and two. Each type therefore
         // starts 11 characters into its line, and `flag`, which has no mode, gets blanks in that
         // place.
         f.setArgsFixed(true);
         // Gives each argument its own line, without which there would be no columns to see; the
         // last row leaves this off and its three arguments share one line.
         f.setArgsStacked(true);
         // Keeps the commas at the line ends. The record row above sets no option and gets its
         // comma at the start of the line.
         f.setCommaTrailing(true);
     },
     "PROCEDURE p (x IN NUMBER, value OUT NUMBER, flag NUMBER DEFAULT 1) IS BEGIN NULL; END;",
     "||   PROCEDURE p(|      x     IN   NUMBER,|      value OUT  NUMBER,|      flag       NUMBER DEFAULT 1"
     "|   )  IS|   BEGIN|      NULL;|   END;|"},
    {"arguments not padded share one line", {},
     "PROCEDURE p (x IN NUMBER, y IN OUT NOCOPY NUMBER, z INOUT DATE) IS BEGIN NULL; END;",
     "||   PROCEDURE p(|      x IN NUMBER, y IN OUT NOCOPY NUMBER, z INOUT DATE|   )  IS|   BEGIN|      NULL;"
     "|   END;|"},
};

// A procedure or function standing alone begins after two line breaks and is indented by three
// blanks, as it is inside a package, whereas CREATE PACKAGE starts at the margin. An empty line
// follows the declarations before BEGIN, and none appears when there are no declarations.
const Golden kUnits[] = {
    {"procedure with IS on its own line", [](TPLSQLFormatter& f) {
         // Moves IS below the closing parenthesis. The next row leaves this off, and IS then
         // follows the parenthesis on its line after two blanks.
         f.setNewLineForIsAs(true);
         f.setArgsStacked(true);
         // With IN as the only mode the column is 2 plus two blanks wide, so `IN` is followed by
         // two blanks here and by three in the declarations table, where OUT is the longest.
         f.setArgsFixed(true);
     },
     "CREATE OR REPLACE PROCEDURE p (a IN NUMBER) IS x NUMBER; BEGIN NULL; END p;",
     "||   CREATE OR REPLACE PROCEDURE p(|      a IN  NUMBER|   )|   IS|      x NUMBER;||   BEGIN|      NULL;"
     "|   END p;|"},
    {"IS after the argument list", {}, "CREATE OR REPLACE PROCEDURE p (a IN NUMBER) IS BEGIN NULL; END;",
     "||   CREATE OR REPLACE PROCEDURE p(|      a IN NUMBER|   )  IS|   BEGIN|      NULL;|   END;|"},
    {"function without arguments", [](TPLSQLFormatter& f) { f.setNewLineForIsAs(true); },
     "FUNCTION f RETURN NUMBER AS BEGIN RETURN 1; END f;",
     "||   FUNCTION f|      RETURN NUMBER|   AS|   BEGIN|      RETURN 1;|   END f;|"},
    {"IS followed by DECLARE keeps the words apart", {},
     "PROCEDURE p IS DECLARE x NUMBER; BEGIN NULL; END;",
     "||   PROCEDURE p IS DECLARE|      x NUMBER;||   BEGIN|      NULL;|   END;|"},
    {"package", {}, "CREATE OR REPLACE PACKAGE pk IS x NUMBER; PROCEDURE p; FUNCTION f RETURN DATE; END pk;",
     "CREATE OR REPLACE PACKAGE pk IS|   x NUMBER;||   PROCEDURE p;||   FUNCTION f|      RETURN DATE;||END pk;|"},
    {"cursor specification with its parameters", [](TPLSQLFormatter& f) {
         // The names are padded to the width of `qq`, so `p` gets two blanks before its type.
         f.setParamsFixed(true);
         // Later parameters line up under the first one. The three blanks of indent and `CURSOR
         // c(` take 12 columns, so `qq` follows 12 blanks, and the closing parenthesis follows 11
         // to stand right below the opening one.
         f.setParamsStacked(true);
         f.setCommaTrailing(true);
     },
     "CREATE PACKAGE pk IS CURSOR c (p NUMBER, qq DATE) RETURN t%ROWTYPE; END;",
     "CREATE PACKAGE pk IS|   CURSOR c(p  NUMBER,|            qq DATE|           )|      RETURN t%ROWTYPE;||END;|"},
    {"package body", {},
     "CREATE PACKAGE BODY pk AS PROCEDURE p IS BEGIN NULL; END; BEGIN NULL; END;",
     "CREATE PACKAGE BODY pk AS||   PROCEDURE p IS|   BEGIN|      NULL;|   END;|||   BEGIN|      NULL;|END;|"},
};

} // namespace

// Every row carries its own options, so a new case needs only a new row in the table and no
// further test.
TEST(LayoutBlock, Golden)
{
    for (const Golden& g : kBlocks)
        checkGolden(g);
}

TEST(LayoutDeclaration, Golden)
{
    for (const Golden& g : kDeclarations)
        checkGolden(g);
}

TEST(LayoutProgramUnit, Golden)
{
    for (const Golden& g : kUnits)
        checkGolden(g);
}
