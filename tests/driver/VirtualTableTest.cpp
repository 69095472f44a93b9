// The in-memory table: rows and current row, the file round trip, and damaged files set aside.
#include "driver/VirtualTable.h"

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Exercises TVirtualTable with tables built in code and with files assembled byte by byte.
// sampleTable supplies an open, empty table with six fields, while tableFile wraps a payload so
// that a load gets past the header and checksum to the content itself. The file tests work in
// temporary directories. A load that fails is expected to throw EVirtualTableError, and for a
// damaged file the exception also names where the file was moved.
TVirtualTable sampleTable()
{
    TVirtualTable t;
    t.AddField(QStringLiteral("Name"), TVirtualTable::ftString, 5);
    t.AddField(QStringLiteral("Memo"), TVirtualTable::ftMemo);
    t.AddField(QStringLiteral("N"), TVirtualTable::ftInteger);
    t.AddField(QStringLiteral("F"), TVirtualTable::ftFloat);
    t.AddField(QStringLiteral("B"), TVirtualTable::ftBoolean);
    t.AddField(QStringLiteral("D"), TVirtualTable::ftDateTime);
    t.Open();
    return t;
}

// Bit-by-bit CRC-32 in its reflected form, starting from all ones and inverted at the end, so
// empty data gives 0. It must agree with the checksum the loader computes, or handmade files would
// be rejected before their rows are looked at.
quint32 crc32Of(const QByteArray& data)
{
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : data) {
        // The cast matters where char is signed: a byte of 0x80 or more would otherwise be
        // sign-extended and disturb the upper 24 bits.
        c ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

// A file with a valid header and checksum around the given payload.
QByteArray tableFile(const QByteArray& payload)
{
    QByteArray file("TSVT");
    // Append mode puts the numbers after the four letters already in the array; the default mode
    // for writing would not keep them in front.
    QDataStream out(&file, QIODevice::Append);
    out << TVirtualTable::FormatVersion << quint32(payload.size()) << crc32Of(payload);
    return file + payload;
}

} // namespace

TEST(VirtualTable, RowCountsTheBytesCannotHoldAreDamageFoundAtOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("params.vtd"));
    QByteArray noFields;
    {
        QDataStream out(&noFields, QIODevice::WriteOnly);
        // No fields and 4,294,967,295 rows, with a single byte left to hold them.
        out << quint32(0) << quint32(0xFFFFFFFFu) << quint8(0);
    }
    QByteArray oneField;
    {
        QDataStream out(&oneField, QIODevice::WriteOnly);
        // Pins how the field name is encoded, so the bytes do not change with the Qt release.
        out.setVersion(QDataStream::Qt_6_0);
        out << quint32(1) << QStringLiteral("Name") << quint8(TVirtualTable::ftString) << qint32(5)
            << quint32(0xFFFFFFFFu) << quint8(1);
    }
    // 4 letters, 4 bytes each for version, size and checksum, then a 9-byte payload: 4 + 12 + 9 =
    // 25.
    EXPECT_EQ(tableFile(noFields).size(), 25);
    for (const QByteArray& payload : {noFields, oneField}) {
        const QByteArray bytes = tableFile(payload);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        TVirtualTable loaded;
        try {
            loaded.LoadFromFile(path);
            FAIL() << "a row count larger than the file accepted";
        } catch (const EVirtualTableError& e) {
            // This wording shows that the load got as far as the rows and did not stop at the
            // header or checksum.
            EXPECT_TRUE(e.Message().contains(QLatin1String("rows are damaged"))) << e.Message().toStdString();
            QFile::remove(e.SetAsidePath());
        }
    }
}

TEST(VirtualTable, RowsAndCursor)
{
    TVirtualTable t = sampleTable();
    EXPECT_TRUE(t.Eof());
    // Only three of six values are given; the fields left out become NULL, which the check on F
    // below relies on.
    t.Append({QStringLiteral("abcdefg"), QStringLiteral("x"), 1});
    t.Append({QStringLiteral("b")});
    t.Append({QStringLiteral("c")});
    // Append makes the new row current, and field names match regardless of case.
    EXPECT_EQ(t.FieldAsString(QStringLiteral("name")), QStringLiteral("c"));
    t.First();
    EXPECT_EQ(t.FieldAsString(QStringLiteral("Name")), QStringLiteral("abcde"));   // cut to the field's size
    EXPECT_FALSE(t.FieldValue(QStringLiteral("F")).isValid());                      // NULL
    t.Next();
    // Deleting "b" leaves the cursor on the row that moves into its place, "c", so one more Next
    // reaches the end.
    t.Delete();
    EXPECT_EQ(t.RecordCount(), 2);
    EXPECT_EQ(t.FieldAsString(QStringLiteral("Name")), QStringLiteral("c"));
    t.Next();
    EXPECT_TRUE(t.Eof());
    EXPECT_THROW(t.FieldValue(QStringLiteral("nope")), EVirtualTableError);
}

TEST(VirtualTable, FileRoundTripKeepsTypesNullsAndOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.vtd"));
    TVirtualTable t = sampleTable();
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);
    // The integer is -(2^53 + 1), which a double cannot hold exactly, so a detour through floating
    // point would show. The memo starts with a zero character to catch code that stops at one.
    t.Append({QStringLiteral("é'\\"), QString(QChar(0)) + QStringLiteral("line\nbreak"), Q_INT64_C(-9007199254740993), 1.25, true, when});
    t.Append({QString(), QVariant(), QVariant(), QVariant(), false, QVariant()});
    t.SaveToFile(path);
    // Neither the group nor others may read the saved file.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);

    TVirtualTable back;
    back.LoadFromFile(path);
    ASSERT_EQ(back.FieldCount(), 6);
    EXPECT_EQ(back.FieldDefs().at(0).Size, 5);
    ASSERT_EQ(back.RecordCount(), 2);
    EXPECT_EQ(back.Value(0, 0).toString(), QStringLiteral("é'\\"));
    EXPECT_EQ(back.Value(0, 1).toString(), QString(QChar(0)) + QStringLiteral("line\nbreak"));
    EXPECT_EQ(back.Value(0, 2).toLongLong(), Q_INT64_C(-9007199254740993));
    EXPECT_EQ(back.Value(0, 3).toDouble(), 1.25);
    EXPECT_TRUE(back.Value(0, 4).toBool());
    EXPECT_EQ(back.Value(0, 5).toDateTime(), when);
    EXPECT_FALSE(back.Value(1, 1).isValid());
    EXPECT_FALSE(back.Value(1, 4).toBool());
    // toBool also gives false for a NULL, so only isValid tells a stored false from a missing
    // value.
    EXPECT_TRUE(back.Value(1, 4).isValid());

    // a table with fields of its own takes the file's columns by name
    TVirtualTable narrow;
    // "n" finds the file's "N" despite the case and its different position, while "extra" has no
    // counterpart in the file and stays NULL.
    narrow.AddField(QStringLiteral("n"), TVirtualTable::ftInteger);
    narrow.AddField(QStringLiteral("extra"), TVirtualTable::ftString);
    narrow.LoadFromFile(path);
    EXPECT_EQ(narrow.Value(0, 0).toLongLong(), Q_INT64_C(-9007199254740993));
    EXPECT_FALSE(narrow.Value(0, 1).isValid());
}

TEST(VirtualTable, DamagedFileIsSetAsideAndReported)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("params.vtd"));
    TVirtualTable t = sampleTable();
    t.Append({QStringLiteral("a")});
    t.SaveToFile(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    file.close();

    // The second case proves something only while the byte it replaces is not already 0x7f. The
    // last is an empty file, which counts as damage too.
    const QList<QByteArray> damaged = {
        good.left(good.size() - 3),                            // truncated
        QByteArray(good).replace(good.size() - 2, 1, "\x7f"), // a changed byte
        QByteArray("not a table at all"),
        QByteArray(),
    };
    for (const QByteArray& bytes : damaged) {
        // Written anew for each case, since the previous load moved the file away from this path.
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();
        TVirtualTable loaded = sampleTable();
        // Gives the failed load something to lose: the count of 1 is checked after the exception.
        loaded.Append({QStringLiteral("kept")});
        try {
            loaded.LoadFromFile(path);
            FAIL() << "damaged file accepted";
        } catch (const EVirtualTableError& e) {
            EXPECT_TRUE(e.Message().contains(path));
            EXPECT_FALSE(e.SetAsidePath().isEmpty());
            EXPECT_TRUE(QFile::exists(e.SetAsidePath()));
            EXPECT_FALSE(QFile::exists(path));
            QFile::remove(e.SetAsidePath());
        }
        EXPECT_EQ(loaded.RecordCount(), 1);   // the rows in memory are untouched
    }
    // A file that does not exist raises the same exception type instead of loading as an empty
    // table.
    TVirtualTable missing;
    EXPECT_THROW(missing.LoadFromFile(dir.filePath(QStringLiteral("none.vtd"))), EVirtualTableError);
}
