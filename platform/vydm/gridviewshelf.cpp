#include "vydm/gridviewshelf.h"

#include <QTableView>
#include <QWidget>

#include <utility>

namespace {
// Found among the window's children by name: the shelf has no meta-object
// of its own to be found by.
const char* const kShelfName = "vydmGridViewShelf";
}  // namespace

vydmGridViewShelf::vydmGridViewShelf(QWidget* window) : QObject(window) { setObjectName(kShelfName); }

vydmGridViewShelf::~vydmGridViewShelf() { delete spare_; }

vydmGridViewShelf* vydmGridViewShelf::Of(QWidget* widget) {
  QWidget* window = widget ? widget->window() : nullptr;
  if (!window) return nullptr;
  QObject* found = window->findChild<QObject*>(QLatin1String(kShelfName), Qt::FindDirectChildrenOnly);
  if (auto* shelf = dynamic_cast<vydmGridViewShelf*>(found)) return shelf;
  return new vydmGridViewShelf(window);
}

void vydmGridViewShelf::Keep(QTableView* view) {
  if (!view || view == spare_) return;
  delete spare_;
  // Out of its window, as a list is once its combo lets it go: hidden, and
  // shown again only by whoever takes it.
  if (view->parentWidget()) {
    view->setParent(nullptr);
  } else if (!view->isHidden()) {
    view->hide();
    view->setAttribute(Qt::WA_WState_ExplicitShowHide, false);  // as reparenting leaves it
  }
  spare_ = view;
}

QTableView* vydmGridViewShelf::Take() { return std::exchange(spare_, nullptr); }
