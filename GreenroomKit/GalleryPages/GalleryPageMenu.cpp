/*
 * Builds a QMenu from a menu template and runs it modally. TrackResourceMenu loads the template
 * and takes its first popup; AddItems fills the menu, recursing into submenus, and stores each
 * command's id as its action's data. The chosen action hands that id back as the result.
 */
#include "GalleryPageMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <vector>

#include "AfxResources.h"
#include "ResourceLibrary.h"

namespace {

void AddItems(QMenu* menu, const std::vector<MenuItemTemplate>& items, const std::set<UINT>& marked) {
    for (const MenuItemTemplate& item : items) {
        const QString text = QString::fromStdString(item.text);
        if (item.kind == MenuItemTemplate::Separator) {
            menu->addSeparator();
        } else if (item.kind == MenuItemTemplate::Popup) {
            AddItems(menu->addMenu(text), item.children, marked);
        } else {
            QAction* action = menu->addAction(text);
            action->setData(item.id);
            action->setEnabled(!item.grayed);
            if (marked.count(item.id)) {
                // A lone exclusive group draws the round radio mark.
                auto* group = new QActionGroup(action);
                group->addAction(action);
                action->setCheckable(true);
                action->setChecked(true);
            }
        }
    }
}

}  // namespace

UINT TrackResourceMenu(UINT menuId, const std::set<UINT>& marked, QPoint screen, QWidget* parent) {
    const ResourceLibrary* library = AfxGetResourceHandle();
    if (!library) return 0;
    const auto items = library->LoadMenu(menuId);
    if (!items) return 0;
    for (const MenuItemTemplate& top : *items) {
        // Top-level entries that are not popups are skipped; the first popup ends the loop by
        // returning.
        if (top.kind != MenuItemTemplate::Popup) continue;
        QMenu menu(parent);
        AddItems(&menu, top.children, marked);
        const QAction* chosen = menu.exec(screen);
        // The id is read while `menu`, which owns the action, still exists. Dismissing the menu
        // gives a null action and so 0.
        return chosen ? chosen->data().toUInt() : 0;
    }
    return 0;
}
