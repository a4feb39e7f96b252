// Layout sizers: a dialog's client area cut into bands.  Each sizer takes a
// band of its parent's remaining space from one side (its gravity), as wide
// or as high as its size, or the whole rest (fill); a sizer may hold one
// control, which takes its band (or, for GRAV_MIDDLE, keeps its height and
// is centred in it), and child sizers that cut its band further in the order
// they were added.
#pragma once

#include "mfc/afxwin.h"

#include <QRect>
#include <vector>

class ccSizer {
 public:
  enum GRAV_TYPE { GRAV_FILL = 0, GRAV_LEFT = 1, GRAV_RIGHT = 2, GRAV_TOP = 3, GRAV_BOTTOM = 4, GRAV_MIDDLE = 5 };
  enum SCROLL_SUPPORT { NO_SCROLL = 0, V_SCROLL = 1 };

  // A band of `size` pixels on the gravity's side of the parent's space.
  ccSizer(CWnd* dialog, GRAV_TYPE gravity, int size, ccSizer* parent, SCROLL_SUPPORT scroll = NO_SCROLL);
  // A band that holds the dialog's control of that id.
  ccSizer(CWnd* dialog, UINT controlId, GRAV_TYPE gravity, int size, ccSizer* parent);
  virtual ~ccSizer();
  ccSizer(const ccSizer&) = delete;
  ccSizer& operator=(const ccSizer&) = delete;

  virtual void Init() {}
  // Takes the child.
  virtual void AddChild(ccSizer* child);
  virtual void SetSize(int size) { size_ = size; }
  virtual int GetSize() const { return size_; }
  // The band this sizer takes of the space left, which shrinks by it.
  virtual QRect CalculateRectangle(QRect& remaining);
  virtual void AdjustRectangle(QRect&) {}
  virtual int CalculateVScrollOffset() { return 0; }

  // Lays this sizer and its children out in a rectangle.
  void Layout(const QRect& rect);
  // Lays the whole tree out over the dialog's client area.
  void LayoutTree();
  ccSizer* Parent() const { return parent_; }
  ccSizer* Root();
  CWnd* Dialog() const { return dialog_; }
  UINT ControlId() const { return controlId_; }
  GRAV_TYPE Gravity() const { return gravity_; }
  const QRect& Rect() const { return rect_; }
  const std::vector<ccSizer*>& Children() const { return children_; }

 private:
  CWnd* dialog_;
  GRAV_TYPE gravity_;
  int size_;
  ccSizer* parent_;
  UINT controlId_ = 0;
  QRect rect_;
  std::vector<ccSizer*> children_;
};

// Makes the usual sizers of a dialog (sizes in pixels).
class ccSizerFactory {
 public:
  explicit ccSizerFactory(CWnd* dialog) : dialog_(dialog) {}
  ccSizer* TopSpacer(int size, ccSizer* parent) { return new ccSizer(dialog_, ccSizer::GRAV_TOP, size, parent); }
  ccSizer* LeftSpacer(int size, ccSizer* parent) { return new ccSizer(dialog_, ccSizer::GRAV_LEFT, size, parent); }
  ccSizer* LeftAllocator(int size, ccSizer* parent) { return LeftSpacer(size, parent); }
  ccSizer* Empty(ccSizer* parent) { return new ccSizer(dialog_, ccSizer::GRAV_FILL, 0, parent); }
  ccSizer* Control(UINT id, ccSizer::GRAV_TYPE gravity, int size, ccSizer* parent) {
    return new ccSizer(dialog_, id, gravity, size, parent);
  }
  // The control keeps its height, centred vertically in the rest.
  ccSizer* GravMiddle(UINT id, ccSizer* parent) { return new ccSizer(dialog_, id, ccSizer::GRAV_MIDDLE, 0, parent); }

 private:
  CWnd* dialog_;
};
