#include "vydm/comboparts.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

vydmComboParts vydmMakeComboParts(const QRect& rect) {
  vydmComboParts parts;
  parts.window = new QWidget;
  parts.window->setGeometry(rect);
  auto* row = new QHBoxLayout(parts.window);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  parts.edit = new QLineEdit(parts.window);
  parts.button = new QToolButton(parts.window);
  parts.button->setArrowType(Qt::DownArrow);
  parts.button->setFocusPolicy(Qt::NoFocus);
  row->addWidget(parts.edit, 1);
  row->addWidget(parts.button);
  parts.window->setFocusProxy(parts.edit);
  parts.popup = new QWidget(parts.window, Qt::Popup);
  new QVBoxLayout(parts.popup);
  parts.popup->layout()->setContentsMargins(0, 0, 0, 0);
  return parts;
}
