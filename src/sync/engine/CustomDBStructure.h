#pragma once
// The component that holds one side's container.
#include "sync/engine/CustomObjs.h"
#include <QObject>

class TCustomExtract;

/// Holds one container. An extractor that fills it attaches itself and installs its name
/// filter, log and error hooks here.
class TCustomDBStructure : public QObject {
    Q_OBJECT
public:
    explicit TCustomDBStructure(QObject* aOwner = nullptr);
    ~TCustomDBStructure() override;

    /// Clears the container.
    virtual void Clear();

    TCustomObjs* Objs() const { return fObjs; }
    TCustomExtract* Extractor() const { return fExtractor; }
    void SetExtractor(TCustomExtract* value) { fExtractor = value; }
    const QString& db_prefix() const { return fdb_prefix; }
    void Setdb_prefix(const QString& value) { fdb_prefix = value; }
    /// Why the last extraction left the container incomplete (a parse error with its place,
    /// a file not read); empty when it was read whole. Clear() empties it.
    const QString& ExtractError() const { return fExtractError; }
    void SetExtractError(const QString& value) { fExtractError = value; }
    TDatabaseType DatabaseType() const;
    void SetDatabaseType(TDatabaseType value);

    /// The extractor's name filter (its acceptance of an object's name for its kind).
    std::function<bool(TDbObj* obj)> OnExtractorAccept;
    /// The extractor's log event.
    TLogNextLineEvent OnExtractorLogNextLine;
    /// The extractor's error output.
    std::function<void(const QString& text)> OnExtractorError;

protected:
    TCustomObjs* fObjs = nullptr;
    TCustomExtract* fExtractor = nullptr;
    QString fdb_prefix;
    QString fExtractError;
};
