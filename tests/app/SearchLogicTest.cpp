// The object search's LIKE patterns: the keyword is taken literally and lower-cased.
#include "app/ObjectSearch.h"

#include <gtest/gtest.h>

// Checks, without a server, the texts that TObjectSearch builds for a search. One test turns
// keywords and conditions into LIKE patterns, with ! as the escape character; the other looks at
// the catalogue queries made for the checked kinds, into which patterns go as quoted SQL strings.
TEST(ObjectSearchPattern, KeywordIsLiteralAndLowerCased)
{
    // Only %, _ and ! get a ! in front; quotes, backslashes and back quotes pass unchanged. For
    // Contains, "a_b" becomes a!_b and then %a!_b%. An empty keyword with StartsWith leaves a bare
    // %, which matches any name.
    struct Case {
        const char* keyword;
        TSearchCondition condition;
        const char* pattern;
    } cases[] = {
        {"Cust", TSearchCondition::StartsWith, "cust%"},
        {"ord", TSearchCondition::Contains, "%ord%"},
        {"Orders", TSearchCondition::ExactMatch, "orders"},
        {"100%", TSearchCondition::ExactMatch, "100!%"},
        {"a_b", TSearchCondition::Contains, "%a!_b%"},
        {"wow!", TSearchCondition::StartsWith, "wow!!%"},
        {"it's \\ `x`", TSearchCondition::ExactMatch, "it's \\ `x`"},
        {"", TSearchCondition::StartsWith, "%"},
        {"", TSearchCondition::ExactMatch, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TObjectSearch::SearchPattern(QString::fromUtf8(c.keyword), c.condition), QString::fromUtf8(c.pattern))
            << c.keyword;
}

TEST(ObjectSearchQueries, OneQueryPerGroupOfCheckedKinds)
{
    TObjectSearchKinds none;
    EXPECT_TRUE(TObjectSearch::Queries(none, "'x'", "'%x%'").isEmpty());

    TObjectSearchKinds all;
    all.Tables = all.Views = all.Procedures = all.Functions = all.Triggers = all.Indexes = all.Events = all.Columns =
        true;
    const QStringList q = TObjectSearch::Queries(all, "'x'", "'%x%'");
    // Eight kinds make six queries, because tables share one with views, and procedures share one
    // with functions.
    ASSERT_EQ(q.size(), 6);
    const char* sources[] = {"information_schema.tables", "information_schema.columns", "information_schema.routines",
                             "information_schema.triggers", "information_schema.statistics",
                             "information_schema.events"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(q[i].contains(QLatin1String(sources[i]))) << q[i].toStdString();
        // Every LIKE names its escape character; no text is written in double quotes, which
        // ANSI_QUOTES would read as a name.
        EXPECT_EQ(q[i].count(QLatin1String("LIKE 'x' ESCAPE '!'"), Qt::CaseInsensitive),
                  i == 4 ? 2 : 1) << q[i].toStdString();
        EXPECT_FALSE(q[i].contains(u'"')) << q[i].toStdString();
        EXPECT_FALSE(q[i].contains(QLatin1String("'%x%'"))) << "no body search unless asked";
    }
}
