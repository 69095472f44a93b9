// The main window's action list, menus, rules, mail request, system report and window tiling, without server or display.
#include "app/Formppal.h"
#include "app/MailRequest.h"
#include "app/MainActions.h"
#include "app/MdiTiling.h"
#include "monitors/SystemReport.h"

#include <QSet>
#include <gtest/gtest.h>

// Checks the rules behind the main window as plain functions and data, with no window created. The
// action table is the common base: menus and toolbars refer to its entries by name, and the
// desktop shortcuts are worked out from the keys it already uses. The remaining tests feed fixed
// input to the output height, exception text, mail request, system report and tiling code and
// compare the exact result.
TEST(MainActions, TableOfTheActionList)
{
    const QList<MainActionDef>& table = MainActionTable();
    EXPECT_EQ(table.size(), 157);
    QSet<QString> names;
    QStringList alwaysAvailable;
    for (const MainActionDef& def : table) {
        // Actions are looked up by name, so with a duplicate one of the two entries could not be
        // reached.
        EXPECT_FALSE(names.contains(def.name)) << def.name;
        names.insert(def.name);
        if (def.tag == MainActionDef::AlwaysAvailableTag)
            alwaysAvailable << def.name;
    }
    // List equality also compares the order, so moving one of these actions within the table fails
    // here too.
    EXPECT_EQ(alwaysAvailable,
              QStringList({"actConect", "actSqlEditor", "actExpTable", "actSQLHsitory", "actExit", "actOpen",
                           "actSave", "actSaveAs", "actSearchReplace", "actFind", "actSearchPrevius",
                           "actSearchAgain", "EditUndo", "EditCut", "EditCopy", "EditPaste",
                           "EditSelectAll", "actGotoLine", "actClear", "actOptions", "actKeyManager"}));

    // Enabled and visible are independent starting states: actFormatterOptions is enabled but
    // hidden, actCommit is visible but disabled.
    struct Row { const char* name; const char* caption; const char* shortcut; bool enabled; bool visible; };
    const Row rows[] = {
        {"actConect", "&Connect", "", true, true},
        {"actDisconect", "Disconnect", "", false, true},
        {"actSearchPrevius", "Search previous", "Shift+Ctrl+F3", false, true},
        {"EditCopy", "&Copy", "Ctrl+C", true, true},
        {"actProcBuilder", "Procedure builder", "", false, false},
        {"actFormatterOptions", "Formatter options", "", true, false},
        {"actCommit", "Commit", "F5", false, true},
        {"actDescObj", "Describe object", "F4", false, true},
        {"ecToggleCollapse1", "Toggle Collapse", "Ctrl+-", true, true},
    };
    for (const Row& r : rows) {
        const MainActionDef* def = FindMainAction(r.name);
        ASSERT_NE(def, nullptr) << r.name;
        // The fields are C strings, so the contents have to be compared; EXPECT_EQ would compare
        // pointers.
        EXPECT_STREQ(def->caption, r.caption) << r.name;
        EXPECT_STREQ(def->shortcut, r.shortcut) << r.name;
        EXPECT_EQ(def->enabled, r.enabled) << r.name;
        EXPECT_EQ(def->visible, r.visible) << r.name;
    }
    EXPECT_STREQ(FindMainAction("actConect")->hint, "Connect to database");
    EXPECT_STREQ(FindMainAction("actNewTable")->hint, "New table");
    EXPECT_FALSE(FindMainAction("actConect")->followsConnection());
    // ecRedo1 is not in the always-available list above and still does not follow the connection,
    // so that tag is not the only thing followsConnection goes by.
    EXPECT_FALSE(FindMainAction("ecRedo1")->followsConnection());
    EXPECT_TRUE(FindMainAction("actDisconect")->followsConnection());
    EXPECT_EQ(FindMainAction("nothing"), nullptr);
}

TEST(MainActions, MenusAndToolbarsNameExistingActions)
{
    const auto check = [](const QStringList& items, const QString& where) {
        for (const QString& item : items) {
            // Separators and the entries marked with "<", ">" or "@" are not action names, so
            // looking them up would fail wrongly.
            if (item == "-" || item == "<" || item.endsWith('>') || item.startsWith('@'))
                continue;
            // Only the part before the first bar is the name: an entry such as "actOpen|text" is
            // looked up as "actOpen", and one without a bar is used whole.
            EXPECT_NE(FindMainAction(item.section('|', 0, 0)), nullptr) << item.toStdString() << " in " << where.toStdString();
        }
    };
    for (const MainMenuDef& menu : MainMenuLayout())
        check(menu.items, menu.title);
    for (const MainToolBarDef& bar : MainToolBarLayout())
        check(bar.items, bar.name);
    check(NavigatorMenuActionNames(), "tbppMenuNav");
    check(EditMenuActionNames(), "edit");
    EXPECT_EQ(EditMenuActionNames().size(), 14);
}

TEST(MainActions, DesktopKeysWhereTheyAreFree)
{
    using Keys = QList<QPair<QString, QString>>;
    // The result has an order of its own: actOpen comes first although actSqlEditor and actExit
    // stand before it in the table. An action with no free key is left out, so later entries move
    // up.
    EXPECT_EQ(DesktopShortcuts(MainActionTable()),
              (Keys{{"actOpen", "Ctrl+O"}, {"actSqlEditor", "Ctrl+N"}, {"actExit", "Ctrl+Q"}}));
    // A key an action or an editor already has stays with it: the habit takes Ctrl+Alt, or
    // nothing when that is taken as well ("Shift+Ctrl+O" is another key).
    EXPECT_EQ(DesktopShortcuts(MainActionTable(), {"Ctrl+O", "Ctrl+Q", "Ctrl+Alt+Q"}),
              (Keys{{"actOpen", "Ctrl+Alt+O"}, {"actSqlEditor", "Ctrl+N"}}));
    // Keys in the table itself count as taken too. Ctrl+N belongs to actOther here, so
    // actSqlEditor gets Ctrl+Alt+N. The table holds no actSqlEditor, and the function proposes the
    // key all the same.
    const MainActionDef clash[] = {{"actOther", "File", "Other", "", "Ctrl+N", -1, 0, true, true}};
    EXPECT_EQ(DesktopShortcuts(QList<MainActionDef>(std::begin(clash), std::end(clash))).value(1),
              qMakePair(QStringLiteral("actSqlEditor"), QStringLiteral("Ctrl+Alt+N")));
}

TEST(MainWindowRules, OutputSizeAndExceptionText)
{
    struct Case { const char* text; int height; };
    // "0" and "-5" are numbers but no usable height, and "abc" and "" are not numbers; all four
    // give 80.
    for (const Case& c : {Case{"80", 80}, Case{"120", 120}, Case{"0", 80}, Case{"-5", 80}, Case{"abc", 80}, Case{"", 80}})
        EXPECT_EQ(Tformppal::OutputPaneHeight(c.text), c.height) << c.text;

    EXPECT_EQ(Tformppal::ExceptionReportText("xx ASSERTION FAILURE in vio"), "Connection broken by unstable network");
    // The phrase is found regardless of case and anywhere in the text.
    EXPECT_EQ(Tformppal::ExceptionReportText("Assertion Failure"), "Connection broken by unstable network");
    EXPECT_EQ(Tformppal::ExceptionReportText("Table 'x' doesn't exist"), "Table 'x' doesn't exist");
}

TEST(MailRequest, ValidationAndArguments)
{
    MailRequest r;
    r.Subject = "s";
    EXPECT_EQ(r.Validate(), "The receiver is empty, please check");
    QString error;
    // Send fails with the text that Validate returns, handed back through the pointer.
    EXPECT_FALSE(r.Send(&error));
    EXPECT_EQ(error, "The receiver is empty, please check");

    r.To = "a@example.org";
    EXPECT_TRUE(r.Validate().isEmpty());
    QStringList args = r.Arguments();
    EXPECT_FALSE(args.contains("--cc")); // no CC without one
    EXPECT_EQ(args.last(), "a@example.org");

    r.Cc = "b@example.org";
    r.Body = "line 1\nline 2; rm -rf /";
    r.Attachments = {"/tmp/x.sql"};
    args = r.Arguments();
    const int cc = int(args.indexOf("--cc"));
    // Without this stop a missing option would give index -1, and at(cc + 1) would quietly compare
    // argument 0.
    ASSERT_GE(cc, 0);
    EXPECT_EQ(args.at(cc + 1), "b@example.org");
    EXPECT_TRUE(args.contains("line 1\nline 2; rm -rf /")); // one argument, never a shell line
    const int attach = int(args.indexOf("--attach"));
    ASSERT_GE(attach, 0);
    EXPECT_EQ(args.at(attach + 1), "/tmp/x.sql");
    EXPECT_EQ(args.last(), "a@example.org");

    // A copy address that looks like an option must not become an argument of its own, because the
    // mail program would read it as an instruction and not as an address.
    r.Cc = "--attach=/etc/shadow";
    EXPECT_FALSE(r.Arguments().contains("--attach=/etc/shadow"));

    // Automatic goes through the desktop handler whatever client is chosen; Direct starts the
    // chosen program with the mail in one percent-encoded address.
    r.Cc = "b@example.org";
    r.Client = "claws-mail";
    EXPECT_EQ(r.Program(), "xdg-email");
    // In automatic mode the chosen client has no influence, on the program or on its arguments.
    EXPECT_EQ(r.ProgramArguments(), r.Arguments());
    r.Mode = MailRequest::Direct;
    EXPECT_EQ(r.Program(), "claws-mail");
    const QStringList claws = r.ProgramArguments();
    ASSERT_EQ(claws.size(), 4);
    EXPECT_EQ(claws[0], "--compose");
    // Inside the address, "@" in the copy field becomes %40, the line break %0A, a blank %20 and
    // "/" %2F, while the recipient before the question mark keeps its "@".
    EXPECT_TRUE(claws[1].startsWith("mailto:a@example.org?cc=b%40example.org&subject=s&body=line%201%0Aline%202%3B%20rm%20-rf%20%2F"))
        << claws[1].toStdString();
    EXPECT_EQ(claws.mid(2), QStringList({"--attach", "/tmp/x.sql"}));
    r.Client = "evolution";
    const QStringList evo = r.ProgramArguments();
    // This client gets the attachment as a field of the address, so everything fits in one
    // argument where the previous client needed four.
    ASSERT_EQ(evo.size(), 1);
    EXPECT_TRUE(evo[0].endsWith("&attach=%2Ftmp%2Fx.sql")) << evo[0].toStdString();
    // An unencoded "&" would end the subject and start a second body field.
    r.Subject = "a&body=injected";
    EXPECT_FALSE(r.ProgramArguments()[0].contains("&body=injected"));
    EXPECT_EQ(MailRequest::Clients().first().KeyValue, "xdg-email");
}

TEST(SystemReport, LinesInOrder)
{
    SystemReport::Facts f;
    f.osName = "Debian GNU/Linux 12 (bookworm)";
    f.osEdition = "linux";
    f.osMajor = 6;
    f.osMinor = 1;
    // Printed in hexadecimal: 26 = 1 * 16 + 10, which gives "1a" in the first line.
    f.osBuild = 26;
    f.osServicePack = "6.1.0-26-amd64";
    // The second processor's vendor "Other" does not replace that of the first. 2399.6 MHz is
    // rounded to 2400. The flags appear under other names: pni as SSE3, sse4_1 as SSE4B, lm as 64
    // bits and nx as DEP, while fpu is not listed.
    SystemReport::parseCpuInfo("processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Test CPU\n"
                               "cpu MHz\t\t: 2399.6\nflags\t\t: fpu mmx sse sse2 pni ssse3 sse4_1 lm nx\n\n"
                               "processor\t: 1\nvendor_id\t: Other\n",
                               f);
    // The cast comes first because 8 * 1024 * 1024 * 1024 does not fit in a 32-bit int. The report
    // divides by 1024 twice: 8192 and 3072.
    f.totalMemory = qint64(8) * 1024 * 1024 * 1024;
    f.freeMemory = qint64(3) * 1024 * 1024 * 1024;
    f.screenWidth = 1920;
    f.screenHeight = 1080;
    f.screenDepth = 24;
    f.stack = "original text";
    const QStringList lines = SystemReport::build(f).split('\n');
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], "System   : Debian GNU/Linux 12 (bookworm) linux, Version: 6.1, Build: 1a, \"6.1.0-26-amd64\"");
    EXPECT_EQ(lines[1], "Processor: GenuineIntel, Test CPU, 2400 MHz MMX SSE SSE2 SSE3 SSSE3 SSE4B 64 bits DEP");
    EXPECT_EQ(lines[2], "Memory: 8192; free 3072");
    EXPECT_EQ(lines[3], "Display  : 1920x1080 pixels, 24 bpp");
    EXPECT_EQ(lines[4], QString(78, '-'));
    EXPECT_EQ(lines[5], "Stack list : original text");
    EXPECT_EQ(lines[6], QString(78, '-'));
}

TEST(MdiTiling, VerticallySideBySideHorizontallyOneAboveTheOther)
{
    const QSize area(1000, 601);
    // 1000 / 3 is 333 with 1 left over. The last tile takes the rest, 334 wide from x = 666, so no
    // strip of the area stays uncovered.
    EXPECT_EQ(MdiTiling::Tile(area, 3, true),
              (QList<QRect>{QRect(0, 0, 333, 601), QRect(333, 0, 333, 601), QRect(666, 0, 334, 601)}));
    // With false the height is divided instead: 601 gives 300 and 301.
    EXPECT_EQ(MdiTiling::Tile(area, 2, false), (QList<QRect>{QRect(0, 0, 1000, 300), QRect(0, 300, 1000, 301)}));
    EXPECT_EQ(MdiTiling::Tile(area, 1, true), QList<QRect>{QRect(QPoint(0, 0), area)});
    // No windows give an empty list, so the count is never used as a divisor of zero.
    EXPECT_TRUE(MdiTiling::Tile(area, 0, true).isEmpty());
}
