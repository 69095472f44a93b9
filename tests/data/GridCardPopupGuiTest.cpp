// The card ("&Form") view offers the grid's cell, export, filter and report commands; the cell
// commands act on the field clicked.
#include "data/FrameData.h"
#include "data/GridCardView.h"
#include "data/GridModel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

/// A result of two text columns and one row, as a statement's run gives it.
void fillRow(TGridModel* model)
{
    auto cols = QSharedPointer<TGridColumns>::create();
    for (const char* name : {"first", "second"}) {
        TFieldDesc desc;
        desc.Name = QLatin1String(name);
        desc.DataType = ftString;
        desc.MySQLType = TMySQLType::VarString;
        desc.CharsetNr = 45;
        cols->descs.push_back(desc);
        cols->charsets.emplace_back();
    }
    model->setColumns(model->generation(), cols);
    auto block = QSharedPointer<TRowBlock>::create();
    block->columns = 2;
    block->rows = 1;
    block->data = "onetwo";
    block->ends.push_back(3);
    block->ends.push_back(6);
    model->appendRows(model->generation(), block, true);
}

QStringList visibleItems(QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        out << a->text();
        if (a->menu())
            for (QAction* sub : a->menu()->actions())
                if (sub->isVisible())
                    out << QStringLiteral("  ") + sub->text();
    }
    return out;
}

} // namespace

TEST(GridCardPopup, OffersTheGridCommandsForOneRecord)
{
    TframeData frame;
    frame.resize(800, 600);
    frame.show();
    fillRow(frame.model());
    frame.pages()->setCurrentWidget(frame.formTab());
    auto* card = frame.findChild<TGridCardView*>(QStringLiteral("cxGriddbgrDataCardView"));
    ASSERT_TRUE(card);
    std::unique_ptr<QMenu> menu(card->CreatePopupMenu());
    ASSERT_TRUE(menu);
    EXPECT_EQ(visibleItems(menu.get()),
              (QStringList{"Copy cell", "Paste cell", "Clear cell", "Quick export", "  Export custom grid to Excel",
                           "  Export custom grid to HTML", "  Export custom grid to XML",
                           "  Export custom grid to Text", "Advanced filter", "Restore default grid columns",
                           "View report"}));

    // A command the host hides stays out of the card's menu as of the grid's.
    frame.action(QStringLiteral("actpastecell"))->setVisible(false);
    frame.action(QStringLiteral("actadvFilter"))->setVisible(false);
    menu.reset(card->CreatePopupMenu());
    const QStringList items = visibleItems(menu.get());
    EXPECT_FALSE(items.contains(QStringLiteral("Paste cell")));
    EXPECT_FALSE(items.contains(QStringLiteral("Advanced filter")));
    EXPECT_TRUE(items.contains(QStringLiteral("Copy cell")));

    // A card outside a grid frame has no menu.
    TGridCardView alone;
    EXPECT_EQ(alone.CreatePopupMenu(), nullptr);
}

TEST(GridCardPopup, CopyCellTakesTheFieldClicked)
{
    TframeData frame;
    frame.resize(800, 600);
    frame.show();
    QApplication::setActiveWindow(&frame);
    fillRow(frame.model());
    frame.pages()->setCurrentWidget(frame.formTab());
    auto* second = frame.findChild<QLineEdit*>(QStringLiteral("card_1"));
    ASSERT_TRUE(second);
    QApplication::processEvents();
    ASSERT_EQ(second->text(), QStringLiteral("two"));
    // A right click on the second field while the first has the focus: its menu's copy takes
    // the field clicked.
    frame.findChild<QLineEdit*>(QStringLiteral("card_0"))->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QStringList shown;
    QTimer::singleShot(0, &frame, [&shown] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        shown = visibleItems(menu);
        for (QAction* a : menu->actions())
            if (a->text() == QLatin1String("Copy cell")) {
                menu->close();
                a->trigger();
            }
    });
    const QPoint at = second->rect().center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, second->mapToGlobal(at));
    QApplication::sendEvent(second, &click);
    EXPECT_TRUE(shown.contains(QStringLiteral("Copy cell")));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("two"));
}
