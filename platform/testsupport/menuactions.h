// Pop-up menus as a person uses them: a right click on a table's column
// heading, and the menu that opens read (its items, which are ticked and
// which are grey) and answered with a click on an item, or with Escape.
#pragma once

#include "testsupport/useractions.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QStringList>
#include <QTableView>
#include <gtest/gtest.h>

namespace vytest::user {

// What a menu offered: its items' texts (separators left out, "&" marks
// kept), and those of them that were ticked and grey.
struct MenuSeen {
  QStringList items;
  QStringList ticked;
  QStringList grey;
};

// Watches for the next pop-up menu (as OnNextPopup does): notes what it
// offers in `seen` and clicks its item `choose` (its text without "&"
// marks); a menu without such an item enabled is closed with Escape.
// `seen` must outlive the menu.
inline void OnNextMenu(MenuSeen* seen, const QString& choose = QString()) {
  OnNextPopup([seen, choose](QWidget* popup) {
    auto* menu = qobject_cast<QMenu*>(popup);
    ASSERT_NE(menu, nullptr) << "the pop-up is no menu";
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions()) {
      if (action->isSeparator()) continue;
      seen->items << action->text();
      if (action->isChecked()) seen->ticked << action->text();
      if (!action->isEnabled()) seen->grey << action->text();
      if (!choose.isEmpty() && QString(action->text()).remove(u'&') == choose && action->isEnabled()) chosen = action;
    }
    if (chosen) {
      Click(menu, menu->actionGeometry(chosen).center());
    } else {
      Key(Qt::Key_Escape);
    }
  });
}

// A right click on the middle of a column's heading.
inline void RightClickHeading(QTableView* view, int column) {
  QHeaderView* headings = view->horizontalHeader();
  Click(headings->viewport(),
        QPoint(headings->sectionViewportPosition(column) + headings->sectionSize(column) / 2, headings->height() / 2),
        Qt::RightButton);
}

// Opens the menu of a column's heading with a right click and answers it as
// OnNextMenu does; what it offered.
inline MenuSeen UseHeadingMenu(QTableView* view, int column, const QString& choose = QString()) {
  MenuSeen seen;
  OnNextMenu(&seen, choose);
  RightClickHeading(view, column);
  return seen;
}

}  // namespace vytest::user
