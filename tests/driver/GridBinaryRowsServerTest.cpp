// The results grid reads its rows as binary rows: a table with DOUBLE, DATETIME and ZEROFILL
// columns shows the server's own text (FLOAT the digits that read back as the stored float),
// and edits and refreshes as before.
#include "data/FrameData.h"
#include "data/GridModel.h"
#include "GridFrameTestSupport.h"

#include <QAction>
#include <QTest>
#include <gtest/gtest.h>

using drivertest::scalar;

namespace {

class GridBinaryRows : public testsupport::GridFrameSuite<GridBinaryRows> {
public:
    static constexpr const char* Prefix = "gridbin";
    static constexpr const char* Statements[] = {
        "CREATE TABLE shown (id INT PRIMARY KEY, ratio DOUBLE, created DATETIME(3), code INT(6) ZEROFILL, "
        "f FLOAT, money DOUBLE(12,2))",
        "INSERT INTO shown VALUES (1, 1/3e0, '2024-01-02 03:04:05.678', 42, 1/3e0, 1.5), "
        "(2, 1e20, '0000-00-00 00:00:00', 1234567, 123456789, -0.004), "
        "(3, -1.5e-17, NULL, NULL, NULL, NULL), (4, 123456789012345.67, '9999-12-31 23:59:59.999', 0, 1e-5, 1e9)",
    };

protected:
    QString cell(int row, int col) const { return frame->model()->index(row, col).data().toString(); }
    static qint64 statementsExecuted()
    {
        return scalar(QString(), QStringLiteral("SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS "
                                                "WHERE VARIABLE_NAME = 'COM_STMT_EXECUTE'"))
            .toLongLong();
    }
    void expectShown()
    {
        const QStringList expected[] = {
            {QStringLiteral("1"), QStringLiteral("0.3333333333333333"), QStringLiteral("2024-01-02 03:04:05.678"),
             QStringLiteral("000042"), QStringLiteral("0.33333334"), QStringLiteral("1.50")},
            {QStringLiteral("2"), QStringLiteral("1e20"), QStringLiteral("0000-00-00 00:00:00.000"),
             QStringLiteral("1234567"), QStringLiteral("123456790"), QStringLiteral("0.00")},
            {QStringLiteral("4"), QStringLiteral("123456789012345.67"), QStringLiteral("9999-12-31 23:59:59.999"),
             QStringLiteral("000000"), QStringLiteral("0.00001"), QStringLiteral("1000000000.00")},
        };
        const int rows[] = {0, 1, 3};
        for (int i = 0; i < 3; ++i)
            for (int col = 0; col < 6; ++col) {
                if (i == 1 && col == 5)
                    continue;  // the sign of a rounded zero is the server's business: compared below
                EXPECT_EQ(cell(rows[i], col), expected[i][col]) << "row " << rows[i] << " column " << col;
            }
        EXPECT_EQ(cell(2, 1), QStringLiteral("-1.5e-17"));
        EXPECT_EQ(cell(1, 5), scalar(db->name(), QStringLiteral("SELECT money FROM shown WHERE id = 2")));
    }
};

TEST_F(GridBinaryRows, ShowsEditsAndRefreshesTheServersText)
{
    // The server's own text, read the text way, is what the grid shows.
    EXPECT_EQ(scalar(db->name(), QStringLiteral("SELECT ratio FROM shown WHERE id = 1")), QStringLiteral("0.3333333333333333"));
    EXPECT_EQ(scalar(db->name(), QStringLiteral("SELECT code FROM shown WHERE id = 1")), QStringLiteral("000042"));

    const qint64 before = statementsExecuted();
    showTable(QStringLiteral("shown"), false);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GT(statementsExecuted(), before);  // the rows came as binary rows
    ASSERT_EQ(frame->model()->rowCount(), 4);
    expectShown();

    // Edits go to the server by key and show as the server keeps them.
    TGridModel* model = frame->model();
    EXPECT_TRUE(model->setData(model->index(0, 1), QStringLiteral("2.5")));
    EXPECT_TRUE(model->setData(model->index(0, 3), QStringLiteral("7")));
    EXPECT_TRUE(model->setData(model->index(0, 2), QStringLiteral("2025-06-07 08:09:10.5")));
    EXPECT_EQ(scalar(db->name(), QStringLiteral("SELECT CONCAT_WS('|', ratio, code, created) FROM shown WHERE id = 1")),
              QStringLiteral("2.5|000007|2025-06-07 08:09:10.500"));

    // Refresh reads them again.
    ASSERT_TRUE(waitRun([&] { frame->action(QStringLiteral("actRefresh"))->trigger(); })) << lastError.toStdString();
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(cell(0, 1), QStringLiteral("2.5"));
    EXPECT_EQ(cell(0, 2), QStringLiteral("2025-06-07 08:09:10.500"));
    EXPECT_EQ(cell(0, 3), QStringLiteral("000007"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("1e20"));
    EXPECT_EQ(cell(2, 1), QStringLiteral("-1.5e-17"));
}

} // namespace
