/*
 * Turns menu templates into Qt menus and checks the helpers that find, rename, and make default a
 * command by id. It also checks that Qt's own standard texts switch language along with the
 * resources. Menus come from the built-in tray menu or from a small script parsed inline.
 */
#include "gui/widgets/MenuBuilder.h"
#include "res/QtTranslations.h"
#include "res/ResourceModule.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include <memory>

namespace {

TEST(ResourceMenu, TrayMenuActionsCarryIdsAndCaptions)
{
    const MenuTemplate* t = FindMenu(135);
    ASSERT_NE(t, nullptr);
    std::unique_ptr<QMenu> menu(BuildPopupMenu(*t, 0));
    ASSERT_TRUE(menu);
    // The template yields a menu for index 0 only; asking for index 1 returns nullptr.
    EXPECT_EQ(BuildPopupMenu(*t, 1), nullptr);

    const std::vector<MenuItem>& items = t->items[0].children;
    QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), qsizetype(items.size()));
    // Actions map to template items one for one and in order: separators to separators, all others
    // with the id in data() and the caption as text.
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(actions[i]->isSeparator(), items[i].separator) << i;
        if (items[i].separator)
            continue;
        EXPECT_EQ(actions[i]->data().toInt(), items[i].id);
        EXPECT_EQ(actions[i]->text().toStdString(), items[i].caption);
    }
    EXPECT_EQ(actions[0]->text(), "Créer une &Note\t(Dbl-clic)");

    // Renaming an id the menu lacks returns false and changes nothing.
    EXPECT_FALSE(SetMenuItemText(menu.get(), 4242, "x"));
    ASSERT_TRUE(SetMenuItemText(menu.get(), 32858, "&Réactiver Sablo"));
    EXPECT_EQ(FindMenuCommand(menu.get(), 32858)->text(), "&Réactiver Sablo");
    EXPECT_EQ(FindMenuCommand(menu.get(), 0), nullptr) << "separators are not commands";

    // 32775 is the first action's id, so it becomes the default and is drawn bold; the others,
    // such as actions[2], stay plain.
    ASSERT_TRUE(SetDefaultMenuItem(menu.get(), 32775));
    EXPECT_EQ(menu->defaultAction(), actions[0]);
    EXPECT_TRUE(actions[0]->font().bold());
    EXPECT_FALSE(actions[2]->font().bold());
}

TEST(ResourceMenu, NestedPopupsAndWholeMenu)
{
    auto r = ResourceScript::parse("menu 1\n popup \"A\"\n  popup \"B\"\n   item 7 \"Sept\" grayed\n  end\n end\nend\n",
                                   "m.rcs");
    ASSERT_TRUE(r.resources) << r.error;
    std::unique_ptr<QMenu> menu(BuildMenu(r.resources->menus.at(1)));
    ASSERT_EQ(menu->actions().size(), 1);
    ASSERT_NE(menu->actions()[0]->menu(), nullptr);
    EXPECT_EQ(menu->actions()[0]->text(), "A");
    // The command lookup descends into submenus, here two levels down to item 7, which is disabled
    // because of grayed.
    QAction* seven = FindMenuCommand(menu.get(), 7);
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(seven->text(), "Sept");
    EXPECT_FALSE(seven->isEnabled());
    ASSERT_TRUE(SetDefaultMenuItem(menu.get(), 7));
    // The default is set on the submenu that holds the action, not on the top menu.
    EXPECT_EQ(qobject_cast<QMenu*>(seven->parent())->defaultAction(), seven);
}

TEST(ResourceMenu, QtStandardTextsFollowTheLanguage)
{
    ASSERT_TRUE(InstallQtTranslations("fr"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Annuler");
    ASSERT_TRUE(InstallQtTranslations("en"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
    // An unknown language code fails.
    EXPECT_FALSE(InstallQtTranslations("xx"));
    ASSERT_TRUE(InstallQtTranslations());   // the built-in module is French
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Annuler");
    // English is put back so later tests see the English standard texts.
    InstallQtTranslations("en");
}

}   // namespace
