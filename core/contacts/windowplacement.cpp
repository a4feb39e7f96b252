/*
 * Carries a window's placement from one run to the next through the registry. The constructor
 * tries Restore, which reads ten texts into the members and applies them, and otherwise shows the
 * window centred; the destructor calls Save, which reads the window into the same members and
 * writes them out. kValueNames, Values and SetValues share one order and have to change together.
 * Values that the window does not supply, the flags and the two positions, pass from Restore to
 * Save unaltered.
 */
#include "core/contacts/windowplacement.h"

#include "win/registry.h"

#include <QWidget>

namespace {

const char* const kValueNames[CWindowPlacement::kValueCount] = {
    "wp.flags",
    "wp.showCmd",
    "wp.ptMinPosition.x",
    "wp.ptMinPosition.y",
    "wp.ptMaxPosition.x",
    "wp.ptMaxPosition.y",
    "wp.rcNormalPosition.left",
    "wp.rcNormalPosition.right",
    "wp.rcNormalPosition.top",
    "wp.rcNormalPosition.bottom",
};
// The 254-character limit applies to prefix and name together, which leaves 218 characters for the
// name; longer names that agree in those share one key.
const char* const kKeyPrefix = "SOFTWARE\\Brackwater\\WindowPlacement\\";

// The leading integer of a text, as atoi reads it (0 when there is none).
int AtoI(const QString& text) {
  const QString trimmed = text.trimmed();
  qsizetype end = 0;
  if (end < trimmed.size() && (trimmed[end] == '-' || trimmed[end] == '+')) ++end;
  while (end < trimmed.size() && trimmed[end].isDigit()) ++end;
  // A lone sign or a number too large for int fails here and counts as 0; "12px" gives 12.
  bool ok = false;
  const int value = trimmed.left(end).toInt(&ok);
  return ok ? value : 0;
}

}  // namespace

const char* const* CWindowPlacement::ValueNames() { return kValueNames; }

CWindowPlacement::CWindowPlacement(HWND window, const char* name, bool restore) : window_(window) {
  keyPath_ = (QString::fromLatin1(kKeyPrefix) + QString::fromUtf8(name ? name : "")).left(kMaxKeyLength);
  if (restore) restored_ = Restore();
  if (!restored_ && window_) {
    CWnd* object = CWnd::FromHandle(window_);
    object->BringWindowToTop();
    object->ShowWindow(SW_SHOWNORMAL);
    object->CenterWindow();
  }
}

// Virtual calls from a constructor or destructor stay in this class: an override of Restore or
// Save is not reached from here. The widget must still exist, as a cleared window_ makes Save do
// nothing.
CWindowPlacement::~CWindowPlacement() { Save(); }

// QRect's right() is the last pixel inside, left + width - 1: for x 40 and width 300 it is 339,
// stored as 340.
std::array<int, CWindowPlacement::kValueCount> CWindowPlacement::Values() const {
  return {static_cast<int>(flags),       static_cast<int>(showCmd),       ptMinPosition.x(),
          ptMinPosition.y(),             ptMaxPosition.x(),               ptMaxPosition.y(),
          rcNormalPosition.left(),       rcNormalPosition.right() + 1,    rcNormalPosition.top(),
          rcNormalPosition.bottom() + 1};
}

void CWindowPlacement::SetValues(const std::array<int, kValueCount>& values) {
  flags = static_cast<UINT>(values[0]);
  showCmd = static_cast<UINT>(values[1]);
  ptMinPosition = QPoint(values[2], values[3]);
  ptMaxPosition = QPoint(values[4], values[5]);
  // Right and bottom are the first pixel outside the rectangle.
  rcNormalPosition = QRect(QPoint(values[6], values[8]), QPoint(values[7] - 1, values[9] - 1));
}

void CWindowPlacement::ReadFromWindow() {
  if (!window_) return;
  showCmd = window_->isMinimized() ? SW_SHOWMINIMIZED : window_->isMaximized() ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  rcNormalPosition = window_->isWindow() ? window_->normalGeometry() : window_->geometry();
  if (!rcNormalPosition.isValid()) rcNormalPosition = window_->geometry();
}

void CWindowPlacement::ApplyToWindow() {
  if (window_) window_->setGeometry(rcNormalPosition);
}

bool CWindowPlacement::Restore() {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, keyPath_, &key) != ERROR_SUCCESS) return false;
  // A missing or unreadable value reads as 0.
  std::array<int, kValueCount> values{};
  for (int at = 0; at < kValueCount; ++at) {
    QString text;
    DWORD type = 0;
    if (RegQueryValueEx(key, QString::fromLatin1(kValueNames[at]), &type, &text, nullptr) == ERROR_SUCCESS) {
      values[static_cast<size_t>(at)] = AtoI(text);
    }
  }
  RegCloseKey(key);
  SetValues(values);
  // A place not whole on a screen is not put back: the window opens as if
  // none had been kept.
  if (!vyIsPlaceOnScreen(rcNormalPosition)) return false;
  if (!window_) return true;
  CWnd* object = CWnd::FromHandle(window_);
  const UINT saved = showCmd;
  if (saved == SW_SHOWMINIMIZED || saved == SW_SHOWMAXIMIZED) {
    // Placed hidden first; the window shows itself in the saved state.
    showCmd = 0;
    ApplyToWindow();
    // Posted, not sent: it is handled once the event loop runs, after Restore has returned.
    // Nothing in this branch shows the window, so its class must handle the message for it to
    // appear.
    object->PostMessage(qzWM_RESTORESHOWSTATE, saved, 0);
    showCmd = saved;
  } else {
    ApplyToWindow();
    object->BringWindowToTop();
    object->ShowWindow(SW_SHOWNORMAL);
  }
  return true;
}

void CWindowPlacement::Save() {
  if (!window_) return;
  ReadFromWindow();
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, keyPath_, &key) != ERROR_SUCCESS) return;
  const auto values = Values();
  for (int at = 0; at < kValueCount; ++at) {
    (void)RegSetValueEx(key, QString::fromLatin1(kValueNames[at]), QString::number(values[static_cast<size_t>(at)]));
  }
  RegCloseKey(key);
}
