// The BLOB file of data scripts: references, the move of binary literals into the file, and
// which names SET BLOBFILE accepts.
#include "sync/data/DataScript.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(DataScript, BinaryLiteralsMoveIntoTheBlobFileOneAfterAnother)
{
    QTemporaryDir dir;
    TBlobFileWriter blobs;
    ASSERT_TRUE(blobs.Open(dir.filePath(QStringLiteral("r.lob"))));
    const QByteArray a(256, '\xAB'), b = QByteArray::fromHex("000102030405060708090A0B0C0D0E0F");
    QString sql = QStringLiteral("INSERT INTO `x'y` (c, d, e, f) VALUES (X'%1', 'X''00''', x'%2', X'')")
                      .arg(QString::fromLatin1(a.toHex()), QString::fromLatin1(b.toHex()));
    ASSERT_TRUE(MoveBinaryLiteralsToBlobFile(sql, blobs));
    ASSERT_TRUE(blobs.Close());
    // The quoted name and the string stay as they were; the empty value is a reference too.
    EXPECT_EQ(sql, QStringLiteral("INSERT INTO `x'y` (c, d, e, f) VALUES (:h00000000_00000100, 'X''00''', "
                                  ":h00000100_00000010, :h00000110_00000000)"));
    QFile f(dir.filePath(QStringLiteral("r.lob")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), a + b);
    EXPECT_EQ(BlobReference(26, 256), QStringLiteral(":h0000001A_00000100"));
}

TEST(DataScript, OnlyPlainFileNamesAreBlobFileNames)
{
    for (const char* ok : {"Result.LOB", "r.lob", "a b.lob"})
        EXPECT_TRUE(IsPlainBlobFileName(QString::fromUtf8(ok))) << ok;
    for (const char* bad : {"", ".", "..", "../r.lob", "sub/r.lob", "/tmp/r.lob", "sub\\r.lob", "C:r.lob", "a..b", "a'b.lob", "a;b.lob"})
        EXPECT_FALSE(IsPlainBlobFileName(QString::fromUtf8(bad))) << bad;
}
