// The grid's row actions without a window: pasted and cleared cells wait for Post or Cancel,
// on the test server.
#include "QtTestSupport.h"
#include "ServerTestSupport.h"
#include "data/GridLoader.h"
#include "data/GridModel.h"
#include "data/GridRowActions.h"
#include "data/GridRowEditor.h"
#include "driver/MyConnection.h"

#include <gtest/gtest.h>

using drivertest::scalar;

namespace {

class RowActions : public testsupport::ScratchSuite<RowActions> {
public:
    static constexpr const char* Prefix = "rowactions";
    static constexpr const char* Statements[] = {
        "CREATE TABLE pasted (id INT PRIMARY KEY, name VARCHAR(20) NOT NULL, note VARCHAR(20) NULL)",
        "CREATE TABLE cleared LIKE pasted",
        "CREATE TABLE moved LIKE pasted",
    };

protected:
    void SetUpSession() override { session->ExecSQL(QStringLiteral("SET SESSION sql_mode = 'STRICT_ALL_TABLES'")); }

    /// Fills `table` with two rows and reads them into the model as the grid does.
    void load(const char* table)
    {
        const QString name = QString::fromLatin1(table);
        session->ExecSQL(QStringLiteral("DELETE FROM `%1`").arg(name));
        session->ExecSQL(QStringLiteral("INSERT INTO `%1` VALUES (1, 'Ann', 'a'), (2, 'Bob', NULL)").arg(name));
        TGridLoader loader;
        QObject::connect(&loader, &TGridLoader::columnsReady, &loader, [this](quint64 generation, TGridColumnsPtr c) {
            model.setColumns(generation, c);
            editor.setColumns(c);
        });
        QObject::connect(&loader, &TGridLoader::rowsReady, &loader,
                         [this](quint64 generation, TRowBlockPtr block, bool atEnd) { model.appendRows(generation, block, atEnd); });
        model.reset(1);
        loader.wanted() = 1;
        loader.open(1, session.get(), QStringLiteral("SELECT * FROM `%1` ORDER BY id").arg(name), 100);
        loader.close();
        ASSERT_EQ(model.loadedRows(), 2);
        ASSERT_EQ(editor.readOnlyReason(), QString());
        model.setEditable(true);
        actions.setSession(session.get());
        actions.ReadOnlyReason = [this] { return editor.readOnlyReason(); };
    }
    QString server(const QString& sql) const { return scalar(db->name(), sql); }
    QString rows(const char* table) const
    {
        return server(QStringLiteral("SELECT GROUP_CONCAT(id, ':', name, ':', IFNULL(note, 'NULL') ORDER BY id SEPARATOR ' ') "
                                     "FROM `%1`").arg(QLatin1String(table)));
    }
    QString shown(int row) const
    {
        QStringList cells;
        for (int col = 0; col < 3; ++col)
            cells << (model.isNull(row, col) ? QStringLiteral("NULL") : model.displayText(row, col));
        return cells.join(QLatin1Char(':'));
    }

    TGridModel model;
    TGridRowEditor editor;
    TGridRowActions actions{model, editor};
};

TEST_F(RowActions, PastedAndClearedCellsWaitAndCancelTakesThemBack)
{
    load("cleared");
    // Paste into a name and clear a NULL note: shown at once, nothing written.
    EXPECT_EQ(actions.changeCell(0, 1, QStringLiteral("Pasted")), QString());
    EXPECT_EQ(actions.changeCell(0, 2, QString()), QString());
    EXPECT_TRUE(actions.isEditing());
    EXPECT_EQ(actions.editingRow(), 0);
    EXPECT_EQ(shown(0), QStringLiteral("1:Pasted:"));
    EXPECT_EQ(rows("cleared"), QStringLiteral("1:Ann:a 2:Bob:NULL"));

    actions.cancelEdit();
    EXPECT_FALSE(actions.isEditing());
    EXPECT_EQ(shown(0), QStringLiteral("1:Ann:a"));
    EXPECT_EQ(rows("cleared"), QStringLiteral("1:Ann:a 2:Bob:NULL"));

    // A NULL cleared to the empty text and cancelled is NULL again, not ''.
    EXPECT_EQ(actions.changeCell(1, 2, QString()), QString());
    EXPECT_EQ(shown(1), QStringLiteral("2:Bob:"));
    actions.cancelEdit();
    EXPECT_EQ(shown(1), QStringLiteral("2:Bob:NULL"));
    EXPECT_EQ(actions.postEdit(), QString());  // nothing pending: nothing written
    EXPECT_EQ(rows("cleared"), QStringLiteral("1:Ann:a 2:Bob:NULL"));
}

TEST_F(RowActions, PostWritesTheChangedCellsOfTheRowTheServerHolds)
{
    load("pasted");
    // The key itself pasted over: the row is still found by the key the server holds.
    ASSERT_EQ(actions.changeCell(0, 0, QStringLiteral("10")), QString());
    ASSERT_EQ(actions.changeCell(0, 1, QString()), QString());
    EXPECT_EQ(rows("pasted"), QStringLiteral("1:Ann:a 2:Bob:NULL"));
    EXPECT_EQ(actions.postEdit(), QString());
    EXPECT_FALSE(actions.isEditing());
    EXPECT_EQ(rows("pasted"), QStringLiteral("2:Bob:NULL 10::a"));
    EXPECT_EQ(shown(0), QStringLiteral("10::a"));
}

TEST_F(RowActions, LeavingTheRowPostsItAndARefusalKeepsTheChangePending)
{
    load("moved");
    ASSERT_EQ(actions.changeCell(0, 2, QStringLiteral("first")), QString());
    // A change on the other row posts the first row's change.
    ASSERT_EQ(actions.changeCell(1, 0, QStringLiteral("1")), QString());
    EXPECT_EQ(rows("moved"), QStringLiteral("1:Ann:first 2:Bob:NULL"));
    EXPECT_EQ(actions.editingRow(), 1);

    // The server refuses (duplicate key; NULL in a NOT NULL column under strict mode): the
    // message comes back, nothing is written, the row stays changed until cancelled.
    const QString duplicate = actions.postEdit();
    EXPECT_TRUE(duplicate.contains(QLatin1String("Duplicate"))) << duplicate.toStdString();
    EXPECT_TRUE(actions.isEditing());
    EXPECT_EQ(shown(1), QStringLiteral("1:Bob:NULL"));
    actions.cancelEdit();
    ASSERT_EQ(actions.changeCell(1, 1, QVariant()), QString());
    EXPECT_FALSE(actions.postEdit().isEmpty());
    EXPECT_EQ(actions.pendingValues().keys(), QList<int>{1});
    actions.cancelEdit();
    EXPECT_EQ(shown(1), QStringLiteral("2:Bob:NULL"));
    EXPECT_EQ(rows("moved"), QStringLiteral("1:Ann:first 2:Bob:NULL"));
}

} // namespace
