/*
 * Builds the widgets of a drop-down field and works out where its popup goes on the screen. The
 * window is created without a parent and owns the other parts, so the caller has one object to
 * place. The position is calculated in global pixels from the visible part of the field.
 */
#include "vydm/comboparts.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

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

namespace {
// The part of a widget that its parents show, in its own coordinates.
QRect ShownPart(const QWidget* widget) {
  // Each parent's area is mapped into the widget's coordinates and cuts the rectangle: a field 80
  // wide at x = -30 in its parent keeps x from 30 to 79. A completely hidden field falls back to
  // its whole rectangle.
  QRect shown = widget->rect();
  if (widget->isWindow()) return shown;
  for (const QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
    shown &= QRect(widget->mapFrom(parent, QPoint(0, 0)), parent->size());
    if (parent->isWindow()) break;
  }
  return shown.isEmpty() ? widget->rect() : shown;
}
}  // namespace

QRect vydmDropDownRect(const QWidget* field, QSize size) {
  const QRect part = ShownPart(field);
  const QRect shown(field->mapToGlobal(part.topLeft()), part.size());
  const QScreen* screen = field->screen();
  const QRect room = screen ? screen->availableGeometry() : QRect(shown.topLeft(), size);
  // Cutting the size first keeps the lower bound of each clamp at or below the upper one, as
  // std::clamp requires.
  size = size.boundedTo(room.size());
  QPoint at(shown.left(), shown.bottom() + 1);
  // On a screen ending at row 1079, a field from 980 to 1000 and a popup 200 high give 1001 + 200
  // > 1080, so the popup starts at 780.
  if (at.y() + size.height() > room.bottom() + 1) at.setY(shown.top() - size.height());
  if (at.x() + size.width() > room.right() + 1) at.setX(shown.right() + 1 - size.width());
  at.setX(std::clamp(at.x(), room.left(), room.right() + 1 - size.width()));
  at.setY(std::clamp(at.y(), room.top(), room.bottom() + 1 - size.height()));
  return QRect(at, size);
}
