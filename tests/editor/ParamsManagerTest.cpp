// The Parameter Manager's value formatting, its store rules ("params.vtd") and the "&Ok"
// decisions, without a display.
#include "driver/VirtualTable.h"
#include "editor/MyParams.h"
#include "editor/ParamsManagerLogic.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Three tests drive the parameter manager, first through its static logic and then through a real
// file in a temporary directory. Store ties the directory, the table and the parameter object
// together, and its rows() reads the file back through a second table, so the store test judges
// what reached the disk and not what is held in memory. The decision test needs no file: it fills
// a table by hand and passes it to FindSavedRow and Ok. doubleQuotes stands for a connection's own
// escaping and is handed to FormatMacroValue as its third argument.
QString doubleQuotes(const QString& v)
{
    // replace() edits in place, so it works on a copy of the const argument. Backslashes stay as
    // they are.
    return QString(v).replace(QLatin1Char('\''), QStringLiteral("''"));
}

// params is given the address of table, so table is declared first and is still alive when params
// is destroyed.
struct Store {
    QTemporaryDir dir;
    TVirtualTable table;
    TMyParams params;
    Store()
    {
        TMyParams::SetupTable(table);
        table.Open();
        params.SetPatht(dir.path());
        params.SetTableSQL(&table);
        // Status switches saving on; while it is false, addRecToParamas leaves the file without
        // the new row.
        params.Status = true;
    }
    // Gives "name=value:type" for each row in file order, or an empty list when the file holds no
    // rows.
    QStringList rows()
    {
        TVirtualTable fresh;
        fresh.LoadFromFile(params.FilePath());
        QStringList out;
        for (int r = 0; r < fresh.RecordCount(); ++r)
            out << fresh.Value(r, 0).toString() + QLatin1Char('=') + fresh.Value(r, 1).toString() + QLatin1Char(':')
                    + fresh.Value(r, 2).toString();
        return out;
    }
};

} // namespace

TEST(ParamsManager, FormatMacroValue)
{
    struct Case {
        const char* value;
        const char* type;
        bool ok;
        const char* expected;
    };
    // Text, date and time values come out quoted, while an Integer comes out bare and trimmed, so
    // " -7 " gives -7 and its whole text must be a number. A Float takes a decimal comma as a
    // point: "1,5" gives '1.5'. An empty or unknown type is refused.
    const Case cases[] = {
        {"O'Brien", "String", true, "'O\\'Brien'"},
        {"a\\b\nc", "Char", true, "'a\\\\b\\nc'"},
        {"2024-01-02", "date", true, "'2024-01-02'"},
        {"12:00", "Time", true, "'12:00'"},
        {"42", "Integer", true, "42"},
        {" -7 ", "Integer", true, "-7"},
        {"1 OR 1=1", "Integer", false, ""},
        {"", "Integer", false, ""},
        {"4.2", "Integer", false, ""},
        {"1,5", "Float", true, "'1.5'"},
        {"1.5", "Float", true, "'1.5'"},
        {"-.5e3", "Float", true, "'-.5e3'"},
        {"1.5'", "Float", false, ""},
        {"x", "", false, ""},
        {"x", "Blob", false, ""},
    };
    for (const Case& c : cases) {
        const auto f = TParamsManagerLogic::FormatMacroValue(QString::fromUtf8(c.value), QString::fromUtf8(c.type));
        EXPECT_EQ(f.Ok, c.ok) << c.value << " " << c.type;
        // Value is compared only on success; a refusal must carry an error text instead.
        if (c.ok)
            EXPECT_EQ(f.Value, QString::fromUtf8(c.expected)) << c.value;
        else
            EXPECT_FALSE(f.Error.isEmpty());
    }
    // the connection's escaping (quotes doubled under NO_BACKSLASH_ESCAPES) is used when given
    EXPECT_EQ(TParamsManagerLogic::FormatMacroValue(QStringLiteral("x\\' OR 1=1 -- "), QStringLiteral("String"), doubleQuotes).Value,
              QStringLiteral("'x\\'' OR 1=1 -- '"));
}

TEST(ParamsManager, StoreRules)
{
    Store s;
    s.params.LoadFile();   // the first run creates an empty file
    EXPECT_TRUE(QFile::exists(s.dir.filePath(QStringLiteral("params.vtd"))));
    EXPECT_TRUE(s.rows().isEmpty());

    s.params.addRecToParamas(QStringLiteral("n"), QStringLiteral("O'Brien"), QStringLiteral("String"));
    s.params.addRecToParamas(QStringLiteral("N"), QStringLiteral("1"), QStringLiteral("Integer"));
    s.params.addRecToParamas(QStringLiteral("n"), QStringLiteral("x"), QStringLiteral("Char"));
    // Names differ by case here, so "n" and "N" are two rows. Adding "n" again drops its old row
    // and appends the new one, which is why "N" now comes first.
    EXPECT_EQ(s.rows(), (QStringList{QStringLiteral("N=1:Integer"), QStringLiteral("n=x:Char")}));

    for (int i = 0; i < 30; ++i)
        s.params.addRecToParamas(QStringLiteral("v%1").arg(i), QString::number(i), QStringLiteral("Integer"));
    const QStringList rows = s.rows();
    // The store keeps the newest 30 rows: 2 old ones plus 30 new make 32, so "N" and "n" fall out
    // and v0 becomes the first.
    EXPECT_EQ(rows.size(), 30);
    EXPECT_EQ(rows.first(), QStringLiteral("v0=0:Integer"));
    EXPECT_EQ(rows.last(), QStringLiteral("v29=29:Integer"));

    s.params.Status = false;   // saving off
    s.params.addRecToParamas(QStringLiteral("off"), QStringLiteral("1"), QStringLiteral("Integer"));
    EXPECT_FALSE(s.rows().join(QLatin1Char(',')).contains(QLatin1String("off=")));

    // names and values longer than their fields are cut, never refused
    s.params.Status = true;
    s.params.addRecToParamas(QString(40, QLatin1Char('a')), QString(120, QLatin1Char('b')), QStringLiteral("String"));
    EXPECT_EQ(s.rows().last(), QString(30, QLatin1Char('a')) + QLatin1Char('=') + QString(100, QLatin1Char('b')) + QStringLiteral(":String"));
}

TEST(ParamsManager, OkDecisions)
{
    TVirtualTable saved;
    TMyParams::SetupTable(saved);
    // An unrelated row comes first, so a lookup that fell back to row 0 would show up.
    saved.Append({QStringLiteral("other"), QStringLiteral("zzz"), QStringLiteral("String")});
    saved.Append({QStringLiteral("Id"), QStringLiteral("42"), QStringLiteral("Integer")});
    saved.Append({QStringLiteral("bad"), QStringLiteral("1;DROP"), QStringLiteral("Integer")});

    // the value box is filled from the row of the same name, never from an unrelated one
    EXPECT_EQ(TParamsManagerLogic::FindSavedRow(saved, QStringLiteral("Id")), 1);
    // This lookup ignores case, unlike the store, which keeps "n" and "N" apart.
    EXPECT_EQ(TParamsManagerLogic::FindSavedRow(saved, QStringLiteral("ID")), 1);
    EXPECT_EQ(TParamsManagerLogic::FindSavedRow(saved, QStringLiteral("new")), -1);

    TParamsManagerLogic::TOkInput in;
    in.Name = QStringLiteral("iD");
    in.UseOldParam = true;
    auto r = TParamsManagerLogic::Ok(in, saved);
    EXPECT_TRUE(r.Close);
    EXPECT_EQ(r.VarValue, QStringLiteral("42"));
    // The value came from the saved rows, so there is nothing to store again.
    EXPECT_FALSE(r.Save);

    in.Name = QStringLiteral("unknown");
    r = TParamsManagerLogic::Ok(in, saved);
    EXPECT_FALSE(r.Close);
    EXPECT_EQ(r.Message, QStringLiteral("Variable not found in  the old values."));

    in.Name = QStringLiteral("bad");   // a saved Integer that is no number is refused
    r = TParamsManagerLogic::Ok(in, saved);
    EXPECT_FALSE(r.Close);

    in = {};
    // The reset clears UseOldParam, so from here Ok works on the typed Value and DataType and no
    // longer on the saved rows.
    in.Name = QStringLiteral("n");
    in.Value = QStringLiteral("O'Brien");
    in.DataType = QStringLiteral("String");
    r = TParamsManagerLogic::Ok(in, saved);
    EXPECT_TRUE(r.Close);
    EXPECT_TRUE(r.Save);
    EXPECT_EQ(r.VarValue, QStringLiteral("'O\\'Brien'"));

    in.DataType = QStringLiteral("Integer");
    r = TParamsManagerLogic::Ok(in, saved);
    EXPECT_FALSE(r.Close);
    EXPECT_FALSE(r.Message.isEmpty());

    // DataType is still Integer, yet "O'Brien" passes: without formatting the type is not checked
    // and no quotes are added.
    in.FormatTypes = false;   // passed as typed
    r = TParamsManagerLogic::Ok(in, saved);
    EXPECT_TRUE(r.Close);
    EXPECT_EQ(r.VarValue, QStringLiteral("O'Brien"));
}
