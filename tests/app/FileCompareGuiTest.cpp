// "Visual Compare" from the main window's "Compare files": enabled only with two existing files,
// comparing opens a window with the differences and the dialog stays open.
#include "app/FormVisualCompare.h"
#include "app/Formppal.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Drives the compare dialog from the main window's action to the result grid. The helper creates
// the two input files and returns their full paths; the checks run inside RunToolDialog, which
// receives the dialog in place of a modal run. The file names are filled in step by step to watch
// the button's state, then each click adds one more window to Comparisons().
QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& text)
{
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return f.fileName();
}
} // namespace

TEST(VisualCompare, CompareNeedsTwoExistingFilesAndShowsTheDifferences)
{
    QTemporaryDir dir;
    const QString one = write(dir, QStringLiteral("it's one.sql"), "select 1;\nselect 2;\nselect 3;\n");
    // Every line here ends in CR LF and in the first file in LF, yet only the second line may
    // count as different.
    const QString two = write(dir, QStringLiteral("two \"x\".sql"), "select 1;\r\nselect 20;\r\nselect 3;\r\n");
    Tformppal w;
    bool ran = false;
    w.RunToolDialog = [&](QDialog& dialog) {
        ran = true;
        auto& d = dynamic_cast<TforVisualCompare&>(dialog);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Visual Compare"));
        EXPECT_FALSE(d.buCompare->isEnabled());
        d.FileNameSrc->setText(one);
        d.FileNameDst->setText(dir.filePath(QStringLiteral("missing.sql")));
        EXPECT_FALSE(d.buCompare->isEnabled());
        d.FileNameDst->setText(dir.path());
        EXPECT_FALSE(d.buCompare->isEnabled()) << "a folder is no file";
        d.FileNameDst->setText(two);
        ASSERT_TRUE(d.buCompare->isEnabled());
        d.show();
        QTest::mouseClick(d.buCompare, Qt::LeftButton);
        ASSERT_EQ(d.Comparisons().size(), 1);
        TformFileCompare* view = d.Comparisons().constFirst();
        EXPECT_TRUE(d.isVisible()) << "the dialog stays open";
        EXPECT_TRUE(view->Loaded());
        EXPECT_EQ(view->Differences(), 1) << "line endings do not count";
        ASSERT_EQ(view->grdCompare->rowCount(), 3);
        // Grid rows count from 0, so row 1 is the second line. Column 1 holds the text of the
        // first file, column 3 that of the second, and column 2 the second file's line number.
        EXPECT_EQ(view->grdCompare->item(1, 1)->text(), QStringLiteral("select 2;"));
        EXPECT_EQ(view->grdCompare->item(1, 3)->text(), QStringLiteral("select 20;"));
        EXPECT_EQ(view->grdCompare->item(2, 2)->text(), QStringLiteral("3"));
        // A file removed after it was chosen: the comparison says so.
        QFile::remove(two);
        // The paths did not change, so the button is still enabled and the click opens a second
        // window, which reports the failure.
        QTest::mouseClick(d.buCompare, Qt::LeftButton);
        ASSERT_EQ(d.Comparisons().size(), 2);
        EXPECT_FALSE(d.Comparisons().constLast()->Loaded());
        EXPECT_TRUE(d.Comparisons().constLast()->lblSummary->text().startsWith(QLatin1String("The files cannot be read")));
    };
    w.Action(QStringLiteral("actCompareFiles"))->trigger();
    // Without this the test would pass even if the action never reached the dialog.
    EXPECT_TRUE(ran);
}
