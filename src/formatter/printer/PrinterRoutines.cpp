// Default print routines: every node kind writes its tokens in text order, separated by
// single blanks, with one statement a line. Layouts registered with
// YPrinter::registerLayout replace these kind by kind.

#include "formatter/printer/Printer.h"

#include <vector>

namespace {

// The default routine of a kind as a short program:
//   cN      print child N            cN?  print child N when present
//   tN      text of child N (a plain token) and its comments
//   kN      text of child N in keyword case
//   F       every child, first to last          F.  the same joined by "."
//   R       every child, last to first          R,  the same separated by ","
//   ROR     last to first separated by OR       RAND  … by AND
//   P,      pairs (item, alias) last pair first, separated by ","
//   PS      pairs (target, value) last pair first, as "target = value", separated by ","
//   T       own text in keyword case            X  own text unchanged, with its comments
//   X0      only the node's own comments
//   B       own text in built-in case           I  own text as a name, with its comments
//   NUM     a number (its token child or own text) with its comments
//   INOUT   "INOUT" when the node was written so, else "IN OUT"
//   SEMI    ";" and its comments, then a new line
//   GO      "/" on a line of its own
//   DT      a data type's size: "(" numbers ")" when the node has them
//   NL      a new line unless the line is still empty
//   IN OUT  indent / close the indent, in the kinds of blocks and program units (listed in
//           compileProgram); elsewhere they are the keywords IN and OUT
//   ~x      the symbol x with no blank before it
//   anything else: that keyword or symbol
struct KindProgram {
    // Node kind this entry prints; written in lower case because defaultRoutine lower-cases the
    // name it looks up, so a capital here would make the entry unreachable.
    const char* kind;
    // Step words separated by blanks. An empty program is valid and prints nothing, which lets a
    // node of kind "empty" stand in for a clause that was left out.
    const char* program;
};

// The order of entries has no effect on lookup, which goes through a hash; it only sets the order
// of knownKinds. A child number counts from 0 in stored order, not in text order, so check how the
// grammar stores a node before editing its program.
const KindProgram kPrograms[] = {
    // scripts, blocks and statements
    {"list", "R"},
    {"empty", ""},
    {"go", "GO"},
    {"semicolon", "SEMI"},
    {"opt_declarations", "DECLARE IN c0 OUT"},
    {"begin", "BEGIN X0"},
    {"begin_block", "c0 IN c1 OUT c2 END"},
    {"opt_body", "c0 IN c1 OUT c2"},
    {"opt_exceptions", "EXCEPTION IN c0 OUT"},
    {"exception_handler", "WHEN c0 THEN IN c1 OUT"},
    {"exit_statement", "EXIT F"},
    {"opt_when_clause", "WHEN c0"},
    {"goto_statement", "GOTO c0"},
    {"if_statement", "IF c0 THEN IN c1 OUT c2 END IF"},
    {"if_statement_with_else", "IF c0 THEN IN c1 OUT c2 ELSE IN c3 OUT END IF"},
    {"elsif_seq", "ELSIF c0 THEN IN c1 OUT c2"},
    {"loop_statement", "c0 LOOP IN c1 OUT END LOOP c2"},
    {"loop_statement_while", "c0 WHILE c1 LOOP IN c2 OUT END LOOP c3"},
    {"loop_statement_for", "c0 FOR c1 LOOP IN c2 OUT END LOOP c3"},
    {"cursor_loop_param", "c0 IN c1 c2"},
    {"numeric_loop_param", "c0 IN c1 .. c2"},
    {"numeric_loop_param_reverse", "c0 IN REVERSE c1 .. c2"},
    {"null_statement", "NULL"},
    {"raise_statement", "RAISE c0"},
    {"return_statement", "RETURN F"},
    {"assignment_statement", "c0 := c1"},
    {"object_colon", ": c0"},
    {"execute_statement", "EXECUTE IMMEDIATE c0 c1 c2 c3"},
    {"opt_return", "T F"},
    {"opt_using_clause", "USING c0"},
    {"bind_argument_in", "IN c0"},
    {"bind_argument_out", "OUT c0"},
    {"bind_argument_in_out", "INOUT c0"},
    {"commit_statement", "COMMIT"},
    {"sequence", "F"},
    // queries and data manipulation
    {"select_expression", "SELECT F"},
    {"opt_select_prefix", "T"},
    {"asterisk", "*"},
    {"list_columns", "P,"},
    {"alias", "AS c0"},
    {"into", "INTO c0"},
    {"table_reference_list_from", "FROM c0"},
    {"tablespec_dot_at", "c0 . c1 @ c2"},
    {"tablespec_at", "c0 @ c1"},
    {"where_condition_whole", "WHERE c0"},
    {"connect_clause", "CONNECT BY c0"},
    {"connect_clause_start_with", "START WITH c0 CONNECT BY c1"},
    {"group_clause", "GROUP BY c0 c1"},
    {"opt_having_clause", "HAVING c0"},
    {"set_clause_union", "UNION c0"},
    {"set_clause_union_all", "UNION ALL c0"},
    {"set_clause_intersect", "INTERSECT c0"},
    {"set_clause_substract", "MINUS c0"},
    {"order_clause", "ORDER BY c0"},
    {"asc", "ASC"},
    {"desc", "DESC"},
    {"for_update", "FOR UPDATE"},
    {"for_update_nowait", "FOR UPDATE NOWAIT"},
    {"for_update_of", "FOR UPDATE OF c0"},
    {"for_update_of_nowait", "FOR UPDATE OF c0 NOWAIT"},
    {"insert_command_values", "INSERT INTO c0 c1 VALUES c2 c3"},
    {"insert_command_select", "INSERT INTO c0 c1 c2"},
    {"returning", "T c0 c1"},
    {"update_command_set", "UPDATE c0 SET c1 c2"},
    {"update_command_subquery", "UPDATE c0 SET c1 = c2 c3"},
    {"list_set", "PS"},
    {"delete_command", "DELETE c0 c1 c2"},
    {"lock_table_statement", "LOCK TABLE c0 IN c1 MODE"},
    {"lock_table_statement_nowait", "LOCK TABLE c0 IN c1 MODE NOWAIT"},
    {"lock_mode_row_share", "ROW SHARE"},
    {"lock_mode_row_exclusive", "ROW EXCLUSIVE"},
    {"lock_mode_share_update", "SHARE UPDATE"},
    {"lock_mode_share", "SHARE"},
    {"lock_mode_share_row_exclusive", "SHARE ROW EXCLUSIVE"},
    {"lock_mode_exclusive", "EXCLUSIVE"},
    {"rollback_statement", "ROLLBACK c0 c1"},
    {"opt_work", "WORK"},
    {"opt_to", "TO c0"},
    {"opt_to_savepoint", "TO SAVEPOINT c0"},
    {"savepoint_statement", "SAVEPOINT c0"},
    {"set_transaction_command", "SET TRANSACTION READ ONLY"},
    {"open_statement", "OPEN c0 c1 c2 c3"},
    {"opt_for_clause", "FOR c0"},
    {"fetch_statement", "FETCH c0 c1"},
    {"close_statement", "CLOSE c0"},
    // expressions, conditions and names
    {"identifier", "I"},
    {"literal", "X"},
    {"number", "NUM"},
    {"null", "NULL"},
    {"true", "TRUE"},
    {"false", "FALSE"},
    {"pseudo_column_user", "USER"},
    {"pseudo_column_sysdate", "SYSDATE"},
    {"list_dot", "F."},
    {"in", "IN"},
    {"number_function", "B"},
    {"char_function", "B"},
    {"group_function", "B"},
    {"conversion_function", "B"},
    {"other_function", "B"},
    {"function_call", "c0 ~( c1 )"},
    {"function_call_asterisk", "c0 ~( * )"},
    {"function_call_all", "c0 ~( ALL c1 )"},
    {"function_call_distinct", "c0 ~( DISTINCT c1 )"},
    {"function_call_plus", "c0 ~( + )"},
    {"parens", "( F )"},
    {"percentage_rowcount", "c0 % ROWCOUNT"},
    {"plsql_expression_barbar", "c0 || c1"},
    {"num_expression_plus", "c0 + c1"},
    {"num_expression_minus", "c0 - c1"},
    {"num_expression_mul", "c0 * c1"},
    {"num_expression_div", "c0 / c1"},
    {"num_factor_power", "c0 ** c1"},
    {"numeric_expression_unary_plus", "+ c0"},
    {"numeric_expression_unary_minus", "- c0"},
    {"list_comma", "R,"},
    {"list_or", "ROR"},
    {"list_and", "RAND"},
    {"not", "NOT"},
    {"relation_op", "X"},
    {"boolean_factor_notfound", "c0 % NOTFOUND"},
    {"boolean_factor_found", "c0 % FOUND"},
    {"boolean_factor_isopen", "c0 % ISOPEN"},
    {"boolean_factor_suffix_is_null", "IS c0 NULL"},
    {"boolean_factor_suffix_like", "c0 LIKE t1"},
    {"boolean_factor_suffix_between", "c0 BETWEEN c1 AND c2"},
    {"boolean_factor_suffix_in", "c0 IN c1"},
    {"opt_escape", "ESCAPE X"},
    {"logical_factor_in", "c0 c1 IN c2"},
    {"logical_factor_like", "c0 c1 LIKE c2 c3"},
    {"logical_factor_between", "c0 c1 BETWEEN c2 AND c3"},
    {"logical_factor_is_null", "c0 IS c1 NULL"},
    {"logical_factor_not", "NOT c0"},
    {"logical_factor_exists", "EXISTS c0"},
    {"quantified_factor", "c0 c1 k2 c3"},
    {"any", ""},
    // declarations, program units and DDL
    {"list_declarations", "R"},
    {"variable_declaration", "F"},
    {"variable_declaration_constant", "c0 CONSTANT c1 c2 c3 c4"},
    {"not_null", "NOT NULL"},
    {"opt_variable_declaration_assignment", ":= c0"},
    {"opt_variable_declaration_default", "DEFAULT c0"},
    {"type_spec_type", "c0 % TYPE"},
    {"type_spec_row", "c0 % ROW"},
    {"type_spec_rowtype", "c0 % ROWTYPE"},
    {"datatype_binary_integer", "BINARY_INTEGER"},
    {"datatype_natural", "NATURAL"},
    {"datatype_positive", "POSITIVE"},
    {"datatype_number", "NUMBER DT"},
    {"datatype_char", "CHAR DT"},
    {"datatype_long_raw", "LONG RAW"},
    {"datatype_long", "LONG"},
    {"datatype_raw", "RAW"},
    {"datatype_boolean", "BOOLEAN"},
    {"datatype_date", "DATE"},
    {"datatype_smallint", "SMALLINT"},
    {"datatype_real", "REAL"},
    {"datatype_numeric", "NUMERIC"},
    {"datatype_int", "INT"},
    {"datatype_integer", "INTEGER"},
    {"datatype_double_precision", "DOUBLE PRECISION"},
    {"datatype_decimal", "DECIMAL"},
    {"datatype_dec", "DEC"},
    {"datatype_varchar2", "VARCHAR2 DT"},
    {"datatype_varchar", "VARCHAR DT"},
    {"datatype_character", "CHARACTER DT"},
    {"datatype_mlslabel", "MLSLABEL"},
    {"datatype_pls_integer", "PLS_INTEGER"},
    {"datatype_blob", "BLOB"},
    {"datatype_timestamp", "TIMESTAMP DT"},
    {"datatype_nchar", "NCHAR DT"},
    {"datatype_nvarchar2", "NVARCHAR2 DT"},
    {"datatype_xmltype", "XMLTYPE"},
    {"subtype_declaration", "SUBTYPE c0 IS c1 c2"},
    {"exception_declaration", "c0 EXCEPTION c1"},
    {"exception_pragma", "PRAGMA EXCEPTION_INIT c0 c1"},
    {"record_declaration", "TYPE c0 IS RECORD c1 c2"},
    {"table_type_dec", "TYPE c0 IS TABLE OF c1 INDEX BY BINARY_INTEGER c2"},
    {"table_var_dec", "F"},
    {"ref_cursor_declaration", "TYPE c0 IS REF CURSOR c1 c2"},
    {"cursor_declaration", "CURSOR F"},
    {"cursor_spec", "CURSOR F"},
    {"opt_parameter_list", "( c0 )"},
    {"parameter", "F"},
    {"is", "IS"},
    {"as", "AS"},
    {"argument_list", "( c0 )"},
    {"argument", "F"},
    {"argument_in", "c0 IN c1 c2"},
    {"argument_out", "c0 OUT c1 c2"},
    {"argument_out_nocopy", "c0 OUT NOCOPY c1 c2"},
    {"argument_in_out", "c0 INOUT c1 c2"},
    {"argument_in_out_nocopy", "c0 INOUT NOCOPY c1 c2"},
    {"argument_default", "DEFAULT c0"},
    {"argument_default_with_assignment", ":= DEFAULT c0"},
    {"procedure_body", "NL PROCEDURE c0 c1 c2 c3 IN c4 OUT c5 END c6 c7 c8"},
    {"procedure_body_with_start", "NL c0 PROCEDURE c1 c2 c3 c4 IN c5 OUT c6 END c7 c8 c9"},
    {"function_body", "NL FUNCTION c0 c1 c2 c3 IN c4 OUT c5 END c6 c7 c8"},
    {"function_body_with_start", "NL c0 FUNCTION c1 c2 c3 c4 IN c5 OUT c6 END c7 c8 c9"},
    {"procedure_spec", "PROCEDURE c0 c1 c2"},
    {"function_spec", "FUNCTION c0 c1 c2 c3"},
    {"package_body", "PACKAGE c0 c1 IN c2 OUT c3 END c4"},
    {"package_body_with_body", "PACKAGE BODY c0 c1 IN c2 OUT c3 END c4"},
    {"create_or_replace", "CREATE OR REPLACE"},
    {"create", "CREATE"},
    {"create_table", "c0 TABLE c1 ( c2 )"},
    {"constraint_pk", "CONSTRAINT c0 PRIMARY KEY c1"},
    {"constraint_fk", "CONSTRAINT c0 FOREIGN KEY c1 REFERENCES c2 c3"},
    {"constraint_un", "CONSTRAINT c0 UNIQUE c1"},
    {"constraint_ch", "CONSTRAINT c0 CHECK c1"},
    {"create_view", "c0 VIEW c1 c2 c3 c4"},
    {"create_index", "c0 c1 INDEX c2 ON c3"},
    {"unique", "UNIQUE"},
    {"bitmap", "BITMAP"},
    {"create_sequence",
     "c0 SEQUENCE c1 START WITH t2 MINVALUE t3 MAXVALUE t4 INCREMENT BY t5 CACHE t6"},
    {"alter_table", "ALTER TABLE c0 c1"},
    {"alter_target_add", "ADD c0"},
    {"comment_on_table", "COMMENT ON TABLE c0 c1 c2"},
    {"comment_on_column", "COMMENT ON COLUMN c0 c1 c2"},
    {"create_trigger", "c0 TRIGGER c1 c2 c3 c4 c5 c6 c7"},
    {"before", "BEFORE"},
    {"after", "AFTER"},
    {"instead", "INSTEAD OF"},
    {"trigger_condition_on_name", "c0 ON c1"},
    {"trigger_condition_on_db", "c0 ON DATABASE"},
    {"for_each_row", "FOR EACH ROW"},
    {"dml_delete", "DELETE"},
    {"dml_insert", "INSERT"},
    {"dml_update", "UPDATE OF c0"},
    {"alter", "ALTER"},
    {"analyze", "ANALYZE"},
    {"associate", "ASSOCIATE STATISTICS"},
    {"audit", "AUDIT"},
    {"comment", "COMMENT"},
    {"ddl", "DDL"},
    {"disassociate", "DISASSOCIATE"},
    {"drop", "DROP"},
    {"grant", "GRANT"},
    {"logoff", "LOGOFF"},
    {"logon", "LOGON"},
    {"noaudit", "NOAUDIT"},
    {"rename", "RENAME"},
    {"revoke", "REVOKE"},
    {"servererror", "SERVERERROR"},
    {"shutdown", "SHUTDOWN"},
    {"startup", "STARTUP"},
    {"statistics", "STATISTICS"},
    {"truncate", "TRUNCATE"},
};

// Operations a program word compiles to. compile itself yields no Indent or Outdent: it leaves IN
// and OUT as Symbol, and compileProgram turns them into indent steps for the block kinds.
enum class Op {
    Child, OptChild, ChildText, ChildKeyword, Forward, ForwardDot, Reverse, ReverseComma,
    ReverseOr, ReverseAnd, PairsComma, PairsSet, OwnKeyword, OwnRaw, OwnBuiltin, Ident, Number,
    InOut, Semi, Go, DataSize, Indent, Outdent, NewLine, OwnComments, Symbol, GluedSymbol,
};

// One compiled program word.
struct Step {
    Op op;
    // Child index, read by Child, OptChild, ChildText and ChildKeyword; it stays 0 for the other
    // operations.
    int n = 0;
    // The symbol to write, set for Symbol and GluedSymbol and empty otherwise.
    QString text;
};

// A blank goes between two tokens, except after "(", ".", "%" and a lone ":" and before
// ",", ";", ")", "." and "%". ("@" keeps its blanks: glued to a name it would become part
// of that name.)
bool blankBefore(const YPrinter& p, const QString& next)
{
    // The indentation already stands before the first token of a line, so a blank here would push
    // the text one column past the margin.
    if (p.lineEmpty())
        return false;
    // Only the last character written is looked at, not the last token. After ":=" that character
    // is "=", so the value gets its blank, while the lone ":" of object_colon stays glued to the
    // name that follows.
    const QChar last = p.lastChar();
    if (last == u' ' || last == u'\t' || last == u'(' || last == u'.' || last == u'%'
        || last == u':')
        return false;
    // The whole token is compared, not its first character, so ".." is not taken for "." and does
    // get a blank before it.
    if (next == QLatin1String(",") || next == QLatin1String(";") || next == QLatin1String(")")
        || next == QLatin1String(".") || next == QLatin1String("%"))
        return false;
    // The blank also keeps tokens from merging: two unary minus signs in a row come out as "- -",
    // where "--" would start a comment.
    return true;
}

// Writes a keyword or symbol in keyword case. The blank is decided here, before the call, because
// it depends on what the line ends with at that moment.
void token(YPrinter& p, const QString& symbol)
{
    p.emitSymbol(symbol, blankBefore(p, symbol), false);
}

// Writes source text whose spelling must survive, such as a literal or a number; unlike token it
// applies no letter case.
void text(YPrinter& p, const QString& value)
{
    p.word(value, blankBefore(p, value), false);
}

// Writes a name or built-in in the given case. YPrinter::cased takes no flag for a leading blank,
// so the blank goes out separately first.
void casedText(YPrinter& p, const QString& value, YCases c)
{
    if (blankBefore(p, value))
        p.raw(QStringLiteral(" "));
    p.cased(value, c);
}

// Turns a program string into steps, one for each word and in the same order. It knows nothing of
// the node kind, so a word that means different things in different kinds has to be sorted out by
// compileProgram.
std::vector<Step> compile(const char* program)
{
    std::vector<Step> steps;
    const QStringList words = QString::fromLatin1(program).split(u' ', Qt::SkipEmptyParts);
    for (const QString& w : words) {
        // Starts as a Symbol; the tests below change it when the word is one of the step codes.
        // They compare whole words and mind the case, so "RAW" and "ROW" remain keywords although
        // "R" is a step.
        Step s{Op::Symbol, 0, QString()};
        // Reads the child number after the code letter and drops the optional mark: "c12?" gives
        // 12.
        auto num = [&](int from) { return w.mid(from).remove(u'?').toInt(); };
        // The digit test together with the lower-case letter keeps keywords out: "c0" is a child,
        // while "CACHE" falls through to Symbol.
        if (w.size() >= 2 && w[0] == u'c' && w[1].isDigit()) {
            s.op = w.endsWith(u'?') ? Op::OptChild : Op::Child;
            s.n = num(1);
        } else if (w.size() >= 2 && w[0] == u't' && w[1].isDigit()) {
            s.op = Op::ChildText;
            s.n = num(1);
        } else if (w.size() >= 2 && w[0] == u'k' && w[1].isDigit()) {
            s.op = Op::ChildKeyword;
            s.n = num(1);
        } else if (w == QLatin1String("F")) s.op = Op::Forward;
        else if (w == QLatin1String("F.")) s.op = Op::ForwardDot;
        else if (w == QLatin1String("R")) s.op = Op::Reverse;
        else if (w == QLatin1String("R,")) s.op = Op::ReverseComma;
        else if (w == QLatin1String("ROR")) s.op = Op::ReverseOr;
        else if (w == QLatin1String("RAND")) s.op = Op::ReverseAnd;
        else if (w == QLatin1String("P,")) s.op = Op::PairsComma;
        else if (w == QLatin1String("PS")) s.op = Op::PairsSet;
        else if (w == QLatin1String("T")) s.op = Op::OwnKeyword;
        else if (w == QLatin1String("X")) s.op = Op::OwnRaw;
        else if (w == QLatin1String("X0")) s.op = Op::OwnComments;
        else if (w == QLatin1String("B")) s.op = Op::OwnBuiltin;
        else if (w == QLatin1String("I")) s.op = Op::Ident;
        else if (w == QLatin1String("NUM")) s.op = Op::Number;
        else if (w == QLatin1String("INOUT")) s.op = Op::InOut;
        else if (w == QLatin1String("SEMI")) s.op = Op::Semi;
        else if (w == QLatin1String("GO")) s.op = Op::Go;
        else if (w == QLatin1String("DT")) s.op = Op::DataSize;
        else if (w == QLatin1String("NL")) s.op = Op::NewLine;
        else if (w.startsWith(u'~')) {
            // The mark itself is cut off, so "~(" writes "(" directly after the function name, as
            // in "c0 ~( c1 )".
            s.op = Op::GluedSymbol;
            s.text = w.mid(1);
        } else {
            // Whatever matched no code is printed as it stands, so a mistyped code shows up as
            // text in the output instead of raising an error.
            s.op = Op::Symbol;
            s.text = w;
        }
        steps.push_back(s);
    }
    return steps;
}

// Prints a child that may be either a bare token or a full node. A node with a kind name goes to
// the routine of that kind, and the return keeps its comments from being placed a second time
// here.
void leafText(YPrinter& p, YDataHolder& leaf)
{
    if (!leaf.name.isEmpty()) {
        p.dispatch(&leaf);
        return;
    }
    text(p, leaf.yyString);
    p.nodeComments(leaf);
}

// Carries out steps on one node. A block routine calls it several times for the same node, with
// the steps between two indent changes; that works because child numbers refer to the node and not
// to the piece of program being run.
void run(YPrinter& p, YDataHolder& node, const std::vector<Step>& steps)
{
    const int count = node.childCount();
    for (const Step& s : steps) {
        switch (s.op) {
        case Op::Child:
            // A missing child throws YPrintError and fails the whole print, so a program may name
            // a child with "cN" only if the grammar stores one there, be it an empty node.
            p.dispatch(&YPrinter::requireChild(node, s.n));
            break;
        case Op::OptChild:
            // Leaves out the check of requireChild, so a child that is not there does not raise an
            // error at this point.
            p.dispatch(node.child(s.n));
            break;
        case Op::ChildText:
            leafText(p, YPrinter::requireChild(node, s.n));
            break;
        case Op::ChildKeyword:
            // Brings the source spelling to capitals first, the form in which the programs spell
            // their keywords; emitSymbol then applies the keyword case option.
            token(p, YPrinter::requireChild(node, s.n).yyString.toUpper());
            break;
        case Op::Forward:
            for (int i = 0; i < count; ++i)
                p.dispatch(node.child(i));
            break;
        case Op::ForwardDot:
            for (int i = 0; i < count; ++i) {
                // The point is written without a blank and blankBefore adds none after it, so a
                // dotted name stays in one piece, such as "a.b.c".
                if (i > 0)
                    p.emitSymbol(QStringLiteral("."));
                p.dispatch(node.child(i));
            }
            break;
        case Op::Reverse:
            // These lists are stored with the last item first, so walking down from the highest
            // index restores the source order.
            for (int i = count - 1; i >= 0; --i)
                p.dispatch(node.child(i));
            break;
        case Op::ReverseComma:
        case Op::ReverseOr:
        case Op::ReverseAnd: {
            // All three separators go through token, which spaces them by their text: the comma
            // sticks to the item before it, while OR and AND get a blank on both sides.
            const QString sep = s.op == Op::ReverseComma ? QStringLiteral(",")
                : s.op == Op::ReverseOr                  ? QStringLiteral("OR")
                                                         : QStringLiteral("AND");
            for (int i = count - 1; i >= 0; --i) {
                // The first item printed is the one with the highest index, so the separator is
                // skipped there. Children stored as c, b, a come out as "a, b, c".
                if (i != count - 1)
                    token(p, sep);
                p.dispatch(node.child(i));
            }
            break;
        }
        case Op::PairsComma:
        case Op::PairsSet:
            // A pair takes two neighbouring children, so an odd count means the list is not what
            // this step expects; failing is better than pairing the wrong children. A count of
            // zero passes and prints nothing.
            if (count % 2 != 0)
                throw YPrintError(QStringLiteral("odd pair list in ") + node.name);
            // Pairs run backwards but the two members of a pair run forwards. With children b, y,
            // a, x the count is 4: i = 2 prints a and x, then i = 0 prints a comma, b and y.
            for (int i = count - 2; i >= 0; i -= 2) {
                if (i != count - 2)
                    token(p, QStringLiteral(","));
                p.dispatch(node.child(i));
                if (s.op == Op::PairsSet)
                    token(p, QStringLiteral("="));
                p.dispatch(node.child(i + 1));
            }
            break;
        case Op::OwnKeyword:
            token(p, node.yyString.toUpper());
            break;
        case Op::OwnRaw:
            // The text goes out before the node's comments, so that the comments are placed
            // relative to a token already written.
            text(p, node.yyString);
            p.nodeComments(node);
            break;
        case Op::OwnComments:
            p.nodeComments(node);
            break;
        case Op::OwnBuiltin:
            casedText(p, node.yyString, p.FCaseBuiltin);
            break;
        case Op::Ident:
            // The case is chosen by the name itself, since packages, exceptions and other names
            // have separate options.
            casedText(p, node.yyString, p.caseOfName(node.yyString));
            p.nodeComments(node);
            break;
        case Op::Number: {
            // A number may hold its digits in a token child or in its own text; the child wins
            // when present. The comments are taken from the number node in both cases.
            const YDataHolder* tokenNode = node.child(0);
            text(p, tokenNode ? tokenNode->yyString : node.yyString);
            p.nodeComments(node);
            break;
        }
        case Op::InOut:
            // One word and two words are different token sequences, and the formatter compares the
            // tokens of its result with those of the source, so the spelling used in the source
            // has to be kept.
            if (node.yyString.compare(QLatin1String("INOUT"), Qt::CaseInsensitive) == 0) {
                token(p, QStringLiteral("INOUT"));
            } else {
                token(p, QStringLiteral("IN"));
                token(p, QStringLiteral("OUT"));
            }
            break;
        case Op::Semi:
            // The node's comments must be placed before newLine, because newLine is what writes
            // the after-comments waiting for the current line.
            p.emitSymbol(QStringLiteral(";"));
            p.nodeComments(node);
            p.newLine();
            break;
        case Op::Go:
            // After a statement ended by SEMI the line is already empty; breaking again without
            // this test would leave a blank line before the slash.
            if (!p.lineEmpty())
                p.newLine();
            p.emitSymbol(QStringLiteral("/"));
            p.newLine();
            break;
        case Op::DataSize:
            // Without children nothing is written, so a type without a size has no empty
            // parentheses. Here the children are in text order, unlike the reversed lists: 10 and
            // 2 give "(10, 2)".
            if (count > 0) {
                p.emitSymbol(QStringLiteral("("));
                for (int i = 0; i < count; ++i) {
                    if (i > 0)
                        token(p, QStringLiteral(","));
                    leafText(p, *node.child(i));
                }
                token(p, QStringLiteral(")"));
            }
            break;
        case Op::NewLine:
            if (!p.lineEmpty())
                p.newLine();
            break;
        // Nothing to do here: the routine built in defaults() cuts the program at these steps and
        // handles them itself. The cases keep the switch complete.
        case Op::Indent:
        case Op::Outdent:
            break;
        case Op::GluedSymbol:
            p.emitSymbol(s.text);
            break;
        case Op::Symbol:
            token(p, s.text);
            break;
        }
    }
}

// "IN" and "OUT" are keywords as well as the indent steps; the programs above use them as
// indent steps only where they stand between two children of a block.
std::vector<Step> compileProgram(const char* kind, const char* program)
{
    std::vector<Step> steps = compile(program);
    // A kind whose program uses IN and OUT for indenting must be listed here, or the two words are
    // printed as text. The reverse holds too: a listed kind cannot print the keyword IN itself,
    // which is why loop_statement_for leaves it to its loop parameter child.
    static const QStringList blockKinds = {
        QStringLiteral("opt_declarations"), QStringLiteral("begin_block"),
        QStringLiteral("opt_body"), QStringLiteral("opt_exceptions"),
        QStringLiteral("exception_handler"), QStringLiteral("if_statement"),
        QStringLiteral("if_statement_with_else"), QStringLiteral("elsif_seq"),
        QStringLiteral("loop_statement"), QStringLiteral("loop_statement_while"),
        QStringLiteral("loop_statement_for"), QStringLiteral("procedure_body"),
        QStringLiteral("procedure_body_with_start"), QStringLiteral("function_body"),
        QStringLiteral("function_body_with_start"), QStringLiteral("package_body"),
        QStringLiteral("package_body_with_body")};
    if (blockKinds.contains(QLatin1String(kind))) {
        for (Step& s : steps) {
            // Just the plain symbols are converted, after compile has run, so longer words that
            // begin the same way, such as INDEX or INTO, are untouched.
            if (s.op == Op::Symbol && s.text == QLatin1String("IN"))
                s.op = Op::Indent;
            else if (s.op == Op::Symbol && s.text == QLatin1String("OUT"))
                s.op = Op::Outdent;
        }
    }
    return steps;
}

// The default routines and the names of their kinds, built together from kPrograms.
struct DefaultTable {
    QHash<QString, YPrintRoutine> routines;
    // Kept beside the hash because a QHash has no dependable order; this list follows the order of
    // kPrograms.
    QStringList kinds;
};

// Gives the one table shared by all printers. It is built on the first call and constant from then
// on, so programs are compiled once and not for each printer or node.
const DefaultTable& defaults()
{
    static const DefaultTable table = [] {
        DefaultTable t;
        for (const KindProgram& k : kPrograms) {
            // Held by shared pointer because routines are copied along with the std::function that
            // wraps them; the copies then share one step list, which lives as long as any of them.
            auto steps = std::make_shared<std::vector<Step>>(compileProgram(k.kind, k.program));
            const QString kind = QString::fromLatin1(k.kind);
            t.kinds.append(kind);
            t.routines.insert(kind, [steps](YPrinter& p, YDataHolder& node) {
                // Indent steps of the block kinds: an indent opens a new line, and every
                // indent is closed again before the routine returns.
                int open = 0;
                // Works through "IF c0 THEN IN c1 OUT c2 END IF" in pieces: "IF c0 THEN" is run,
                // the indent opens, c1 is run, the indent closes, and the rest is run after the
                // loop.
                try {
                    std::vector<Step> pending;
                    for (const Step& s : *steps) {
                        if (s.op == Op::Indent || s.op == Op::Outdent) {
                            // The steps collected so far belong to the old margin, so they have to
                            // be written before the margin changes.
                            run(p, node, pending);
                            pending.clear();
                            if (s.op == Op::Indent) {
                                p.indentLine();
                                ++open;
                            } else if (open > 0) {
                                // The margin goes back first, so that the new line below starts at
                                // the outer column. The count guards against closing an indent
                                // that this routine did not open.
                                p.closeBlock(true);
                                --open;
                                // A body that ends in a semicolon has already started a new line;
                                // a second break would put a blank line before END or ELSE.
                                if (!p.lineEmpty())
                                    p.newLine();
                            }
                        } else {
                            pending.push_back(s);
                        }
                    }
                    // Prints what follows the last indent change. For a program without indent
                    // steps this is the whole program in a single run.
                    run(p, node, pending);
                } catch (...) {
                    // Closes the indents this routine still has open before the error travels on,
                    // so the routines further out find their own block innermost when they clean
                    // up in turn.
                    while (open-- > 0)
                        p.closeBlock(true);
                    throw;
                }
                // Does nothing when each IN has its OUT; a program that lacks an OUT would still
                // leave the margin as it found it.
                while (open-- > 0)
                    p.closeBlock(true);
            });
        }
        return t;
    }();
    return table;
}

} // namespace

YPrintRoutine YPrinter::defaultRoutine(const QString& kind)
{
    // An unknown kind gives an empty std::function. Calling that throws std::bad_function_call, so
    // test the result before using it.
    return defaults().routines.value(kind.toLower());
}

QStringList YPrinter::knownKinds()
{
    // Includes kinds whose program is empty, such as "any", but not kinds known only through
    // registerLayout or setRoutine.
    return defaults().kinds;
}
