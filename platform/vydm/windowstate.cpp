/*
 * Keeps a window's geometry and a grid's column widths as numeric values under HKEY_CURRENT_USER,
 * and reads them back. A window's key path is fixed when its object is built, while the grid
 * functions are free functions that take the whole path from the caller. Saving and restoring
 * share the value names, so a changed name or order would make stored places unreadable.
 */
#include "vydm/windowstate.h"

#include "mfc/vygetapp.h"
#include "vydm/grid.h"
#include "win/registry.h"

#include <QScreen>
#include <QTableView>

namespace {

// Index order is x, y, width, height; Restore and Save both rely on it.
const char* const kPlace[] = {"Left", "Top", "Width", "Height"};

QString ColumnValue(int column) { return QStringLiteral("Column %1").arg(column); }

}  // namespace

vyPersistWindowState::vyPersistWindowState(CWnd* window, const QString& key)
    : window_(window), keyPath_(VYGetApp()->RegistryPath() + QStringLiteral("\\") + key) {}

bool vyPersistWindowState::Restore() {
  QWidget* window = window_ ? window_->GetSafeHwnd() : nullptr;
  if (!window) return false;
  int values[4] = {0, 0, 0, 0};
  for (int at = 0; at < 4; ++at) {
    const std::optional<DWORD> value = RegGetNumber(HKEY_CURRENT_USER, keyPath_, QString::fromLatin1(kPlace[at]));
    // One missing value gives up before anything is applied, so the window is never half placed.
    if (!value) return false;
    // Coordinates can be negative on a screen left of the primary one: -8 is stored as 0xFFFFFFF8
    // and comes back as -8 through the signed 32-bit cast.
    values[at] = static_cast<int>(static_cast<std::int32_t>(*value));
  }
  const QRect place(values[0], values[1], values[2], values[3]);
  if (!place.isValid()) return false;
  // A child's place is relative to its parent, so only top-level windows are tested against the
  // screens.
  if (!window->isWindow() || vyIsPlaceOnScreen(place)) {
    window->setGeometry(place);
    return true;
  }
  // A place off the screens: the size is kept (as far as the screen holds
  // it), the place is not; the window opens over its owner.
  const QScreen* screen = window->screen();
  window->resize(screen ? place.size().boundedTo(screen->availableGeometry().size()) : place.size());
  window_->CenterWindow();
  return true;
}

void vyPersistWindowState::Save() {
  QWidget* window = window_ ? window_->GetSafeHwnd() : nullptr;
  if (!window || window->isMinimized()) return;
  // For a maximised window normalGeometry is the place it returns to, which is what gets stored.
  const QRect place = window->isWindow() ? window->normalGeometry() : window->geometry();
  const QRect used = place.isValid() ? place : window->geometry();
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, keyPath_, &key) != ERROR_SUCCESS) return;
  const int values[4] = {used.x(), used.y(), used.width(), used.height()};
  for (int at = 0; at < 4; ++at) {
    (void)RegSetValueEx(key, QString::fromLatin1(kPlace[at]), static_cast<DWORD>(values[at]));
  }
  RegCloseKey(key);
}

void vySaveGridColumns(vydmGridWnd* grid, const QString& keyPath) {
  QTableView* view = grid ? grid->ImplWindow() : nullptr;
  if (!view) return;
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, keyPath, &key) != ERROR_SUCCESS) return;
  for (int column = 0; column < grid->NumColumns(); ++column) {
    (void)RegSetValueEx(key, ColumnValue(column), static_cast<DWORD>(view->columnWidth(column)));
  }
  RegCloseKey(key);
}

// A column without a stored value keeps its present width; one restored column is enough for true.
bool vyRestoreGridColumns(vydmGridWnd* grid, const QString& keyPath) {
  QTableView* view = grid ? grid->ImplWindow() : nullptr;
  if (!view) return false;
  bool any = false;
  for (int column = 0; column < grid->NumColumns(); ++column) {
    if (const std::optional<DWORD> width = RegGetNumber(HKEY_CURRENT_USER, keyPath, ColumnValue(column))) {
      view->setColumnWidth(column, static_cast<int>(*width));
      any = true;
    }
  }
  return any;
}
