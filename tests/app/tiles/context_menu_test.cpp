/*
 * Tests that the context menu builder turns a menu descriptor into a menu, and that each command
 * item carries its whole selection to the target's chooser. Each menu is checked as text lines
 * from describe(), against what MenuDescriptor::build gives for the same five arguments. Further
 * tests cover a target destroyed before or after building, how Payload::from rejects foreign
 * actions, the blocking show() call, and red painting of the destructive item in a rendered image.
 * The fixture switches the language to English for each test and back to zhHans afterwards, so the
 * English titles can be compared.
 */
#include "localization/l10n.h"
#include "policy/menu_descriptor.h"
#include "tiles/context_menu.h"
#include "tiles/context_menu_builder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QImage>
#include <QObject>
#include <QPixmap>

#include <memory>
#include <string>

namespace {

// Stands in for the launcher view: records every item it is sent.
class FakeTarget : public QObject
{
    Q_OBJECT
public:
    // Holds one entry per triggered item, in trigger order; the optional lets a test check that an
    // empty payload never arrives.
    QList<std::optional<ContextMenuBuilder::Payload>> received;

    ContextMenuBuilder::Choose chooser()
    {
        // Captures this, so the chooser must not be called after the FakeTarget is destroyed.
        return [this](const ContextMenuBuilder::Payload &payload) { received.append(payload); };
    }
};

// One line per item: "title" with " [red]" for a destructive one and
// " [off]" for a disabled one, "---" for a separator.
QStringList describe(const QMenu &menu)
{
    QStringList lines;
    for (const QAction *action : menu.actions()) {
        if (action->isSeparator()) {
            lines << "---";
            continue;
        }
        // The red mark comes from ContextMenu::isDestructive, not from the title, so a destructive
        // "Two" reads "Two [red]".
        lines << action->text() + (ContextMenu::isDestructive(action) ? " [red]" : "")
                     + (action->isEnabled() ? "" : " [off]");
    }
    return lines;
}

class ContextMenuTest : public ::testing::Test
{
protected:
    void SetUp() override { L10n::setForTesting(AppLanguage::en); }
    void TearDown() override { L10n::setForTesting(AppLanguage::zhHans); }

    FakeTarget target;
    // Declared after target so that target exists when builder takes its address and chooser.
    ContextMenuBuilder builder{&target, target.chooser()};
};

TEST_F(ContextMenuTest, FollowsTheDescriptorInOrderWithSeparatorsAndRedUninstall)
{
    // The five flags must match the build() call below, or the expected list describes another
    // menu.
    const auto menu = builder.makeMenu(1, false, false, true, true, {"app:a"}, {"a"});
    QStringList expected;
    for (const MenuItemDescriptor &item : MenuDescriptor::build(1, false, false, true, true).items)
        expected << (item.isSeparator ? QString("---") : item.title + (item.isDestructive ? " [red]" : ""));
    EXPECT_EQ(describe(*menu), expected);
    // The English titles themselves, to see that the localised text arrives.
    EXPECT_EQ(describe(*menu).first(), "Open");
    EXPECT_EQ(describe(*menu).last(), "Uninstall App… [red]");
    // The descriptor built here has exactly three separator lines.
    EXPECT_EQ(describe(*menu).count("---"), 3);
}

TEST_F(ContextMenuTest, ExplicitDescriptorKeepsItemsAsGiven)
{
    const MenuDescriptor descriptor({MenuItemDescriptor(MenuAction::open, "One"), MenuItemDescriptor::separator(),
                                     MenuItemDescriptor(MenuAction::uninstall, "Two", true),
                                     MenuItemDescriptor(MenuAction::copyPath, "Three")},
                                    1);
    const auto menu = builder.makeMenu(descriptor, {"app:a"}, {"a"});
    EXPECT_EQ(describe(*menu), (QStringList{"One", "---", "Two [red]", "Three"}));
    // A destructive item keeps its plain title as well.
    EXPECT_EQ(menu->actions().at(2)->text(), "Two");
}

TEST_F(ContextMenuTest, EveryItemCarriesTheWholeSelection)
{
    const QStringList entryIDs{"app:a", "folder:f", "app:b"};
    const QStringList appIDs{"a", "b"};
    // Three entries but only two app IDs: each payload carries both lists as given, not paired
    // item by item.
    const auto menu = builder.makeMenu(3, false, true, false, true, entryIDs, appIDs);
    QList<MenuAction> expected = MenuDescriptor::build(3, false, true, false, true).actions();
    QList<MenuAction> carried;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        const std::optional<ContextMenuBuilder::Payload> payload = ContextMenuBuilder::Payload::from(action);
        ASSERT_TRUE(payload);
        EXPECT_EQ(payload->entryIDs, entryIDs);
        EXPECT_EQ(payload->appIDs, appIDs);
        carried.append(payload->action);
        // Every item is enabled while the target is alive.
        EXPECT_TRUE(action->isEnabled());
    }
    EXPECT_EQ(carried, expected);
}

TEST_F(ContextMenuTest, ChoosingAnItemSendsItToTheTarget)
{
    const auto menu = builder.makeMenu(2, false, false, false, true, {"app:a", "app:b"}, {"a", "b"});
    for (QAction *action : menu->actions())
        if (!action->isSeparator())
            action->trigger();
    const QList<MenuAction> expected = MenuDescriptor::build(2, false, false, false, true).actions();
    ASSERT_EQ(target.received.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        ASSERT_TRUE(target.received[i].has_value());
        EXPECT_EQ(target.received[i]->action, expected[i]);
        EXPECT_EQ(target.received[i]->entryIDs, (QStringList{"app:a", "app:b"}));
        EXPECT_EQ(target.received[i]->appIDs, (QStringList{"a", "b"}));
    }
}

TEST(ContextMenuBuilder, WithoutTargetItemsAreDisabledAndDoNothing)
{
    auto target = std::make_unique<FakeTarget>();
    ContextMenuBuilder builder(target.get(), target->chooser());
    const auto before = builder.makeMenu(1, false, false, false, false, {"app:a"}, {"a"});
    // The builder still holds the dead target's chooser; the next two steps show that it is not
    // called and that new items are disabled.
    target.reset();
    // Built before the target went away: choosing an item is harmless.
    before->actions().first()->trigger();

    const auto after = builder.makeMenu(1, false, false, false, false, {"app:a"}, {"a"});
    for (QAction *action : after->actions())
        EXPECT_TRUE(action->isSeparator() || !action->isEnabled());
    // A disabled item still carries its payload, so only enabling depends on the target.
    EXPECT_EQ(ContextMenuBuilder::Payload::from(after->actions().first())->action, MenuAction::open);
}

TEST(ContextMenuPayload, OnlyACommandItemOfTheBuilderCarriesOne)
{
    QAction item;
    EXPECT_FALSE(ContextMenuBuilder::Payload::from(nullptr));
    EXPECT_FALSE(ContextMenuBuilder::Payload::from(&item)) << "no data";
    item.setData(QString("open"));
    // Data that is not a builder payload, here a plain string, gives no payload either.
    EXPECT_FALSE(ContextMenuBuilder::Payload::from(&item)) << "other data";

    FakeTarget target;
    const ContextMenuBuilder builder(&target, target.chooser());
    const MenuDescriptor descriptor({MenuItemDescriptor::separator(), MenuItemDescriptor(MenuAction::hide, "Hide")}, 1);
    const auto menu = builder.makeMenu(descriptor, {"app:a"}, {"a"});
    EXPECT_FALSE(ContextMenuBuilder::Payload::from(menu->actions().at(0))) << "separator";
    const auto payload = ContextMenuBuilder::Payload::from(menu->actions().at(1));
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->action, MenuAction::hide);
    EXPECT_EQ(payload->entryIDs, QStringList{"app:a"});
    EXPECT_EQ(payload->appIDs, QStringList{"a"});
}

TEST_F(ContextMenuTest, ShowRunsTheMenuUntilItClosesEvenIfTheViewGoes)
{
    auto view = std::make_unique<QWidget>();
    view->resize(200, 200);
    view->show();
    QStringList seen;
    // One turn of the event loop after the menu opens: note it, then close it.
    QTimer::singleShot(0, [&] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            for (QAction *action : popup->actions())
                seen << action->text();
            EXPECT_EQ(popup->parentWidget(), view.get());
            popup->close();
        }
    });
    // show() blocks until the popup closes, so seen is filled by the time it returns.
    builder.show(1, true, false, false, false, {"folder:f"}, {}, QPoint(10, 10), view.get());
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.first(), "Open Folder");

    // The view destroyed while its menu is open takes the menu with it.
    QTimer::singleShot(0, [&] {
        ASSERT_NE(QApplication::activePopupWidget(), nullptr);
        // Destroying the parent view also destroys the popup, which ends show() without choosing
        // any item.
        view.reset();
    });
    builder.show(1, false, false, false, true, {"app:a"}, {"a"}, QPoint(10, 10), view.get());
    // unique_ptr::reset leaves view null, and nothing was chosen.
    EXPECT_EQ(view, nullptr);
    EXPECT_TRUE(target.received.isEmpty());
}

// Counts strongly red pixels in the rows of one item of a rendered menu.
int redPixels(const QImage &image, const QRect &row)
{
    int count = 0;
    // The row is in logical pixels and the image in device pixels: with ratio 2, a row whose top
    // is 10 and bottom 29 covers image rows 20 to 59.
    const double scale = image.devicePixelRatio();
    for (int y = int(row.top() * scale); y < int((row.bottom() + 1) * scale) && y < image.height(); ++y)
        for (int x = int(row.left() * scale); x < int((row.right() + 1) * scale) && x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel counts as red only with red above 180 and green and blue below 120, so grey
            // or dark text counts as zero.
            count += c.red() > 180 && c.green() < 120 && c.blue() < 120;
        }
    return count;
}

TEST_F(ContextMenuTest, DestructiveItemIsPaintedRedAndOnlyIt)
{
    const auto menu = builder.makeMenu(1, false, false, false, true, {"app:a"}, {"a"});
    // adjustSize lays the menu out, so grab() and actionGeometry() agree on where each item is.
    menu->adjustSize();
    const QImage image = menu->grab().toImage();
    ASSERT_FALSE(image.isNull());
    bool sawRed = false;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        const int red = redPixels(image, menu->actionGeometry(action));
        SCOPED_TRACE(action->text().toStdString());
        if (ContextMenu::isDestructive(action)) {
            // More than 10 pixels, so a few stray anti-aliased pixels cannot pass for a red title.
            EXPECT_GT(red, 10);
            sawRed = true;
        } else {
            EXPECT_EQ(red, 0);
        }
    }
    // Confirms the menu had a destructive item at all, so the loop did not pass trivially.
    EXPECT_TRUE(sawRed);
}

} // namespace

#include "context_menu_test.moc"
