/*
 * Connects the generated grammar to the scanner and turns a successful parse into a printer.
 * Execute runs plsql_parse, which pulls tokens through plsql_lex and nextToken and reports
 * failures through plsql_error; the grammar's actions leave the tree's root with setRoot. Errors
 * go to fError, where the first one stays.
 */
#include "formatter/parser/PLSQLParser.h"

#include "formatter/parser/PLSQLGrammar.h"
#include "formatter/printer/Printer.h"
#include "formatter/scanner/LexxerScanner.h"
#include "formatter/scanner/ScannerError.h"

#include <cstring>

const char* plsqlMessage(const char* text)
{
    if (std::strcmp(text, "memory exhausted") == 0)
        return "yyparse stack overflow";
    return text;
}

int plsql_lex(YYSType* lval, TPLSQLParser* P)
{
    return P->nextToken(lval);
}

void plsql_error(TPLSQLParser* P, const char* message)
{
    P->yyerror(QString::fromLatin1(message));
}

TPLSQLParser::TPLSQLParser(const QString& source)
    : fScanner(std::make_unique<TLexxerScanner>(source))
{
}

TPLSQLParser::~TPLSQLParser() = default;

YNodePool* TPLSQLParser::pool() const
{
    return fScanner->pool().get();
}

void TPLSQLParser::setRoot(const YYSType& root)
{
    fRoot = root;
    fHasRoot = true;
}

int TPLSQLParser::nextToken(YYSType* value)
{
    try {
        const int token = fScanner->yylex();
        *value = fScanner->yylval;
        // A negative scanner code becomes 0, so the parser takes it as the end of the text.
        return token < 0 ? 0 : token;
    } catch (const EScannerError& e) {
        yyerror(e.message());
        *value = YYSType();
        return PLSQL_UNDEF; // no rule takes it: the parse ends here
    }
}

void TPLSQLParser::keyAsName(YYSType* value)
{
    // The counter and both token copies move together: with yykey at 7, all three become 8.
    ++fScanner->yykey;
    fScanner->yylval.yykey = fScanner->yykey;
    value->yykey = fScanner->yykey;
}

void TPLSQLParser::depthExceeded()
{
    yyerror(QStringLiteral("yyparse stack overflow"));
}

int TPLSQLParser::yyparse()
{
    return plsql_parse(this);
}

void TPLSQLParser::Execute()
{
    fError.clear();
    fHasRoot = false;
    fPrinter.reset();
    int result = 1;
    try {
        result = yyparse();
    } catch (const std::exception& e) {
        yyerror(QString::fromUtf8(e.what()));
        result = 1;
    }
    if (result != 0 || !fHasRoot || !fError.isEmpty()) {
        // Takes effect only when nothing was recorded yet, so a scanner message or the depth error
        // survives.
        yyerror(QStringLiteral("syntax error"));
        yyerrorline = qMax(1, fScanner->yylineno);
        yyerrorposition = fScanner->tokenStart();
        return;
    }
    yyerrorline = -1;
    yyerrorposition = -1;
    // The root node comes from the same scanner's pool that the printer takes over.
    YDataHolder* root = pool()->newNode(fRoot);
    fPrinter = std::make_unique<YPrinter>(root, fScanner.get());
}

std::unique_ptr<YPrinter> TPLSQLParser::takePrinter()
{
    return std::move(fPrinter);
}
