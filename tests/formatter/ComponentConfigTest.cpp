// The configuration file model behind the options dialog: reading, writing, saving.

#include "formatter/FormatterConfig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Uses the same header and root element as toXml writes, so it serves both to build input and to
// state the exact expected output.
QString wrap(const QString& inner)
{
    return QStringLiteral("<?xml version=\"1.0\"?><formatter>") + inner + QStringLiteral("</formatter>");
}

// Gives a configuration that differs from the defaults in many fields, so a value lost while
// writing or reading shows up as a difference. Of pairs such as argsStyle and argsPlace only one
// is changed, so mixing up the two is noticed as well.
FormatterConfig changed()
{
    FormatterConfig c;
    c.tabSize = 8;
    c.useSpaces = false;
    c.rightMargin = 120;
    c.commentMargin = 90;
    c.indentSize = 2;
    c.thenSameLine = true;
    c.isAsSameLine = true;
    c.caseKeywords = 1;
    c.caseBuiltins = 2;
    // Zero is a real change here, because the default package case is 3.
    c.casePackages = 0;
    c.caseOthers = 1;
    c.caseExceptions = 2;
    c.varsPlace = 1;
    c.argsStyle = 1;
    c.paramsPlace = 1;
    c.funParamsStyle = 1;
    c.spaceBefore = true;
    c.comma = 2;
    c.boolAlign = 1;
    c.assignPlace = 1;
    c.selectStyle = 1;
    c.orderStyle = 1;
    c.insertAlign = 1;
    c.intoStyle = 1;
    c.updateStyle = 1;
    c.deleteAlign = 1;
    return c;
}

} // namespace

TEST(ComponentConfig, WritesTheElementsInOrder)
{
    // Compares the whole text, so the order of elements and the absence of optional ones both
    // count: with default options no then, loop, as, inside or before element is written.
    EXPECT_EQ(FormatterConfig().toXml(),
              wrap(QStringLiteral(
                  "<general><tabs space=\"1\">3</tabs><margin>78</margin><comment>78</comment>"
                  "<indenting><size>3</size></indenting><case><keyword>0</keyword><builtin>0</builtin>"
                  "<package>3</package><another>3</another><exception>3</exception></case></general>"
                  "<operators><decl-variable><place>0</place></decl-variable><decl-parameter><place>0</place>"
                  "<style>0</style></decl-parameter><comma-list><comma>0</comma><place>0</place>"
                  "<style>0</style></comma-list><parenthesis><style>0</style></parenthesis><where-list>"
                  "<style>0</style><align>0</align></where-list></operators><statements><assignment>"
                  "<place>0</place></assignment><select><style>0</style><align>0</align><under>0</under>"
                  "</select><insert><style>0</style><align>0</align><under>0</under></insert><update>"
                  "<style>0</style><align>0</align></update><delete><style>0</style><align>0</align>"
                  "</delete></statements>")));
    const QString x = changed().toXml();
    EXPECT_TRUE(x.contains(QLatin1String("<tabs space=\"0\">8</tabs>")));
    // The search is for exact text, including the two blanks in the as element. No loop element
    // stands between the two, because changed() leaves loopSameLine off.
    EXPECT_TRUE(x.contains(QLatin1String("<size>2</size><then /><as  /></indenting>")));
    EXPECT_TRUE(x.contains(QLatin1String("<parenthesis><style>1</style><before /></parenthesis>")));
}

TEST(ComponentConfig, RoundTrip)
{
    // Starts from the defaults, so a field that is not written, or not read back, keeps its
    // default and makes the comparison fail.
    FormatterConfig read;
    ASSERT_TRUE(read.fromXml(changed().toXml()));
    EXPECT_TRUE(read == changed());
}

TEST(ComponentConfig, ReadsLikeTheDialog)
{
    FormatterConfig c;
    // Three kinds of option react differently to bad input. Plain numbers keep their old value
    // when missing or unreadable. Radio groups become -1, meaning no button is checked, so 7 for
    // the keywords and "x" for the comma both give -1. A list entry that does not exist, such as
    // style 9, leaves the old choice.
    ASSERT_TRUE(c.fromXml(wrap(QStringLiteral(
        "<general><margin>abc</margin><case><keyword>7</keyword><builtin>1</builtin></case></general>"
        "<operators><decl-parameter><style>9</style></decl-parameter><comma-list><comma>x</comma>"
        "</comma-list></operators>"))));
    EXPECT_FALSE(c.useSpaces);      // no tabs element: "Insert Tabs"
    EXPECT_EQ(c.tabSize, 3);        // missing: kept
    EXPECT_EQ(c.rightMargin, 78);   // not a number: kept
    EXPECT_EQ(c.caseKeywords, -1);  // unknown value: no button checked
    EXPECT_EQ(c.caseBuiltins, 1);
    EXPECT_EQ(c.casePackages, -1);  // missing: no button checked
    EXPECT_EQ(c.argsStyle, 0);      // no such entry: kept
    EXPECT_EQ(c.comma, -1);
    // An unchecked group is written as its last value.
    const QString x = c.toXml();
    // The last value depends on the size of the group: 3 for the four letter cases, 2 for the
    // three comma styles, 1 for a choice of two. Reading and saving such a file therefore changes
    // it.
    EXPECT_TRUE(x.contains(QLatin1String("<keyword>3</keyword>")));
    EXPECT_TRUE(x.contains(QLatin1String("<comma>2</comma>")));
    EXPECT_TRUE(x.contains(QLatin1String("<decl-variable><place>1</place>")));

    // Starts from changed values rather than defaults, so a failed read that reset the object
    // would be noticed. Neither unclosed elements nor a missing file may alter a single field.
    FormatterConfig untouched = changed();
    EXPECT_FALSE(untouched.fromXml(QStringLiteral("<formatter><general>")));
    EXPECT_FALSE(untouched.load(QStringLiteral("/nonexistent/conf.xml")));
    EXPECT_TRUE(untouched == changed());
}

TEST(ComponentConfig, SavesAtomicallyAndReportsFailures)
{
    QTemporaryDir dir;
    // The "formatter" folder does not exist yet; save has to create it.
    const QString path = dir.filePath(QStringLiteral("formatter/conf-formatter.xml"));
    QString error;
    ASSERT_TRUE(changed().save(path, &error)) << qPrintable(error);
    FormatterConfig back;
    ASSERT_TRUE(back.load(path));
    EXPECT_TRUE(back == changed());
    // Saves over the existing file; the comparison below is with the full default text, so remains
    // of the first version would show.
    ASSERT_TRUE(FormatterConfig().save(path, &error));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(f.readAll()), FormatterConfig().toXml());
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("formatter"))).entryList(QDir::Files) ==
                QStringList{QStringLiteral("conf-formatter.xml")});

    // A folder that cannot be made: the failure comes back with a reason.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    // Opening for writing is enough to create the empty file, which then stands where save needs a
    // folder.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Emptied first so that the check below sees the message of this save and not an older one.
    error.clear();
    EXPECT_FALSE(FormatterConfig().save(dir.filePath(QStringLiteral("blocker/formatter/conf.xml")), &error));
    EXPECT_FALSE(error.isEmpty());
    // A path that is a folder cannot be written either.
    error.clear();
    // Relies on the "formatter" folder made by the first save of this test.
    EXPECT_FALSE(FormatterConfig().save(dir.filePath(QStringLiteral("formatter")), &error));
    EXPECT_FALSE(error.isEmpty());
}
