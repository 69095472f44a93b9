// The "Limit settings" dialog: values from and back to the Options key, the limit's step
// following the increment.
#include "data/FormLimitSetings.h"
#include "platform/RegistryHelpers.h"
#include "platform/SettingsKeys.h"

#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

// The dialog reads its values when it is built, so the key is filled first. The second dialog
// relies on the first one having been cancelled.
TEST(FormLimitSetings, ReadsStepsAndWritesTheOptions)
{
    WriteUserString(opt::LimitSize, QStringLiteral("250"), OptionsKey);
    WriteUserString(opt::LimitIncrementValue, QStringLiteral("oops"), OptionsKey);  // edited by hand
    {
        TformLimitSetings dialog;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Limit settings"));
        EXPECT_EQ(dialog.cxspnLimit->value(), 250);
        EXPECT_EQ(dialog.cxspnLimitInc->value(), 100);  // not a number: the default
        EXPECT_EQ(dialog.cxspnLimit->singleStep(), 100);
        dialog.cxspnLimitInc->setValue(50);
        EXPECT_EQ(dialog.cxspnLimit->singleStep(), 50);
        dialog.cxspnLimit->setValue(10);  // below the minimum
        // The spin box raises 10 to its minimum of 25, and one step of the new increment then
        // gives 25 + 50 = 75.
        EXPECT_EQ(dialog.cxspnLimit->value(), 25);
        dialog.cxspnLimit->stepBy(1);
        EXPECT_EQ(dialog.cxspnLimit->value(), 75);
        dialog.btnCancel->click();
    }
    // Cancel must leave the stored 250 alone although the box showed 75.
    EXPECT_EQ(ReadUserString(opt::LimitSize, QString(), OptionsKey), QStringLiteral("250"));
    {
        TformLimitSetings dialog;
        dialog.cxspnLimit->setValue(50);
        dialog.btnOk->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.limitValue(), 50);
    }
    EXPECT_EQ(ReadUserString(opt::LimitSize, QString(), OptionsKey), QStringLiteral("50"));
    // OK writes both values, so the unreadable increment is replaced by the default of 100 that
    // the dialog had shown.
    EXPECT_EQ(ReadUserString(opt::LimitIncrementValue, QString(), OptionsKey), QStringLiteral("100"));
}
