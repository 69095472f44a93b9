// Number cells of a finished workbook given their exact text: the archive rebuilt around the
// changed worksheets, read back by Python's zipfile; failures leave the target as it was.
#include "data/XlsxNumberPatch.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs `script` with `args` as `sys.argv[1]` onwards and returns what it printed. Problems are
// recorded with EXPECT and do not stop the caller, which then gets whatever output there was,
// perhaps none. It needs an interpreter at exactly this path.
QByteArray runPython(const QString& script, const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
    // The exit code and the output are complete only once the process has ended, so the wait of up
    // to 60 seconds comes first.
    EXPECT_TRUE(p.waitForFinished(60000));
    // A failed `assert` in a script ends Python with a non-zero code, and its traceback on
    // standard error becomes the test's message.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// A workbook-like archive: two sheets of 4000 rows of number cells (their text long enough to
// span several blocks of the deflated stream), a stored entry and a deflated one besides.
void writeFixture(const QString& file)
{
    // In row r, column A holds r * n followed by ".5" and column B holds 0.3: A7 is 7.5 on sheet 1
    // and 49.5 on sheet 2. The untouched workbook entry lies between the two sheets, so a new size
    // for sheet 1 moves entries that must themselves stay the same.
    runPython(QStringLiteral(
                  "import sys, zipfile\n"
                  "def sheet(n):\n"
                  "    rows = ''.join('<row r=\"%d\"><c r=\"A%d\" s=\"1\"><v>%d.5</v></c><c r=\"B%d\"><v>0.3</v></c></row>'\n"
                  "                   % (r, r, r * n, r) for r in range(1, 4001))\n"
                  "    return '<worksheet><sheetData>' + rows + '</sheetData></worksheet>'\n"
                  "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                  "    z.writestr('[Content_Types].xml', '<Types/>', zipfile.ZIP_STORED)\n"
                  "    z.writestr('xl/worksheets/sheet1.xml', sheet(1), zipfile.ZIP_DEFLATED)\n"
                  "    z.writestr('xl/workbook.xml', '<workbook/>' * 500, zipfile.ZIP_DEFLATED)\n"
                  "    z.writestr('xl/worksheets/sheet2.xml', sheet(7), zipfile.ZIP_DEFLATED)\n"),
              {file});
}

// Patches eight cells on two sheets and lets Python compare the two archives: the same entries in
// the same order, the other entries equal in content, and no cell changed besides the eight.
TEST(XlsxNumberPatch, ChangesTheNamedCellsAndKeepsEverythingElse)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("in.xlsx")), target = dir.filePath(QStringLiteral("out.xlsx"));
    writeFixture(source);
    XlsxNumberPatch patch;
    // Rows counted from 0: row 0 is "A1". The first and last cells, and cells all through.
    for (quint32 row : {0u, 1u, 777u, 1999u, 3998u, 3999u})
        patch.Add(1, row, 1, "0.30000000000000004");
    // Sheets count from 1, rows and columns from 0: this is A1 of sheet 2, which held "7.5". The
    // new texts are longer than the old ones, so cells cannot simply be overwritten in place.
    patch.Add(2, 0, 0, "1.7976931348623157E+308");
    patch.Add(2, 2500, 1, "-2.2250738585072014E-308");
    // Asserted, because the script below opens the target and could report nothing useful without
    // it.
    ASSERT_TRUE(patch.Apply(source, target)) << patch.Error.toStdString();

    // `testzip` reads each entry and compares its checksum, returning None when all agree. The
    // cells of both sheets are then collected by name; the sets of names must be equal, and just
    // those whose text differs are printed as JSON.
    const QJsonDocument doc = QJsonDocument::fromJson(runPython(
        QStringLiteral("import json, re, sys, zipfile\n"
                       "a, b = zipfile.ZipFile(sys.argv[1]), zipfile.ZipFile(sys.argv[2])\n"
                       "assert b.testzip() is None\n"
                       "out = {'names': b.namelist(), 'same': [], 'cells': {}}\n"
                       "for n in a.namelist():\n"
                       "    if a.read(n) == b.read(n): out['same'].append(n)\n"
                       "for n in ('xl/worksheets/sheet1.xml', 'xl/worksheets/sheet2.xml'):\n"
                       "    old = dict(re.findall(r'<c r=\"(\\w+)\"[^>]*><v>([^<]*)</v>', a.read(n).decode()))\n"
                       "    new = dict(re.findall(r'<c r=\"(\\w+)\"[^>]*><v>([^<]*)</v>', b.read(n).decode()))\n"
                       "    assert old.keys() == new.keys()\n"
                       "    out['cells'][n] = {k: v for k, v in new.items() if old[k] != v}\n"
                       "print(json.dumps(out))\n"),
        {source, target}));
    const QJsonObject o = doc.object();
    // Arrays compare in order, so the entries must also keep their places in the archive.
    EXPECT_EQ(o.value(QStringLiteral("names")).toArray(),
              QJsonArray({QStringLiteral("[Content_Types].xml"), QStringLiteral("xl/worksheets/sheet1.xml"),
                          QStringLiteral("xl/workbook.xml"), QStringLiteral("xl/worksheets/sheet2.xml")}));
    // The two patched sheets are missing from this list, and both the stored and the deflated
    // entry beside them are in it.
    EXPECT_EQ(o.value(QStringLiteral("same")).toArray(),
              QJsonArray({QStringLiteral("[Content_Types].xml"), QStringLiteral("xl/workbook.xml")}));
    // The neighbour of 0.3 among doubles; it takes 17 significant digits to tell them apart.
    const QString s17 = QStringLiteral("0.30000000000000004");
    // Row numbers are one higher than those given to `Add`: 777 became B778 and 3999 became B4000.
    // An extra changed cell would show up here as an extra key.
    EXPECT_EQ(o.value(QStringLiteral("cells")).toObject().value(QStringLiteral("xl/worksheets/sheet1.xml")).toObject(),
              QJsonObject({{QStringLiteral("B1"), s17}, {QStringLiteral("B2"), s17}, {QStringLiteral("B778"), s17},
                           {QStringLiteral("B2000"), s17}, {QStringLiteral("B3999"), s17},
                           {QStringLiteral("B4000"), s17}}));
    EXPECT_EQ(o.value(QStringLiteral("cells")).toObject().value(QStringLiteral("xl/worksheets/sheet2.xml")).toObject(),
              QJsonObject({{QStringLiteral("A1"), QStringLiteral("1.7976931348623157E+308")},
                           {QStringLiteral("B2501"), QStringLiteral("-2.2250738585072014E-308")}}));
    EXPECT_TRUE(QFile::exists(source));
}

// Each case fails for a different reason and must return false, name that reason in `Error`, keep
// the old target byte for byte and leave no other file in the folder.
TEST(XlsxNumberPatch, FailureLeavesTheTargetAsItWas)
{
    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("book.xlsx")), text = dir.filePath(QStringLiteral("text.xlsx"));
    writeFixture(book);
    QFile t(text);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("not an archive at all");
    t.close();
    struct Case {
        const char* name;
        QString source;
        int sheet;
        quint32 row;
        // A fragment looked for within `Error`, not the whole message.
        const char* error;
    } cases[] = {
        {"not a zip", text, 1, 0, "not a valid zip archive"},
        {"no such cell", book, 1, 4000, "cell B4001 was not found"},
        {"no such sheet", book, 3, 0, "it has no xl/worksheets/sheet3.xml"},
        {"no source", dir.filePath(QStringLiteral("missing.xlsx")), 1, 0, "Cannot read"},
    };
    // The target is written anew for each case, so none depends on what the one before left
    // behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = dir.filePath(QStringLiteral("old.xlsx"));
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the old file");
        // Closed before `Apply`, so that the text is on disk and no handle is open on the target.
        // The same object is opened again afterwards to read it back.
        old.close();
        XlsxNumberPatch patch;
        // Column 1 is B. The fixture ends at row 4000, so row 4000 counted from 0 asks for B4001,
        // the first cell below the data.
        patch.Add(c.sheet, c.row, 1, "0.30000000000000004");
        EXPECT_FALSE(patch.Apply(c.source, target));
        EXPECT_TRUE(patch.Error.contains(QLatin1String(c.error))) << patch.Error.toStdString();
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("the old file"));
        old.close();
        // No temporary file left behind.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  QStringList({QStringLiteral("book.xlsx"), QStringLiteral("old.xlsx"), QStringLiteral("text.xlsx")}));
    }
}

// Column letters count in 26s without a zero digit: 25 is Z, 26 is AA, 701 is ZZ and 702 is AAA.
// The last case is the far corner of a worksheet, 1048576 rows by 16384 columns.
TEST(XlsxNumberPatch, CellNames)
{
    const struct {
        quint32 row;
        quint16 column;
        const char* name;
    } cases[] = {{0, 0, "A1"}, {9, 25, "Z10"}, {0, 26, "AA1"}, {0, 701, "ZZ1"}, {0, 702, "AAA1"},
                 {1048575, 16383, "XFD1048576"}};
    for (const auto& c : cases)
        EXPECT_EQ(XlsxNumberPatch::CellName(c.row, c.column), QByteArray(c.name));
}

} // namespace
