#pragma once
// SQL layer of the DDL parser base: comments, the "||" operator, the terminator test,
// connection options read from the script and dependency linking after a parse.
#include "sync/engine/parser/CustomParser.h"

#include <initializer_list>

/// Parser base of the SQL dialects.
class TCustomSQLParser : public TCustomParser {
public:
    explicit TCustomSQLParser(TObjs* aObjs);
    ~TCustomSQLParser() override;

    QString ClassName() const override { return QStringLiteral("TCustomSQLParser"); }

    /// Copies the connection options a script read into the container.
    void AfterParseScript() override;
    /// Links indexes and constraints to their tables, columns and referenced keys.
    void Link_Depend() override;

    /// What the script says about the connection (the database of a USE statement, ...).
    TConnectionOptions* ConnectionOptions() const { return fConnectionOptions.get(); }
    /// Returns the name unchanged (generated DDL quotes through the engine's quoting).
    virtual QString QuoteIdent(const QString& aIdent) const { return aIdent; }
    /// Hook run for each domain after an extraction from files; empty.
    virtual void ParseObjBody(TDbObj* aObj) {}
    /// Hook run for each domain after an extraction from a text; empty.
    virtual void ParseObjTxt(TDbObj* aObj) {}

    /// Text of the last comment read, without its delimiters.
    QString Comment;

protected:
    void ScanSymbol() override;
    bool SkipBlanks() override;
    /// Reads a "--" or "/*" comment into `Comment`.
    virtual void ReadComment();
    /// Reads symbols until the current one is of a kind in the list (the current one counts).
    virtual void SkipToSymbols(std::initializer_list<unsigned char> kinds);
    /// The text from `pos` to the start of the current symbol, trimmed.
    virtual QString TextFrom(int pos) const;

    std::unique_ptr<TConnectionOptions> fConnectionOptions;
};
