// A window's size and place kept per user: restored when a window opens,
// saved when it closes (unless minimised), under the application's registry
// path and the window's key ("Find Job").  A grid keeps its column widths
// the same way under a key of its own.
#pragma once

#include "mfc/afxwin.h"

class vydmGridWnd;

class vyPersistWindowState {
 public:
  vyPersistWindowState(CWnd* window, const QString& key);
  // Puts the saved size and place back; false when none was saved.  A
  // window's place that does not lie whole on a screen is not put back: the
  // window keeps the size and opens over its owner.
  bool Restore();
  // Saves the window's size and place; nothing when it is minimised.
  void Save();
  const QString& KeyPath() const { return keyPath_; }

 private:
  CWnd* window_;
  QString keyPath_;
};

// The column widths of a grid, as "Column <n>" values under the key.
void vySaveGridColumns(vydmGridWnd* grid, const QString& keyPath);
bool vyRestoreGridColumns(vydmGridWnd* grid, const QString& keyPath);
