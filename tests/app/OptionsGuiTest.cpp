// The "Options" dialog: its tree and pages, controls reading and writing their values, OK,
// Cancel and refused input, the skin, and the main window's "Options" action with what it
// re-reads afterwards.
#include "app/FormOptions.h"
#include "app/Formppal.h"
#include "editor/SQLHistory.h"
#include "platform/GridFont.h"
#include "platform/RegistryHelpers.h"
#include "platform/SettingsKeys.h"
#include "session/ErrorReport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Drives the real dialog through its widgets and checks what reaches the settings store. SetUp
// empties the store, a test builds TforOptions, sets controls found by key and value name, clicks
// OK or Cancel and reads the values back with ReadUserString or ReadUserBool. Values meant to be
// found at start must be written before the dialog or window is built. The tests of the "Options"
// action go through Tformppal, and there the modal dialog is worked from a timer queued
// beforehand.
class OptionsDialog : public ::testing::Test {
protected:
    void SetUp() override { DeleteRegKey(HKEY_CURRENT_USER, QStringLiteral("\\SOFTWARE\\OrvigenLabs")); }

    // A missing control and one of another widget class both come back null from the cast. The
    // check is an EXPECT because gtest's ASSERT macros need a function returning void, so T must
    // be the control's real class: the callers use the pointer right away.
    template <class T>
    static T* control(TforOptions& d, const QString& key, const QString& name)
    {
        auto* w = qobject_cast<T*>(d.Control(key, name));
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    // Searches the page on top of the stack and not the whole dialog, so titles from other pages
    // stay out. The result is compared as a list, so the order of the boxes counts too.
    static QStringList groupsShown(TforOptions& d)
    {
        QStringList out;
        for (QGroupBox* box : d.paAlign->currentWidget()->findChildren<QGroupBox*>())
            out << box->title();
        return out;
    }
};

} // namespace

TEST_F(OptionsDialog, TreeNodesShowTheirPages)
{
    TforOptions d;
    d.show();
    EXPECT_EQ(d.windowTitle(), "Options");
    ASSERT_EQ(d.tvOptions->topLevelItemCount(), 4);
    // The first node is selected at start.
    EXPECT_EQ(d.tvOptions->currentItem()->text(0), "General");
    // Titles are compared as stored in the widget, so the "&" that marks a keyboard shortcut
    // belongs to the expected text.
    const struct { QString node; QStringList groups; } pages[] = {
        {"General", {"Others", "Database", "Directory", "Encoding"}},
        {"Starting", {"User Objects"}},
        {"Grid", {"&Options", "&Font", "Limit"}},
        {"Query Builder", {"General", "SQL tree", "Database tree"}},
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(d.tvOptions->topLevelItem(i)->text(0), pages[i].node);
        // Changing the current item is what switches the page, so groupsShown must come after it.
        d.tvOptions->setCurrentItem(d.tvOptions->topLevelItem(i));
        EXPECT_EQ(groupsShown(d), pages[i].groups) << pages[i].node.toStdString();
    }
    // Every value has its control, named for tests and reachable by keyboard.
    for (const TOptionDef& def : TOptionsStore::Definitions()) {
        QWidget* w = d.Control(def.key, def.name);
        ASSERT_NE(w, nullptr) << def.name.toStdString();
        EXPECT_EQ(w->objectName(), def.control);
        // isHidden tells whether the control itself was hidden. isVisible would be false for each
        // control on a page that is not on top, whatever its definition says.
        EXPECT_EQ(w->isHidden(), def.hidden) << def.name.toStdString();
    }
    EXPECT_TRUE(d.butOK->isDefault());
    EXPECT_TRUE(d.edMysqlDir->isReadOnly());
    EXPECT_EQ(d.rxdiedBackUp->objectName(), "rxdiedBackUp");
}

TEST_F(OptionsDialog, OkWritesWhatTheControlsHoldAndCancelNothing)
{
    QTemporaryDir backups;
    {
        // The inner scope destroys the cancelled dialog, so the next one has to take its values
        // from the store and cannot share the edited controls.
        TforOptions d;
        control<QCheckBox>(d, OptionsKey, opt::SQLTrace)->setChecked(true);
        control<QLineEdit>(d, OptionsKey, opt::DefaultDataBasePort)->setText(QStringLiteral("3310"));
        d.ChooseFolder = [](const QString&, const QString&) { return QString(); };  // cancelled
        d.butCancel->click();
    }
    QStringList written;
    ListRegValues(HKEY_CURRENT_USER, OptionsKey, QString(), written);
    // Even defaults must be absent: Cancel may leave no value at all under this key.
    EXPECT_TRUE(written.isEmpty()) << written.join(',').toStdString();

    TforOptions d;
    EXPECT_EQ(control<QLineEdit>(d, OptionsKey, opt::DefaultDataBasePort)->text(), "3306");
    // Position 5, as the query builder reads it: by object type, then database.
    EXPECT_EQ(control<QComboBox>(d, QueryBuilderKey, qbopt::TreeGrouping)->currentText(),
              "Group by Object Type, Database");
    control<QCheckBox>(d, OptionsKey, opt::SQLTrace)->setChecked(true);
    control<QCheckBox>(d, StartingUserKey, startopt::Triggers)->setChecked(true);
    control<QLineEdit>(d, OptionsKey, opt::DefaultDataBasePort)->setText(QStringLiteral("3310"));
    control<QComboBox>(d, OptionsKey, opt::EditorEncoding)->setCurrentText(QStringLiteral("UTF-8"));
    // Every installed family can be chosen; the desktop's own font comes first.
    auto* font = control<QComboBox>(d, OptionsKey, opt::Font);
    EXPECT_EQ(font->currentIndex(), 0);
    // Position 0 is the desktop's font, so a second entry is needed before an installed family can
    // be picked.
    ASSERT_GT(font->count(), 1);
    const QString family = QFontDatabase::families().value(0);
    font->setCurrentIndex(font->findText(family));
    control<QComboBox>(d, QueryBuilderKey, qbopt::BorderStyle)->setCurrentText(QStringLiteral("Flat style"));
    QString startedAt;
    // Replaces the folder picker, which would otherwise wait for a user, and keeps the start
    // folder it was given. That should be the default backup folder, as nothing is stored yet.
    d.ChooseFolder = [&](const QString&, const QString& start) {
        startedAt = start;
        return backups.path();
    };
    d.rxdiedBackUp->click();
    EXPECT_EQ(d.edBackups->text(), backups.path());
    d.butOK->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(startedAt.endsWith("Backups"));
    EXPECT_TRUE(ReadUserBool(opt::SQLTrace, false, OptionsKey));
    EXPECT_TRUE(ReadUserBool(startopt::Triggers, false, StartingUserKey));
    EXPECT_EQ(ReadUserString(opt::DefaultDataBasePort, QString(), OptionsKey), "3310");
    EXPECT_EQ(ReadUserString(opt::EditorEncoding, QString(), OptionsKey), "UTF-8");
    // Compared through StoredFor and not with the family's name, because a family from the old
    // list is stored as its position: "Courier New" would be written as "4".
    EXPECT_EQ(ReadUserString(opt::Font, QString(), OptionsKey), GridFont::StoredFor(family));
    EXPECT_EQ(ReadUserString(qbopt::BorderStyle, QString(), QueryBuilderKey), "Flat style");
    EXPECT_EQ(ReadUserString(opt::BackupDirectory, QString(), OptionsKey), backups.path());
}

TEST_F(OptionsDialog, AGridFontThisDesktopLacksStaysChosen)
{
    // Older versions stored a position of their list; a name chosen elsewhere may be missing here.
    for (const auto& [stored, shown] : {std::pair{"5", "Times New Roman"}, {"No Such Family", "No Such Family"}}) {
        // Where the family is installed, the "(not installed)" text does not apply, so the case is
        // skipped.
        if (QFontDatabase::families().contains(QString::fromUtf8(shown)))
            continue;
        WriteUserString(opt::Font, QString::fromUtf8(stored), OptionsKey);
        TforOptions d;
        EXPECT_EQ(control<QComboBox>(d, OptionsKey, opt::Font)->currentText(),
                  QStringLiteral("%1 (not installed)").arg(QString::fromUtf8(shown)));
        d.butOK->click();
        // OK must write back the stored text itself: "5" stays "5" and becomes neither "Times New
        // Roman" nor the text shown with its suffix.
        EXPECT_EQ(ReadUserString(opt::Font, QString(), OptionsKey), QString::fromUtf8(stored));
    }
}

TEST_F(OptionsDialog, RefusedInputKeepsTheDialogOpenAndWritesNothing)
{
    ErrorReportCapture errors;
    TforOptions d;
    d.show();
    control<QLineEdit>(d, OptionsKey, opt::DefaultDataBasePort)->setText(QStringLiteral("99999"));
    control<QLineEdit>(d, OptionsKey, opt::LimitSize)->setText(QStringLiteral("none"));
    d.butOK->click();
    EXPECT_TRUE(d.isVisible());
    // One report holds both refusals, one per line, so the user sees everything to correct after a
    // single OK.
    EXPECT_EQ(errors.texts(), QStringList{"Default port must be a whole number from 1 to 65535.\n"
                                          "Limit value must be a whole number above 0."});
    // This box is checked by default, so a save would have stored true. Reading false, the
    // fallback given here, shows that the value was never written.
    EXPECT_FALSE(ReadUserBool(opt::SQLTreeEnable, false, OptionsKey));  // nothing written yet
    control<QLineEdit>(d, OptionsKey, opt::DefaultDataBasePort)->setText(QStringLiteral("3307"));
    control<QLineEdit>(d, OptionsKey, opt::LimitSize)->setText(QStringLiteral("250"));
    d.butOK->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(ReadUserString(opt::LimitSize, QString(), OptionsKey), "250");
}

TEST_F(OptionsDialog, OptionsActionSavesAndTheMainWindowRereads)
{
    ErrorReportCapture errors;
    Tformppal w;
    w.resize(1000, 700);
    w.show();
    // Written after the window was built, so its flag is still off below. Only reading the
    // settings again after the dialog can turn it on.
    WriteUserBool(opt::OutputWithStatment, true, OptionsKey);
    ASSERT_FALSE(w.TraceSQL->Status);
    ASSERT_FALSE(w.outStatment);

    QString skinStyle;
    // Queued before the action is triggered, since trigger() does not return until the dialog
    // closes. The timer fires inside the dialog's own event loop, when activeModalWidget finds it.
    // An ASSERT in here leaves just the lambda.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TforOptions*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        control<QCheckBox>(*d, OptionsKey, opt::SQLTrace)->setChecked(true);
        // The skin applies at once to the main window; Cancel would not undo it.
        d->coboSkinStyle->setCurrentIndex(0);  // "Windows": the plain classic look
        // Taken before OK is clicked, so it shows that choosing the skin was enough to apply it.
        skinStyle = w.menuBar()->style()->name();
        d->butOK->click();
    });
    w.Action(QStringLiteral("actOptions"))->trigger();
    EXPECT_TRUE(errors.texts().isEmpty()) << errors.texts().join('\n').toStdString();
    EXPECT_EQ(skinStyle, "windows");
    EXPECT_EQ(ReadUserString(opt::MenuSkin, QString(), OptionsKey), "Windows");
    // The history follows "SQL history" and the output flag is read again.
    EXPECT_TRUE(w.TraceSQL->Status);
    EXPECT_TRUE(w.outStatment);

    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TforOptions*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(control<QCheckBox>(*d, OptionsKey, opt::SQLTrace)->isChecked());
        control<QCheckBox>(*d, OptionsKey, opt::SQLTrace)->setChecked(false);
        d->coboSkinStyle->setCurrentIndex(1);
        d->butCancel->click();
    });
    w.Action(QStringLiteral("actOptions"))->trigger();
    EXPECT_TRUE(w.TraceSQL->Status);  // cancelled: still on
    // The same pointer as the application's style means that the menu bar has no style of its own
    // any more.
    EXPECT_EQ(w.menuBar()->style(), QApplication::style());  // but the skin went back at once
}

TEST_F(OptionsDialog, TheStoredSkinAppliesAtStart)
{
    ErrorReportCapture errors;
    WriteUserString(opt::SkinType, QStringLiteral("0"), OptionsKey);
    {
        // The skin is read while the window is built, so each stored value needs a new window.
        Tformppal w;
        EXPECT_EQ(w.menuBar()->style()->name(), "windows");
    }
    WriteUserString(opt::SkinType, QStringLiteral("not a number"), OptionsKey);  // the default skin
    {
        Tformppal w;
        EXPECT_EQ(w.menuBar()->style(), QApplication::style());
    }
    EXPECT_TRUE(errors.texts().isEmpty());
    WriteUserString(opt::SkinType, QStringLiteral("7"), OptionsKey);
    Tformppal w;
    // The list was empty just before, so this one message comes from building the last window: 7
    // is a number but no position in the list, unlike "not a number", which falls back silently.
    EXPECT_EQ(errors.texts(), QStringList{"The skin 7 cannot be applied."});
}
