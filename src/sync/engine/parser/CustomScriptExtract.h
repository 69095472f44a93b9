#pragma once
// The script extractor: fills a structure by parsing script files or a given text.
#include "sync/engine/parser/CustomExtract.h"
#include <functional>

class TObjs;

class TCustomParser;

/// Extracts a structure from DDL scripts.
class TCustomScriptExtract : public TCustomExtract {
public:
    explicit TCustomScriptExtract(QObject* aOwner = nullptr);
    ~TCustomScriptExtract() override;

    QString ClassName() const override { return QStringLiteral("TCustomScriptExtract"); }

    /// The file names as one text (names in double quotes, separated by a blank).
    QString ScriptFileName() const { return fScriptFileName; }
    /// Sets the text and expands it into ScriptFileNames (wildcards allowed).
    void SetScriptFileName(const QString& v);
    /// The expanded file names.
    QStringList ScriptFileNames() const { return fScriptFileNames; }
    /// Sets the names; ScriptFileName becomes their joined text.
    void SetScriptFileNames(const QStringList& v);
    /// The lines of the file being loaded (handed over to the parser once it reads them).
    const QStringList& Script() const { return fScript; }
    /// The parser (exists while a structure is linked).
    TCustomParser* Parser() const { return fParser.get(); }

    /// Loads a file's text instead of the extractor (sets Loaded).
    TLoadScriptEvent OnLoadScript;

    void SetDBStructure(TCustomDBStructure* value) override;
    void SetOnErrorMessage(const TErrorMessageEvent& v) override;

    /// Parses the files of ScriptFileNames; True when the structure was filled without errors.
    bool ExtractDatabase() override;
    /// Parses a given text; True when the structure was filled without errors.
    bool ExtractDatabase(const QStringList& AScript);
    /// Parses a given text, taking its lines over (each is let go once the parser holds it);
    /// True when the structure was filled without errors.
    bool ExtractDatabase(QStringList&& AScript);

    /// Splits a file-name text into names and expands each (wildcards, by directory search).
    static void SplitFileNames(const QString& text, QStringList& list);
    /// Each name in double quotes, separated by one blank.
    static QString JoinFileNames(const QStringList& list);

protected:
    /// Clears the structure, runs \a parse into its container and finishes the structure; True
    /// when it was filled without errors.
    bool ExtractText(const std::function<void(TObjs*)>& parse);
    TMsgManager* GetMsgManager() const override;
    /// Makes the parser for the linked structure.
    virtual void CreateParser();
    /// Hook before each parse; empty.
    virtual void BeforeParse() {}
    /// Runs the post-parse hooks and the dependency linking.
    void FinishParse(bool fromFiles);

    QStringList fScript;
    QString fScriptFileName;
    QStringList fScriptFileNames;
    std::unique_ptr<TCustomParser> fParser;
};
