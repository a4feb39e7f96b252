/*
 * Cuts a dialog's client area into bands by walking a tree of sizers. Layout places a sizer's own
 * control, then lets each child take its band from a shrinking copy of the rectangle, so the order
 * of the children decides the result. A parent owns its children and deletes them.
 */
#include "hqm/sizer.h"

#include <QVariant>
#include <QWidget>

ccSizer::ccSizer(CWnd* dialog, GRAV_TYPE gravity, int size, ccSizer* parent, SCROLL_SUPPORT)
    : dialog_(dialog), gravity_(gravity), size_(size), parent_(parent) {
  if (parent_) parent_->AddChild(this);
}

ccSizer::ccSizer(CWnd* dialog, UINT controlId, GRAV_TYPE gravity, int size, ccSizer* parent)
    : ccSizer(dialog, gravity, size, parent) {
  controlId_ = controlId;
}

ccSizer::~ccSizer() {
  // Children must be made with new and must not be deleted elsewhere while they are in this list.
  for (ccSizer* child : children_) {
    child->parent_ = nullptr;
    delete child;
  }
}

void ccSizer::AddChild(ccSizer* child) {
  // A second entry for the same child would lay it out twice and delete it twice.
  if (child && std::find(children_.begin(), children_.end(), child) == children_.end()) children_.push_back(child);
}

ccSizer* ccSizer::Root() {
  ccSizer* root = this;
  while (root->parent_) root = root->parent_;
  return root;
}

QRect ccSizer::CalculateRectangle(QRect& remaining) {
  const int size = GetSize();
  QRect band = remaining;
  switch (gravity_) {
    case GRAV_LEFT:
      band.setWidth(std::min(size, remaining.width()));
      remaining.setLeft(band.right() + 1);
      break;
    case GRAV_RIGHT:
      // QRect::right() is the last pixel inside, hence the + 1. With x from 0 to 99 and a size of
      // 30, the band is 70 to 99 and the rest ends at 69.
      band.setLeft(remaining.right() + 1 - std::min(size, remaining.width()));
      remaining.setRight(band.left() - 1);
      break;
    case GRAV_TOP:
      band.setHeight(std::min(size, remaining.height()));
      remaining.setTop(band.bottom() + 1);
      break;
    case GRAV_BOTTOM:
      band.setTop(remaining.bottom() + 1 - std::min(size, remaining.height()));
      remaining.setBottom(band.top() - 1);
      break;
    case GRAV_FILL:
    case GRAV_MIDDLE:
      // The band keeps the whole rest and the size is ignored; children added after this one get
      // no space.
      remaining = QRect(remaining.topLeft(), QSize(0, 0));
      break;
  }
  // Runs after the rest has been cut, so an override that changes the band does not move its
  // siblings.
  AdjustRectangle(band);
  return band;
}

void ccSizer::Layout(const QRect& rect) {
  rect_ = rect;
  if (controlId_ && dialog_) {
    if (CWnd* control = dialog_->GetDlgItem(controlId_)) {
      if (gravity_ == GRAV_MIDDLE) {
        // The height the control was made with, kept across bands smaller
        // than it (a hidden band of 0 must not leave it 0 high).
        QWidget* widget = control->GetSafeHwnd();
        QVariant natural = widget->property("ccMiddleHeight");
        if (!natural.isValid()) {
          natural = widget->height();
          widget->setProperty("ccMiddleHeight", natural);
        }
        const int height = std::min(natural.toInt(), rect.height());
        // A control 20 high in a band 30 high is placed 5 below the band's top.
        control->MoveWindow(rect.x(), rect.y() + (rect.height() - height) / 2, rect.width(), height);
      } else {
        control->MoveWindow(rect);
      }
    }
  }
  QRect remaining = rect;
  for (ccSizer* child : children_) child->Layout(child->CalculateRectangle(remaining));
}

// May be called on any sizer of the tree; it does nothing until the root's dialog has a window.
void ccSizer::LayoutTree() {
  ccSizer* root = Root();
  if (root->dialog_ && root->dialog_->GetSafeHwnd()) root->Layout(root->dialog_->GetClientRect());
}
