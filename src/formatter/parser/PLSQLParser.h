#pragma once
// The formatter's parser over the generated grammar.

#include "formatter/parser/BaseParser.h"
#include "formatter/scanner/YDataHolder.h"

#include <QString>
#include <memory>

class TLexxerScanner;
class YNodePool;
class YPrinter;

/// Parses one SQL text by the formatter's grammar into a syntax tree and makes the printer
/// that prints it. The first error ends the parse; only its line is reported.
class TPLSQLParser : public TBaseParser {
public:
    /// Deepest tree the parser builds; deeper nesting fails as a stack overflow, so the
    /// printer's recursion stays bounded.
    static constexpr int MaxTreeDepth = 1000;

    /// A parser over the source text, with its own scanner.
    explicit TPLSQLParser(const QString& source);
    ~TPLSQLParser() override;

    /// Parses the text. Afterwards yyerrorline is -1 and the printer exists, or
    /// yyerrorline is the scanner's line where the parse failed and there is no printer.
    void Execute();
    int yyparse() override;

    /// -1 after a successful parse, else the line of the error (1 = first line).
    qint32 yyerrorline = -1;
    /// Where the token the parse failed on starts in the source (-1 after a success).
    qsizetype yyerrorposition = -1;

    /// The printer made by the start rule (still owned by the parser), or nullptr.
    YPrinter* yyprinter() const { return fPrinter.get(); }
    /// Hands the printer over to the caller.
    std::unique_ptr<YPrinter> takePrinter();

    // Used by the grammar's actions.
    /// The pool that owns the tree's nodes.
    YNodePool* pool() const;
    /// The start rule: the root record of the tree.
    void setRoot(const YYSType& root);
    /// The next token for the parser (0 = end); a scanner failure gives an invalid token.
    int nextToken(YYSType* value);
    /// The keyword just read stands as a name: it is numbered as a name is, so the comments
    /// that follow it are filed under it.
    void keyAsName(YYSType* value);
    /// The tree got deeper than MaxTreeDepth.
    void depthExceeded();

private:
    std::unique_ptr<TLexxerScanner> fScanner;
    std::unique_ptr<YPrinter> fPrinter;
    YYSType fRoot;
    bool fHasRoot = false;
};
