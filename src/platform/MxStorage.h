#pragma once
// A small store of files kept inside the program: each item holds one file's bytes, normally
// zlib-compressed. Stored form of a compressed item: a zlib stream whose content is the
// uncompressed byte count (32-bit little-endian) followed by those bytes.
#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class QIODevice;
class TmxStorage;

/// A damaged stored item, a duplicated name or a file that cannot be read or written.
class EmxStorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum TmxCompressionLevel { clNone, clFastest, clDefault, clMax };

class TmxStoredItem {
public:
    explicit TmxStoredItem(TmxStorage* storage = nullptr);

    int Tag = 0;
    QString Name() const { return FName; }
    /// Renames the item; another item of the store with that name (any letter case) throws
    /// "Duplicated stored item name".
    void SetName(const QString& name);
    QString FileName() const { return FFileName; }
    qint32 FileSize() const { return FFileSize; }
    TmxCompressionLevel Compression() const { return FCompression; }
    /// Re-encodes the data at the new level.
    void SetCompression(TmxCompressionLevel level);

    /// Byte count of the stored form.
    qint64 Size() const { return FData.size(); }
    /// Size / FileSize x 100 with two decimals and "%"; "100%" when FileSize is 0.
    QString Ratio() const;
    /// The stored form of the data.
    const QByteArray& StoredData() const { return FData; }

    /// Stores the bytes of the source (read from its start); FileSize becomes their count.
    void LoadFromStream(QIODevice* source);
    void LoadFromBytes(const QByteArray& bytes);
    /// Writes the uncompressed bytes to the target. Throws on damaged data.
    void SaveToStream(QIODevice* target) const;
    /// The uncompressed bytes. Throws on damaged data.
    QByteArray Bytes() const;
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName) const;
    /// Unpacks the item for good (Compression becomes clNone) and returns its own stream,
    /// rewound; the item keeps ownership.
    QIODevice* AsStream();
    /// Copies Tag and the stored data.
    void Assign(const TmxStoredItem& other);

    /// The form-file binary property "StoredItem": count (u32 LE) + stored form; empty when
    /// the item holds nothing.
    QByteArray StoredItemProperty() const;
    /// Reads that property back as it was written at the given level, with the file facts.
    /// Throws when the count disagrees with the bytes.
    void SetStoredItemProperty(const QByteArray& property, TmxCompressionLevel level, const QString& fileName,
                               qint32 fileSize);

    std::function<void(TmxStoredItem*, QIODevice*)> OnBeforeLoad, OnBeforeSave;
    std::function<void(TmxStoredItem*)> OnAfterLoad, OnAfterSave;

private:
    friend class TmxStorage;
    TmxStorage* FStorage;
    QString FName;
    QString FFileName;
    qint32 FFileSize = 0;
    TmxCompressionLevel FCompression = clDefault;
    QByteArray FData;
    QBuffer FStream;
};

class TmxStorage {
public:
    TmxStorage() = default;
    TmxStorage(const TmxStorage&) = delete;
    TmxStorage& operator=(const TmxStorage&) = delete;

    /// The format version: 258, shown as "1.2".
    static constexpr int Version = 258;
    static QString VersionText();

    /// A new item named "mxStoredItem%d" with the first free number.
    TmxStoredItem* Add();
    int Count() const { return int(FItems.size()); }
    TmxStoredItem* ItemByIndex(int index) const;
    TmxStoredItem* ItemByName(const QString& name) const;
    TmxStoredItem* ItemByFileName(const QString& fileName) const;
    qint64 Size() const;
    qint64 OriginalSize() const;
    QString Ratio() const;
    /// Writes every item into the folder (created with its parents); True when none failed.
    bool ExtractTo(const QString& path);

    std::function<void(TmxStorage*, QString& path, QString& fileName, bool& canExtract)> OnBeforeExtract;
    std::function<void(TmxStorage*, const QString& path, const QString& fileName)> OnAfterExtract, OnExtractError;

private:
    std::vector<std::unique_ptr<TmxStoredItem>> FItems;
};
