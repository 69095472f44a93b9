// Layout of definition statements and triggers.

#include "LayoutSupport.h"

using namespace layouttest;

namespace {

// A source may hold several statements. Each one that ends in a semicolon is followed by a line
// break and the next starts at the margin, while a statement without a semicolon ends without a
// break. The trigger rows differ in what follows the header: an empty line comes after FOR EACH
// ROW, but DECLARE or BEGIN follows directly when that clause is absent.
const Golden kDefinitions[] = {
    {"table columns padded, hanging commas", [](TPLSQLFormatter& f) {
         // The option that pads declarations in blocks also pads table columns: `bb` is two
         // characters wide, so `a` gets two blanks before its type.
         f.setVarsFixed(true);
         // The comma hangs one column to the left of the names. It follows two blanks, which
         // leaves `bb` in the fourth column, exactly under `a`.
         f.setCommaCDMLeading(true);
     },
     "CREATE TABLE t (a NUMBER, bb VARCHAR2(10))", "CREATE TABLE t (|   a  NUMBER|  ,bb VARCHAR2(10)|)"},
    {"named constraints", [](TPLSQLFormatter& f) { f.setCommaTrailing(true); },
     "CREATE TABLE t (a NUMBER NOT NULL, CONSTRAINT pk PRIMARY KEY (a), CONSTRAINT fk FOREIGN KEY (a) "
     "REFERENCES u (b), CONSTRAINT ck CHECK (a > 0), CONSTRAINT uq UNIQUE (a))",
     "CREATE TABLE t (|   a NUMBER NOT NULL,|   CONSTRAINT pk|      PRIMARY KEY (a),|   CONSTRAINT fk"
     "|      FOREIGN KEY (a)|         REFERENCES u(b),|   CONSTRAINT ck|      CHECK(a > 0),|   CONSTRAINT uq"
     "|      UNIQUE (a)|)"},
    {"key column lists after one blank either way", [](TPLSQLFormatter& f) { f.setSpaceBeforeParens(true); },
     "ALTER TABLE t ADD CONSTRAINT pk PRIMARY KEY (a); ALTER TABLE t ADD CONSTRAINT ck CHECK a > 0;",
     "ALTER TABLE t ADD CONSTRAINT pk|   PRIMARY KEY (a);|ALTER TABLE t ADD CONSTRAINT ck|   CHECK a > 0;|"},
    {"view, index and sequence", {},
     "CREATE OR REPLACE VIEW v (x) AS SELECT a FROM t; CREATE UNIQUE INDEX i ON t (a, b DESC); "
     "CREATE SEQUENCE s START WITH 1 MINVALUE 1 MAXVALUE 100 INCREMENT BY 1 CACHE 20;",
     "CREATE OR REPLACE VIEW v(x) AS|   SELECT a|     FROM t;|CREATE UNIQUE INDEX i|   ON t(a, b DESC);"
     "|CREATE SEQUENCE s|   START WITH 1|   MINVALUE 1|   MAXVALUE 100|   INCREMENT BY 1|   CACHE 20;|"},
    {"comments on tables and columns", {},
     "COMMENT ON TABLE t IS 'x'; COMMENT ON COLUMN t.a IS 'y';",
     "COMMENT ON TABLE t IS 'x';|COMMENT ON COLUMN t.a IS 'y';|"},
    {"trigger for each row", [](TPLSQLFormatter& f) { f.setBoolWrapped(true); },
     "CREATE TRIGGER tr BEFORE INSERT OR UPDATE OF a, b ON t FOR EACH ROW BEGIN NULL; END;",
     "CREATE TRIGGER tr|   BEFORE INSERT OR UPDATE OF a|   ,b ON t|   FOR EACH ROW||BEGIN|   NULL;|END;|"},
    {"trigger with DECLARE and no FOR EACH ROW", {},
     "CREATE OR REPLACE TRIGGER tr AFTER DELETE ON t DECLARE x NUMBER; BEGIN NULL; END tr;",
     "CREATE OR REPLACE TRIGGER tr|   AFTER DELETE ON t|DECLARE|   x NUMBER;||BEGIN|   NULL;|END tr;|"},
    {"database trigger", [](TPLSQLFormatter& f) { f.setBoolWrapped(true); },
     "CREATE TRIGGER tr INSTEAD OF LOGON OR STARTUP OR ASSOCIATE STATISTICS ON DATABASE BEGIN NULL; END;",
     "CREATE TRIGGER tr|   INSTEAD OF LOGON OR STARTUP OR ASSOCIATE STATISTICS ON DATABASE|BEGIN|   NULL;|END;|"},
};

} // namespace

// One loop covers tables, views, comments and triggers alike, since they differ only in their
// rows.
TEST(LayoutDefinition, Golden)
{
    for (const Golden& g : kDefinitions)
        checkGolden(g);
}
