// The object search against the server's catalogue: names with blanks, quotes and LIKE
// wildcards are matched literally, every kind is found by name, and bodies when asked.
#include "app/FormSearch.h"
#include "data/FramecxList.h"
#include "ServerTestSupport.h"
#include "session/ErrorReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTest>
#include <QTreeWidget>

namespace {

// Searches the server's real catalogue for objects with awkward names, first through
// TObjectSearch::Run and then through the search window. The statements here are the scratch
// database that the tests share, reached through `session` and `db`. Results are compared as "name
// | type" in the order in which they come back, after find() or listed() has left out the rows of
// other databases. The word "needle" occurs in bodies and in no name, so a hit on it shows that
// bodies were searched.
struct SearchSuite {
    static constexpr const char* Prefix = "search";
    // `it_s 1000` is the near miss for `it's 100%`: read as wildcards, the _ would match the quote
    // and 100% would match 1000. It also has to come before the trigger that is created on it.
    static constexpr const char* Statements[] = {
        "CREATE TABLE `it's 100%` (`Zq col` INT PRIMARY KEY, `zq_other` INT, KEY `zq idx` (`zq_other`))",
        "CREATE TABLE `it_s 1000` (id INT)",
        "CREATE TABLE `Zq\"quoted\"` (id INT)",
        "CREATE VIEW `zq view` AS SELECT 'needle`in view' AS v",
        "CREATE PROCEDURE `zq proc`() SELECT 'needle`in proc'",
        "CREATE FUNCTION `zq_func`() RETURNS INT RETURN 1",
        "CREATE TRIGGER `zq trg` BEFORE INSERT ON `it_s 1000` FOR EACH ROW SET @needle_in_trg = 1",
        "CREATE EVENT `zq event` ON SCHEDULE EVERY 1 DAY DISABLE DO SET @x = 'needle`in event'",
    };
};

class ObjectSearchServer : public testsupport::ScratchSuite<SearchSuite> {
protected:
    // The rows of this suite's database only: other suites create objects meanwhile.
    QStringList find(const QString& keyword, TSearchCondition condition, const TObjectSearchKinds& kinds)
    {
        // Failed queries are collected here and not thrown, so they are checked apart from the
        // rows; otherwise a failure could pass for an empty result.
        QStringList errors;
        QStringList out;
        for (const TObjectSearchRow& r : TObjectSearch::Run(*session, keyword, condition, kinds, &errors))
            if (r.Schema == db->name())
                out << r.Name + QStringLiteral(" | ") + r.Type;
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        return out;
    }
    // Leaves InBodies as constructed; the last check of EveryKindByNameAndBodiesWhenAsked counts
    // on it being off.
    static TObjectSearchKinds all()
    {
        TObjectSearchKinds k;
        k.Tables = k.Views = k.Procedures = k.Functions = k.Triggers = k.Indexes = k.Events = k.Columns = true;
        return k;
    }
};

} // namespace

TEST_F(ObjectSearchServer, NamesAreMatchedLiterallyWhateverTheirCharacters)
{
    TObjectSearchKinds tables;
    tables.Tables = true;
    // "_s" finds one table only, though a wildcard _ would also match the quote in it's, and
    // "100%" keeps 1000 out. Case is ignored on both sides: "IT'S" finds it's, and "zq" finds Zq.
    // The quote in the last keyword has to stay inside its string, so that search runs without an
    // error and finds nothing.
    struct Case {
        const char* keyword;
        TSearchCondition condition;
        QStringList rows;
    } cases[] = {
        {"it's 100%", TSearchCondition::ExactMatch, {"it's 100% | BASE TABLE"}},
        {"IT'S", TSearchCondition::StartsWith, {"it's 100% | BASE TABLE"}},
        {"_s", TSearchCondition::Contains, {"it_s 1000 | BASE TABLE"}},
        {"100%", TSearchCondition::Contains, {"it's 100% | BASE TABLE"}},
        {"zq\"quoted\"", TSearchCondition::ExactMatch, {"Zq\"quoted\" | BASE TABLE"}},
        {"it", TSearchCondition::ExactMatch, {}},
        {"'; DROP TABLE x; --", TSearchCondition::Contains, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(find(QString::fromUtf8(c.keyword), c.condition, tables), c.rows) << c.keyword;
}

TEST_F(ObjectSearchServer, EveryKindByNameAndBodiesWhenAsked)
{
    // The rows come query by query: tables with views, columns, routines, triggers, indexes,
    // events. Columns and indexes carry their table's name in front. The PRIMARY index is absent
    // because neither its own name nor its table's name starts with zq.
    EXPECT_EQ(find(QStringLiteral("zq"), TSearchCondition::StartsWith, all()),
              (QStringList{"zq view | VIEW", "Zq\"quoted\" | BASE TABLE", "it's 100%.Zq col | column",
                           "it's 100%.zq_other | column", "zq proc | PROCEDURE", "zq_func | FUNCTION",
                           "zq trg | trigger", "it's 100%.zq idx | index", "zq event | event"}));

    // One of two kinds of a shared query.
    TObjectSearchKinds views;
    views.Views = true;
    // Tables come from the same query as views, so the table `Zq"quoted"` would appear here if the
    // kind were not filtered.
    EXPECT_EQ(find(QStringLiteral("zq"), TSearchCondition::Contains, views), QStringList{"zq view | VIEW"});
    TObjectSearchKinds functions;
    functions.Functions = true;
    EXPECT_EQ(find(QStringLiteral("zq"), TSearchCondition::Contains, functions), QStringList{"zq_func | FUNCTION"});

    // Indexes are found by their table's name too.
    TObjectSearchKinds indexes;
    indexes.Indexes = true;
    // The keyword is part of the table name it's 100% and of neither index name, yet both indexes
    // of that table are listed.
    EXPECT_EQ(find(QStringLiteral("'s 1"), TSearchCondition::Contains, indexes),
              (QStringList{"it's 100%.PRIMARY | index", "it's 100%.zq idx | index"}));

    // In bodies: the text holds a back quote; whatever the condition, the text only has to contain it.
    TObjectSearchKinds bodies = all();
    bodies.InBodies = true;
    // The keyword is in capitals and the bodies are not, so case is ignored here too.
    EXPECT_EQ(find(QStringLiteral("NEEDLE`IN"), TSearchCondition::ExactMatch, bodies),
              (QStringList{"zq view | VIEW", "zq proc | PROCEDURE", "zq event | event"}));
    // The _ is literal in bodies as well; as a wildcard it would match the back quote in the other
    // three bodies.
    EXPECT_EQ(find(QStringLiteral("needle_in"), TSearchCondition::StartsWith, bodies), QStringList{"zq trg | trigger"});
    // The same kinds without bodies find nothing.
    EXPECT_TRUE(find(QStringLiteral("needle"), TSearchCondition::Contains, all()).isEmpty());
}

namespace {
// Waits at most 200 times 25 ms, about five seconds. qWait keeps the event loop running, where a
// plain sleep would block the window. The fatal assertion leaves this function only, so the
// calling test goes on after it.
void waitFor(const TformSearch& form)
{
    for (int i = 0; i < 200 && form.Searching(); ++i)
        QTest::qWait(25);
    ASSERT_FALSE(form.Searching());
}
// "name | type" of the listed rows of one database (other suites' databases may match too).
QStringList listed(const TformSearch& form, const QString& database)
{
    QStringList out;
    // The columns of the list are name, database and type, in that order.
    for (int i = 0; i < form.fraData->Count(); ++i) {
        const QTreeWidgetItem* row = form.fraData->cxtrData->topLevelItem(i);
        if (row->text(1) == database)
            out << row->text(0) + QStringLiteral(" | ") + row->text(2);
    }
    return out;
}
} // namespace

TEST_F(ObjectSearchServer, TheWindowListsRowsAndRemembersKeywords)
{
    ErrorReportCapture errors;
    {
        TformSearch form(session.get(), 10);
        form.cxMruSearch->setEditText(QStringLiteral("zq"));
        form.cxcoboWhere->setCurrentIndex(0);
        form.chkFunctions->setChecked(true);
        form.chkTables->setChecked(true);
        form.cxButton1Click();
        waitFor(form);
        EXPECT_EQ(listed(form, db->name()), (QStringList{"Zq\"quoted\" | BASE TABLE", "zq_func | FUNCTION"}));
        form.cxMruSearch->setEditText(QStringLiteral("zq_func"));
        form.cxButton1Click();
        // A search started while another runs shows only its own rows.
        form.cxButton1Click();
        waitFor(form);
        EXPECT_EQ(listed(form, db->name()), QStringList{"zq_func | FUNCTION"});
        // Three searches but two different keywords: a repeated one is kept once.
        EXPECT_EQ(form.cxMruSearch->count(), 2);
    }
    // The first window is gone by now, so this one can only have the keywords from where they were
    // stored. The latest comes first and is already in the edit box.
    TformSearch again(session.get(), 10);
    EXPECT_EQ(again.cxMruSearch->currentText(), QStringLiteral("zq_func"));
    ASSERT_EQ(again.cxMruSearch->count(), 2);
    EXPECT_EQ(again.cxMruSearch->itemText(1), QStringLiteral("zq"));
    EXPECT_TRUE(errors.texts().isEmpty());
}
