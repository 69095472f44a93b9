/*
 * Packs file contents into named items in memory and unpacks them to streams, files or a binary
 * property. Loading from a file or from bytes ends in LoadFromStream, which stores the data raw or
 * deflated by the item's level; Bytes() reverses that for saving. The level and the stored bytes
 * therefore have to change together, or the data can no longer be decoded. The storage owns its
 * items, and an item asks its storage whether a new name is free. Failures are thrown as
 * EmxStorageError, which ExtractTo catches for each item so that one bad item does not stop the
 * rest.
 */
#include "platform/MxStorage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <zlib.h>

namespace {

int zlibLevel(TmxCompressionLevel level)
{
    switch (level) {
    case clNone:
        return Z_NO_COMPRESSION;
    case clFastest:
        return Z_BEST_SPEED;
    case clMax:
        return Z_BEST_COMPRESSION;
    // Leaves the switch for the return below, which also serves a value outside the enum.
    case clDefault:
        break;
    }
    return Z_DEFAULT_COMPRESSION;
}

// Five content bytes become nine bytes of input, starting 05 00 00 00, so the count is compressed
// together with the data.
QByteArray deflateBytes(const QByteArray& content, TmxCompressionLevel level)
{
    QByteArray input(4, '\0');
    qToLittleEndian<quint32>(quint32(content.size()), input.data());
    input += content;
    // bound goes in as the room available and comes back from compress2 as the size really used,
    // which is why the buffer is cut to it afterwards.
    uLongf bound = compressBound(uLong(input.size()));
    QByteArray out(qsizetype(bound), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &bound, reinterpret_cast<const Bytef*>(input.constData()),
                  uLong(input.size()), zlibLevel(level)) != Z_OK)
        throw EmxStorageError("Cannot compress stored item");
    out.resize(qsizetype(bound));
    return out;
}

// Inflates a stored form; the count at its head must match the bytes that follow exactly, and
// the output never grows past what the compressed data actually holds.
QByteArray inflateBytes(const QByteArray& stored)
{
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        throw EmxStorageError("Cannot decompress stored item");
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stored.constData()));
    zs.avail_in = uInt(stored.size());
    QByteArray out;
    char chunk[16384];
    int rc = Z_OK;
    // Stays -1 until the first four bytes are out and the count can be read.
    qint64 expected = -1;
    while (rc != Z_STREAM_END) {
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            // z_stream has no destructor, so inflateEnd has to run before each throw from here on.
            inflateEnd(&zs);
            throw EmxStorageError("Damaged stored item");
        }
        out.append(chunk, qsizetype(sizeof chunk - zs.avail_out));
        if (expected < 0 && out.size() >= 4)
            expected = qint64(qFromLittleEndian<quint32>(out.constData()));
        // Checked after every chunk, so data that unpacks to more than its count is stopped at
        // most one 16384-byte chunk past it.
        if (expected >= 0 && out.size() > expected + 4) {
            inflateEnd(&zs);
            throw EmxStorageError("Damaged stored item: more data than its length");
        }
        // Input used up with output room to spare means the stream was cut short. With a full
        // chunk, more output may still be waiting, so the loop goes on.
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
            inflateEnd(&zs);
            throw EmxStorageError("Damaged stored item: data ends early");
        }
    }
    inflateEnd(&zs);
    // A count of 5 needs exactly 9 bytes of output. Bytes left over behind the end of the zlib
    // stream are rejected too.
    if (expected < 0 || out.size() != expected + 4 || zs.avail_in != 0)
        throw EmxStorageError("Damaged stored item: length does not match its data");
    return out.mid(4);
}

QString percent(qint64 part, qint64 whole)
{
    // Avoids a division by zero for empty items; otherwise 50 of 200 gives "25.00%".
    if (whole == 0)
        return QStringLiteral("100%");
    return QString::asprintf("%.2f%%", double(part) / double(whole) * 100.0);
}

} // namespace

// --- TmxStoredItem -------------------------------------------------------------------------------

TmxStoredItem::TmxStoredItem(TmxStorage* storage) : FStorage(storage) {}

void TmxStoredItem::SetName(const QString& name)
{
    // A name that differs only in letter case counts as the same and leaves the old spelling.
    // Without this return, the search below would find the item itself and throw.
    if (name.compare(FName, Qt::CaseInsensitive) == 0)
        return;
    if (FStorage && FStorage->ItemByName(name))
        throw EmxStorageError("Duplicated stored item name");
    FName = name;
}

void TmxStoredItem::SetCompression(TmxCompressionLevel level)
{
    if (level == FCompression)
        return;
    // The bytes must be unpacked before the level changes, because Bytes() decodes by the current
    // level. Storing them again also runs the load callbacks.
    const QByteArray bytes = Bytes();
    FCompression = level;
    LoadFromBytes(bytes);
}

QString TmxStoredItem::Ratio() const
{
    return percent(Size(), FFileSize);
}

// Wraps the bytes in a buffer so that they take the same path, with the same limit and callbacks,
// as any other source.
void TmxStoredItem::LoadFromBytes(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    LoadFromStream(&buffer);
}

void TmxStoredItem::LoadFromStream(QIODevice* source)
{
    // The item's own stream may be reading FData, so it is closed before the data goes.
    FStream.close();
    FData.clear();
    // A null or empty source leaves the item without data, and no callback runs.
    if (!source || source->size() == 0)
        return;
    source->seek(0);
    if (OnBeforeLoad)
        OnBeforeLoad(this, source);
    // Reading starts at the position where the callback left the source.
    const QByteArray bytes = source->readAll();
    // The size must fit the 32-bit signed FFileSize, with room for the four count bytes put in
    // front.
    if (bytes.size() > 0x7fffffff - 4)
        throw EmxStorageError("File too large for a stored item");
    FFileSize = qint32(bytes.size());
    FData = FCompression == clNone ? bytes : deflateBytes(bytes, FCompression);
    if (OnAfterLoad)
        OnAfterLoad(this);
}

QByteArray TmxStoredItem::Bytes() const
{
    // Empty data is no zlib stream, so inflating it would be reported as damage.
    if (FCompression == clNone || FData.isEmpty())
        return FData;
    return inflateBytes(FData);
}

void TmxStoredItem::SaveToStream(QIODevice* target) const
{
    if (!target)
        return;
    if (OnBeforeSave)
        OnBeforeSave(const_cast<TmxStoredItem*>(this), target);
    // Everything is unpacked and checked before the first write, so a damaged item puts nothing
    // into the target.
    const QByteArray bytes = Bytes();
    if (target->write(bytes) != bytes.size())
        throw EmxStorageError("Cannot write stored item: " + target->errorString().toStdString());
    if (OnAfterSave)
        OnAfterSave(const_cast<TmxStoredItem*>(this));
}

void TmxStoredItem::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EmxStorageError(QStringLiteral("Cannot open %1: %2").arg(fileName, file.errorString()).toStdString());
    LoadFromStream(&file);
    // Only the last part of the path is kept, and only after the load succeeded. OnAfterLoad
    // therefore still sees the previous file name.
    FFileName = QFileInfo(fileName).fileName();
}

void TmxStoredItem::SaveToFile(const QString& fileName) const
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EmxStorageError(QStringLiteral("Cannot create %1: %2").arg(fileName, file.errorString()).toStdString());
    // If this throws, commit() is not reached and a file already at that path keeps its content.
    SaveToStream(&file);
    if (!file.commit())
        throw EmxStorageError(QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString()).toStdString());
}

QIODevice* TmxStoredItem::AsStream()
{
    if (FCompression != clNone) {
        // Unpacked while the old level still applies; only then is the item marked as raw.
        FData = Bytes();
        FCompression = clNone;
    }
    // QBuffer does not take a new buffer while it is open. The stream reads FData directly, so a
    // later load closes it.
    FStream.close();
    FStream.setBuffer(&FData);
    FStream.open(QIODevice::ReadOnly);
    FStream.seek(0);
    return &FStream;
}

void TmxStoredItem::Assign(const TmxStoredItem& other)
{
    Tag = other.Tag;
    FStream.close();
    FData = other.FData;
}

QByteArray TmxStoredItem::StoredItemProperty() const
{
    if (FData.isEmpty())
        return {};
    QByteArray out(4, '\0');
    // This counts the stored bytes, not the unpacked ones: 20 stored bytes give 24, starting 14 00
    // 00 00.
    qToLittleEndian<quint32>(quint32(FData.size()), out.data());
    return out + FData;
}

void TmxStoredItem::SetStoredItemProperty(const QByteArray& property, TmxCompressionLevel level,
                                          const QString& fileName, qint32 fileSize)
{
    FStream.close();
    FCompression = level;
    FFileName = fileName;
    FFileSize = fileSize;
    // The data is set only at the very end, so when a check throws, the item holds no data.
    FData.clear();
    if (property.isEmpty())
        return;
    // The length test comes first, since reading the count needs four bytes.
    if (property.size() < 4 || qint64(qFromLittleEndian<quint32>(property.constData())) != property.size() - 4)
        throw EmxStorageError("Damaged stored item: length does not match its data");
    QByteArray data = property.mid(4);
    // Unpacks the data once just to check it, so damage shows up here and not at the first use.
    if (level != clNone && inflateBytes(data).size() != fileSize)
        throw EmxStorageError("Damaged stored item: size does not match its data");
    FData = std::move(data);
}

// --- TmxStorage ----------------------------------------------------------------------------------

QString TmxStorage::VersionText()
{
    // 258 >> 8 is 1 and 258 & 0xff is 2.
    return QStringLiteral("%1.%2").arg(Version >> 8).arg(Version & 0xff);
}

TmxStoredItem* TmxStorage::Add()
{
    int n = 1;
    // Gaps are filled: with numbers 1 and 3 taken, the new item gets 2.
    while (ItemByName(QStringLiteral("mxStoredItem%1").arg(n)))
        ++n;
    auto item = std::make_unique<TmxStoredItem>(this);
    item->FName = QStringLiteral("mxStoredItem%1").arg(n);
    FItems.push_back(std::move(item));
    // The pointer stays good when the list grows, because the vector moves only the unique_ptr and
    // not the item.
    return FItems.back().get();
}

TmxStoredItem* TmxStorage::ItemByIndex(int index) const
{
    return index >= 0 && index < Count() ? FItems[size_t(index)].get() : nullptr;
}

TmxStoredItem* TmxStorage::ItemByName(const QString& name) const
{
    for (const auto& item : FItems)
        if (item->FName.compare(name, Qt::CaseInsensitive) == 0)
            return item.get();
    return nullptr;
}

TmxStoredItem* TmxStorage::ItemByFileName(const QString& fileName) const
{
    // File names need not be unique; the first match in order of adding is returned.
    for (const auto& item : FItems)
        if (item->FFileName.compare(fileName, Qt::CaseInsensitive) == 0)
            return item.get();
    return nullptr;
}

qint64 TmxStorage::Size() const
{
    qint64 total = 0;
    for (const auto& item : FItems)
        total += item->Size();
    return total;
}

qint64 TmxStorage::OriginalSize() const
{
    qint64 total = 0;
    for (const auto& item : FItems)
        total += item->FileSize();
    return total;
}

QString TmxStorage::Ratio() const
{
    // Worked out from the totals, so large files weigh more than small ones.
    return percent(Size(), OriginalSize());
}

bool TmxStorage::ExtractTo(const QString& path)
{
    bool ok = true;
    for (const auto& item : FItems) {
        // Built anew for each item, because the callback may change the folder, the name or both,
        // and that must not carry over to the next one.
        QString folder = QDir::cleanPath(path) + QLatin1Char('/');
        QString fileName = item->FileName();
        bool can = true;
        if (OnBeforeExtract)
            OnBeforeExtract(this, folder, fileName, can);
        // An item refused by the callback is passed over and does not count as a failure.
        if (!can || !QDir().mkpath(folder))
            continue;
        try {
            item->SaveToFile(folder + fileName);
            if (OnAfterExtract)
                OnAfterExtract(this, folder, fileName);
        } catch (const EmxStorageError&) {
            // The loop goes on with the next item; the result just remembers that one failed.
            ok = false;
            if (OnExtractError)
                OnExtractError(this, folder, fileName);
        }
    }
    return ok;
}
