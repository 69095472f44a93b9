// The in-program file store: byte-identical round trips, the stored form and damaged items.
#include "platform/MxStorage.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <zlib.h>

#include <gtest/gtest.h>

namespace {

// Builds repeatable test data: the fixed seed gives the same bytes for the same size on each run.
// Every seventh byte is random and the rest cycle through the letters a to m, so the data
// compresses, but not down to almost nothing.
QByteArray sample(qsizetype n)
{
    // Left uninitialized because the loop writes each byte.
    QByteArray bytes(n, Qt::Uninitialized);
    QRandomGenerator gen(42);
    for (qsizetype i = 0; i < n; ++i)
        bytes[i] = char(i % 7 == 0 ? gen.generate() : 'a' + i % 13);
    return bytes;
}

QByteArray saved(const TmxStoredItem& item)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    item.SaveToStream(&out);
    return out.data();
}

// Unpacks with zlib directly rather than through the store, so the stored form is checked
// independently. An empty result means that unpacking failed.
QByteArray inflated(const QByteArray& stored)
{
    // uncompress needs its room up front. Twenty times the input is enough for sample(), whose
    // random bytes limit how far it shrinks; other data might need more.
    QByteArray out(stored.size() * 20 + 1024, '\0');
    // Holds the capacity going in and the real unpacked length coming out.
    uLongf len = uLongf(out.size());
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &len, reinterpret_cast<const Bytef*>(stored.constData()),
                   uLong(stored.size())) != Z_OK)
        return {};
    out.resize(qsizetype(len));
    return out;
}

} // namespace

TEST(MxStorage, RoundTripsAtEveryLevel)
{
    for (TmxCompressionLevel level : {clNone, clFastest, clDefault, clMax}) {
        for (qsizetype n : {qsizetype(0), qsizetype(1), qsizetype(66), qsizetype(1024 * 1024)}) {
            SCOPED_TRACE(testing::Message() << "level " << level << " size " << n);
            TmxStorage store;
            TmxStoredItem* item = store.Add();
            item->SetCompression(level);
            const QByteArray bytes = sample(n);
            item->LoadFromBytes(bytes);
            EXPECT_EQ(saved(*item), bytes);
            if (n == 0) {
                // An empty item has no property at all, not even a zero count, so the checks on
                // the stored form are skipped for it.
                EXPECT_TRUE(item->StoredItemProperty().isEmpty());
                EXPECT_EQ(item->AsStream()->readAll(), QByteArray());
                continue;
            }
            EXPECT_EQ(item->FileSize(), n);
            if (level == clNone) {
                // Uncompressed data is stored bare, without the inner length that the compressed
                // form carries.
                EXPECT_EQ(item->StoredData(), bytes);
            } else {
                const QByteArray content = inflated(item->StoredData());
                // Stops before the four-byte read below if unpacking failed. The content is a
                // little-endian length and then the bytes: 66 bytes of input unpack to 70.
                ASSERT_GE(content.size(), 4);
                EXPECT_EQ(qFromLittleEndian<quint32>(content.constData()), quint32(n));
                EXPECT_EQ(content.mid(4), bytes);
            }
            // The form-file property reads back into an item giving the same bytes.
            TmxStoredItem copy;
            // The level is passed along with the property and has to match how the data was
            // packed. This must come before AsStream, which changes the item to clNone.
            copy.SetStoredItemProperty(item->StoredItemProperty(), level, QStringLiteral("f.bin"), item->FileSize());
            EXPECT_EQ(saved(copy), bytes);
            // AsStream unpacks once and for good; twice gives the same bytes.
            EXPECT_EQ(item->AsStream()->readAll(), bytes);
            // The second call must start again at the beginning, although the first read to the
            // end.
            EXPECT_EQ(item->AsStream()->readAll(), bytes);
            EXPECT_EQ(item->Compression(), clNone);
            EXPECT_EQ(item->Size(), item->FileSize());
        }
    }
}

TEST(MxStorage, DamagedItemsGiveAnErrorNeverAReadPastTheEnd)
{
    TmxStoredItem item;
    item.LoadFromBytes(sample(5000));
    const QByteArray property = item.StoredItemProperty();
    const QByteArray data = item.StoredData();

    TmxStoredItem target;
    // Property count larger or smaller than its bytes; truncated compressed data.
    QByteArray longer = property;
    // Only the leading four-byte count is overwritten; it now claims ten bytes more than follow.
    qToLittleEndian<quint32>(quint32(data.size() + 10), longer.data());
    EXPECT_THROW(target.SetStoredItemProperty(longer, clDefault, {}, 5000), EmxStorageError);
    // The opposite case: the count is right, but the last three bytes are gone.
    EXPECT_THROW(target.SetStoredItemProperty(property.left(property.size() - 3), clDefault, {}, 5000),
                 EmxStorageError);
    // Two bytes are too short even for the count itself.
    EXPECT_THROW(target.SetStoredItemProperty(property.left(2), clDefault, {}, 5000), EmxStorageError);

    // A compressed stream whose inner count claims more (or fewer) bytes than it holds.
    for (quint32 claimed : {quint32(6000), quint32(10), quint32(0xffffffff)}) {
        QByteArray inner(4, '\0');
        qToLittleEndian<quint32>(claimed, inner.data());
        inner += sample(5000);
        // compressBound gives the worst-case packed size, so compress has enough room; the array
        // is then cut to the length really used.
        QByteArray packed(compressBound(uLong(inner.size())), '\0');
        uLongf len = uLongf(packed.size());
        compress(reinterpret_cast<Bytef*>(packed.data()), &len, reinterpret_cast<const Bytef*>(inner.constData()),
                 uLong(inner.size()));
        packed.resize(qsizetype(len));
        QByteArray prop(4, '\0');
        // The outer count is correct here, so only the check of the inner length can reject the
        // item.
        qToLittleEndian<quint32>(quint32(packed.size()), prop.data());
        EXPECT_THROW(target.SetStoredItemProperty(prop + packed, clDefault, {}, 5000), EmxStorageError) << claimed;
    }
    // Garbage in place of a zlib stream.
    QByteArray garbage(4, '\0');
    // The count matches the eight bytes that follow, so the error has to come from unpacking and
    // not from the length check.
    qToLittleEndian<quint32>(8, garbage.data());
    EXPECT_THROW(target.SetStoredItemProperty(garbage + "notzlib!", clDefault, {}, 8), EmxStorageError);
}

TEST(MxStorage, NamesLookupsAndRatios)
{
    TmxStorage store;
    TmxStoredItem* a = store.Add();
    TmxStoredItem* b = store.Add();
    EXPECT_EQ(a->Name(), QStringLiteral("mxStoredItem1"));
    EXPECT_EQ(b->Name(), QStringLiteral("mxStoredItem2"));
    // Names are unique regardless of letter case, so this clashes with the first item.
    EXPECT_THROW(b->SetName(QStringLiteral("MXSTOREDITEM1")), EmxStorageError);
    b->SetName(QStringLiteral("MxStoredItem2"));
    EXPECT_EQ(b->Name(), QStringLiteral("mxStoredItem2")); // same name in other case: unchanged
    EXPECT_EQ(store.ItemByName(QStringLiteral("MXSTOREDITEM2")), b);
    // An index just past the end or below zero gives a null pointer, not an exception.
    EXPECT_EQ(store.ItemByIndex(store.Count()), nullptr);
    EXPECT_EQ(store.ItemByIndex(-1), nullptr);
    EXPECT_EQ(TmxStorage::VersionText(), QStringLiteral("1.2"));
    // With nothing loaded the ratio is a fixed "100%"; once there is data it has two decimals, as
    // in "100.00%" below.
    EXPECT_EQ(a->Ratio(), QStringLiteral("100%"));
    EXPECT_EQ(store.Ratio(), QStringLiteral("100%"));

    QTemporaryDir dir;
    QFile src(dir.filePath(QStringLiteral("in.txt")));
    ASSERT_TRUE(src.open(QIODevice::WriteOnly));
    src.write(QByteArray(200, 'x'));
    // Closing flushes the file, so that LoadFromFile sees all 200 bytes.
    src.close();
    a->LoadFromFile(src.fileName());
    // Only the bare file name is kept, without the directory; the lookup by it ignores case.
    EXPECT_EQ(a->FileName(), QStringLiteral("in.txt"));
    EXPECT_EQ(store.ItemByFileName(QStringLiteral("IN.TXT")), a);
    EXPECT_EQ(a->Ratio(), QString::asprintf("%.2f%%", a->Size() * 100.0 / 200));
    // Changing the level of a loaded item converts its stored data: the size becomes 200, and 200
    // * 100 / 200 gives 100.00.
    a->SetCompression(clNone);
    EXPECT_EQ(a->Ratio(), QStringLiteral("100.00%"));

    // The second item has no file name: it fails, the first is still written.
    QStringList failed;
    store.OnExtractError = [&](TmxStorage*, const QString&, const QString& name) { failed << name; };
    // Neither "out" nor "deep" exists yet in the temporary directory, so extraction has to create
    // both. One failed item is enough to make the result false.
    EXPECT_FALSE(store.ExtractTo(dir.filePath(QStringLiteral("out/deep"))));
    EXPECT_EQ(failed, QStringList{QString()});
    QFile out(dir.filePath(QStringLiteral("out/deep/in.txt")));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), QByteArray(200, 'x'));
}
