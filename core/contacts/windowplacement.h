// The remembered position of a window: its placement (show state, normal
// rectangle, minimised and maximised positions) as ten decimal texts under
// HKEY_CURRENT_USER\SOFTWARE\Brackwater\WindowPlacement\<name>, written when
// the object goes and put back when it is made.
#pragma once

#include "mfc/afxwin.h"

#include <QPointer>
#include <QRect>
#include <array>

// The private message that shows a window with a show command (wParam) once
// it has been placed hidden.
constexpr UINT qzWM_RESTORESHOWSTATE = 0x0445;

struct WINDOWPLACEMENT {
  UINT length = 44;
  UINT flags = 0;
  UINT showCmd = SW_SHOWNORMAL;
  QPoint ptMinPosition{-1, -1};
  QPoint ptMaxPosition{-1, -1};
  QRect rcNormalPosition;  // as left, top, right, bottom in the registry
};

class CWindowPlacement : public WINDOWPLACEMENT {
 public:
  static constexpr int kValueCount = 10;
  static constexpr int kMaxKeyLength = 254;

  CWindowPlacement(HWND window, const char* name, bool restore);
  virtual ~CWindowPlacement();
  CWindowPlacement(const CWindowPlacement&) = delete;
  CWindowPlacement& operator=(const CWindowPlacement&) = delete;

  // Writes the window's placement now.
  virtual void Save();
  // Puts the stored placement back; false when nothing is stored or its
  // normal rectangle does not lie whole on a screen.
  virtual bool Restore();
  bool Restored() const { return restored_; }
  const QString& KeyPath() const { return keyPath_; }
  // The value names in registry order.
  static const char* const* ValueNames();

 private:
  void ReadFromWindow();
  void ApplyToWindow();
  std::array<int, kValueCount> Values() const;
  void SetValues(const std::array<int, kValueCount>& values);

  QPointer<QWidget> window_;
  bool restored_ = false;
  QString keyPath_;
};
