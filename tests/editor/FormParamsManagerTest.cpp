// The Parameter Manager dialog on the offscreen platform: pre-filled value, closing is Cancel,
// "&Ok" saves, and the two switches are remembered.
#include "editor/FormParamsManager.h"
#include "platform/AppPaths.h"
#include "platform/IdeSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

TEST(FormParamsManager, PromptFlow)
{
    QTemporaryDir dir;
    AppPaths::setUserDirs(dir.path(), dir.path());
    {
        TformParamsManager form;
        form.SetDFormatTypes(true);
        form.SetDVarName(QStringLiteral("n"));
        EXPECT_TRUE(form.LoadError().isEmpty());
        EXPECT_EQ(form.coboTypes->currentText(), QStringLiteral("String"));
        EXPECT_TRUE(form.chkSaveValue->isChecked());
        form.edValue->setText(QStringLiteral("O'Brien"));
        form.show();
        form.btnOkClick();
        EXPECT_FALSE(form.DAbort());
        EXPECT_EQ(form.DVarValue(), QStringLiteral("'O\\'Brien'"));
    }
    {
        TformParamsManager form;
        form.SetDFormatTypes(true);
        form.SetDVarName(QStringLiteral("other"));
        EXPECT_TRUE(form.edValue->text().isEmpty());   // no unrelated saved value
        form.SetDVarName(QStringLiteral("N"));
        EXPECT_EQ(form.edValue->text(), QStringLiteral("O'Brien"));   // the saved row of that name
        form.chkOldParam->setChecked(true);
        form.edValue->setFocus();
        QTest::keyClick(form.edValue, Qt::Key_X);
        EXPECT_FALSE(form.chkOldParam->isChecked());   // typing clears "Use Old Param"
        form.chkSaveValue->setChecked(false);
        form.show();
        form.close();   // the window's close button is Cancel
        EXPECT_TRUE(form.DAbort());
    }
    IdeSettings settings;
    EXPECT_FALSE(settings.readBool(IdeSettings::ParamsManagerSection + QStringLiteral("chkSaveValue.Checked"), true));
    {
        TformParamsManager form;
        EXPECT_FALSE(form.chkSaveValue->isChecked());
    }
    AppPaths::setUserDirs(QString(), QString());
}
