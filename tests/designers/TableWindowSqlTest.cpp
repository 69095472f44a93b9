// The table window's statements: names quoted as identifiers, exact texts.
#include "designers/TableWindowSql.h"

#include <gtest/gtest.h>

// Each row pairs a text built by TTableWindowSql with the exact statement expected. A backtick
// inside a name is doubled before the name is wrapped, so d`b becomes `d``b`; spaces and single
// quotes pass unchanged because backticks around the name are enough for them.
TEST(TableWindowSql, StatementsQuoteEveryName)
{
    struct Case {
        QString got, want;
    };
    const Case cases[] = {
        {TTableWindowSql::QualifiedName(QStringLiteral("d`b"), QStringLiteral("t")), QStringLiteral("`d``b`.`t`")},
        {TTableWindowSql::Caption(false, QStringLiteral("Shop"), QStringLiteral("Order")),
         QStringLiteral("TABLE [ `Shop`.`Order` ]")},
        {TTableWindowSql::Caption(true, QStringLiteral("shop"), QStringLiteral("v")), QStringLiteral("VIEW [ `shop`.`v` ]")},
        {TTableWindowSql::DropColumn(QStringLiteral("db"), QStringLiteral("t"), QStringLiteral("a`b c")),
         QStringLiteral("Alter table `db`.`t` drop `a``b c`")},
        {TTableWindowSql::DropForeignKey(QStringLiteral("db"), QStringLiteral("child"), QStringLiteral("fk 'x'")),
         QStringLiteral("ALTER TABLE `db`.`child` DROP FOREIGN KEY `fk 'x'`")},
        {TTableWindowSql::DropTrigger(QStringLiteral("db"), QStringLiteral("tr`1")), QStringLiteral("DROP TRIGGER `db`.`tr``1`")},
        {TTableWindowSql::RecordText(0, 5), QStringLiteral("Record ???")},
        {TTableWindowSql::RecordText(3, 5), QStringLiteral("Record 3 / 5")},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the std::string conversion makes
    // gtest print both statements as readable text.
    for (const Case& c : cases)
        EXPECT_EQ(c.got.toStdString(), c.want.toStdString());
}

TEST(TableWindowSql, CatalogueReadsCompareExactly)
{
    // A literal holding "%2" is substituted once: the table literal is not put inside it.
    const QString sql = TTableWindowSql::TriggerList(QStringLiteral("'a%2'"), QStringLiteral("'a_b'"));
    // Both arguments arrive as finished SQL literals. Filling the places one after the other would
    // find the %2 inside the first literal and turn 'a%2' into 'a'a_b''.
    EXPECT_NE(sql.indexOf(QStringLiteral("EVENT_OBJECT_SCHEMA = 'a%2' AND EVENT_OBJECT_TABLE = 'a_b'")), -1)
        << sql.toStdString();
    // Under LIKE the underscore in a_b matches any one character, so the triggers of a table named
    // axb would be listed too.
    EXPECT_EQ(sql.indexOf(QStringLiteral("LIKE"), 0, Qt::CaseInsensitive), -1);
}

TEST(TableWindowSql, CompositeForeignKeysGroupIntoOneEntry)
{
    // Each row is one column pair: constraint name, own column, referenced schema, referenced
    // table, referenced column. A key over two columns therefore arrives as two rows with the same
    // name.
    const QList<TTableWindowSql::FkColumn> rows = {
        {QStringLiteral("fk one"), QStringLiteral("c1"), QStringLiteral("db"), QStringLiteral("p"), QStringLiteral("a")},
        {QStringLiteral("fk one"), QStringLiteral("c2"), QStringLiteral("db"), QStringLiteral("p"), QStringLiteral("b")},
        {QStringLiteral("fk2"), QStringLiteral("x"), QStringLiteral("o`db"), QStringLiteral("q"), QStringLiteral("id")},
    };
    const auto keys = TTableWindowSql::GroupForeignKeys(rows);
    // ASSERT ends the test here on a wrong count, because the lines below index keys[0] and
    // keys[1].
    ASSERT_EQ(keys.size(), 2);
    EXPECT_EQ(keys[0].name.toStdString(), "fk one");
    // Both column lists keep the row order, which pairs c1 with a and c2 with b; reordering only
    // one list would change the key's meaning.
    EXPECT_EQ(keys[0].definition.toStdString(),
              "CONSTRAINT `fk one` FOREIGN KEY (`c1`, `c2`) REFERENCES `db`.`p` (`a`, `b`)");
    EXPECT_EQ(keys[1].definition.toStdString(), "CONSTRAINT `fk2` FOREIGN KEY (`x`) REFERENCES `o``db`.`q` (`id`)");
}

#include "designers/TriggerSql.h"

TEST(TriggerSql, CreateTextsAndRefusals)
{
    // The body holds & and :x, which must reach the statement unchanged. The last two members are
    // the neighbouring triggers and start empty, so no order clause is written at first.
    TTriggerDef def{QStringLiteral("d b"), QStringLiteral("t`r"), QStringLiteral("BEFORE"), QStringLiteral("INSERT"),
                    QStringLiteral("order"), QStringLiteral("SET NEW.a = 'R&D :x'"), QStringLiteral("`u`@`%`"),
                    QString(), QString()};
    EXPECT_EQ(TTriggerSql::Create(def, false, false).toStdString(),
              "CREATE TRIGGER `d b`.`t``r` BEFORE INSERT\n ON `d b`.`order`\n FOR EACH ROW \nSET NEW.a = 'R&D :x'");
    // The first flag adds OR REPLACE and the second adds DEFINER. The definer is written exactly
    // as the struct holds it, so it must already be quoted; with the second flag false it is left
    // out even when set.
    EXPECT_EQ(TTriggerSql::Create(def, true, true).toStdString(),
              "CREATE OR REPLACE DEFINER=`u`@`%` TRIGGER `d b`.`t``r` BEFORE INSERT\n ON `d b`.`order`\n FOR EACH ROW "
              "\nSET NEW.a = 'R&D :x'");
    // Its place among the triggers of its event: FOLLOWS the one before, else PRECEDES the next.
    TTriggerDef ordered = def;
    ordered.precedes = QStringLiteral("n`2");
    EXPECT_EQ(TTriggerSql::Create(ordered, true, false).toStdString(),
              "CREATE OR REPLACE TRIGGER `d b`.`t``r` BEFORE INSERT\n ON `d b`.`order`\n FOR EACH ROW \nPRECEDES `n``2`\n"
              "SET NEW.a = 'R&D :x'");
    ordered.follows = QStringLiteral("n 0");
    // ordered still has precedes set from above. Finding SET directly after the FOLLOWS line
    // proves that only one of the two clauses is written.
    EXPECT_NE(TTriggerSql::Create(ordered, true, false).indexOf(QStringLiteral("ROW \nFOLLOWS `n 0`\nSET")), -1);
    // The split is at the last @, since a user name may contain that character: a@b@localhost
    // gives user a@b and host localhost.
    EXPECT_EQ(TTriggerSql::QuoteDefiner(QStringLiteral("a@b@localhost")).toStdString(), "`a@b`@`localhost`");
    // The untouched definition must pass, otherwise the refusals below would prove nothing about
    // the member each case spoils.
    EXPECT_TRUE(TTriggerSql::Check(def).isEmpty());
    struct Case {
        // A lambda without captures converts to this plain function pointer, so a case can carry
        // its own edit of the definition.
        void (*spoil)(TTriggerDef&);
        const char* message;
    };
    const Case cases[] = {
        {[](TTriggerDef& d) { d.name.clear(); }, "Missing name."},
        {[](TTriggerDef& d) { d.timing = QStringLiteral("LATER; DROP"); }, "Missing trigger time."},
        {[](TTriggerDef& d) { d.event.clear(); }, "Missing trigger event."},
        {[](TTriggerDef& d) { d.body = QStringLiteral("  \n"); }, "Missing trigger source."},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one defect from hiding the next. An unknown timing is
        // refused like an absent one, and a body of blanks and line breaks counts as empty.
        TTriggerDef bad = def;
        c.spoil(bad);
        EXPECT_EQ(TTriggerSql::Check(bad).toStdString(), c.message);
    }
}

#include "designers/IndexSql.h"

TEST(IndexSql, TextsAndRegexHelpers)
{
    // The first argument, 1 here, selects UNIQUE. The name ends in a backtick, so it is doubled
    // and then followed by the closing quote, which gives three in a row.
    EXPECT_EQ(TIndexSql::Create(1, QStringLiteral("i `x`"), QStringLiteral("d"), QStringLiteral("t t"),
                                {QStringLiteral("a"), QStringLiteral("select")})
                  .toStdString(),
              "CREATE UNIQUE INDEX `i ``x``` ON `d`.`t t` (`a`,`select`)");
    EXPECT_EQ(TIndexSql::Drop(QStringLiteral("i'x"), QStringLiteral("d"), QStringLiteral("t")).toStdString(),
              "DROP INDEX `i'x` ON `d`.`t`");
    EXPECT_EQ(TIndexSql::Check(QString(), {QStringLiteral("a")}).toStdString(), "Missing index name.");
    EXPECT_EQ(TIndexSql::Check(QStringLiteral("i"), {}).toStdString(), "There is not an select column.");
    const QString text = QStringLiteral("KEY `a` (`x`),\n  KEY `b` (`y`)");
    // Matches come back whole and in text order, without the column lists between them.
    EXPECT_EQ(RegexMatchAll(text, QStringLiteral("KEY `[a-z]+`")), (QStringList{"KEY `a`", "KEY `b`"}));
    EXPECT_EQ(RegexFirstMatch(text, QStringLiteral("`[a-z]+`")), QStringLiteral("`a`"));
    // A lone parenthesis is an invalid pattern; the helper answers with an empty string, the same
    // as for no match.
    EXPECT_TRUE(RegexFirstMatch(text, QStringLiteral("(")).isEmpty());
}

#include "designers/ConstraintSql.h"

TEST(ConstraintSql, Texts)
{
    EXPECT_EQ(TConstraintSql::AddKey(TConstraintSql::PrimaryKey, QStringLiteral("d"), QStringLiteral("t"),
                                     {QStringLiteral("a"), QStringLiteral("b c")})
                  .toStdString(),
              "ALTER TABLE `d`.`t` ADD PRIMARY KEY (`a`,`b c`)");
    EXPECT_EQ(TConstraintSql::AddKey(TConstraintSql::UniqueKey, QStringLiteral("d"), QStringLiteral("t"), {QStringLiteral("a")})
                  .toStdString(),
              "ALTER TABLE `d`.`t` ADD UNIQUE (`a`)");
    // The one schema argument qualifies both child and parent. The delete rule is matched without
    // regard to case and written in capitals, while the empty update rule writes no clause.
    EXPECT_EQ(TConstraintSql::AddForeignKey(QStringLiteral("d"), QStringLiteral("c"), {QStringLiteral("x"), QStringLiteral("y")},
                                            QStringLiteral("p"), {QStringLiteral("a"), QStringLiteral("b")},
                                            QStringLiteral("cascade"), QString())
                  .toStdString(),
              "ALTER TABLE `d`.`c` ADD FOREIGN KEY (`x`,`y`) REFERENCES `d`.`p` (`a`,`b`) ON DELETE CASCADE");
    // A rule not in the list is never written.
    EXPECT_EQ(TConstraintSql::AddForeignKey(QStringLiteral("d"), QStringLiteral("c"), {QStringLiteral("x")},
                                            QStringLiteral("p"), {QStringLiteral("a")}, QStringLiteral("cascade; drop"),
                                            QStringLiteral("set null"))
                  .toStdString(),
              "ALTER TABLE `d`.`c` ADD FOREIGN KEY (`x`) REFERENCES `d`.`p` (`a`) ON UPDATE SET NULL");
    // A primary key is dropped without a name, so the PRIMARY passed in does not appear in the
    // text.
    EXPECT_EQ(TConstraintSql::Drop(QStringLiteral("d"), QStringLiteral("t"), QStringLiteral("PRIMARY KEY"), QStringLiteral("PRIMARY"))
                  .toStdString(),
              "ALTER TABLE `d`.`t` DROP PRIMARY KEY");
    EXPECT_EQ(TConstraintSql::Drop(QStringLiteral("d"), QStringLiteral("t"), QStringLiteral("FOREIGN KEY"), QStringLiteral("f`1"))
                  .toStdString(),
              "ALTER TABLE `d`.`t` DROP FOREIGN KEY `f``1`");
    // A unique constraint is dropped as the index that carries it.
    EXPECT_EQ(TConstraintSql::Drop(QStringLiteral("d"), QStringLiteral("t"), QStringLiteral("UNIQUE"), QStringLiteral("u"))
                  .toStdString(),
              "ALTER TABLE `d`.`t` DROP INDEX `u`");
}

// The question is asked only when there is at least one foreign key and the engine ignores them.
// MyISAM with 0 keys asks nothing, and engine names compare without regard to case, as innodb
// shows.
TEST(ConstraintSql, ForeignKeysOnAnEngineThatDropsThem)
{
    const QStringList offered{"MyISAM", "Aria", "InnoDB", "MEMORY"};
    const struct {
        const char* engine;
        int keys;
        QStringList engines;
        bool ask;
        const char* suggested;
    } cases[] = {
        {"InnoDB", 2, offered, false, ""},
        {"innodb", 1, offered, false, ""},
        {"MyISAM", 0, offered, false, ""},
        {"MyISAM", 1, offered, true, "InnoDB"},
        {"Aria", 3, offered, true, "InnoDB"},
        {"MEMORY", 1, {"MyISAM", "MEMORY"}, true, ""},
    };
    for (const auto& c : cases) {
        const TConstraintSql::TEngineQuestion q = TConstraintSql::ForeignKeyEngineQuestion(c.engine, c.keys, c.engines);
        EXPECT_EQ(q.Ask, c.ask) << c.engine << c.keys;
        // InnoDB is suggested only when the offered list contains it. MEMORY with a list lacking
        // it still asks, but with an empty suggestion.
        EXPECT_EQ(q.Suggested, QString::fromUtf8(c.suggested)) << c.engine;
        EXPECT_EQ(q.Message.isEmpty(), !c.ask) << c.engine;
    }
    // The number is written only for several keys: 3 gives "its 3 foreign keys", 1 gives "its
    // foreign key".
    EXPECT_EQ(TConstraintSql::ForeignKeyEngineQuestion("Aria", 3, offered).Message,
              "The engine Aria ignores foreign keys: the table would be created without its 3 foreign keys.\n"
              "Use InnoDB, which keeps them?");
    // With nothing to suggest, the last line states that fact instead of asking whether to switch.
    EXPECT_EQ(TConstraintSql::ForeignKeyEngineQuestion("MEMORY", 1, {"MEMORY"}).Message,
              "The engine MEMORY ignores foreign keys: the table would be created without its foreign key.\n"
              "This server offers no engine that keeps them.");
}
