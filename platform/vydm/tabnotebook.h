// The suite's tab notebook: a row of tabs over pages, each page a child
// dialog.  The selected page is shown, the others hidden.  TCM_SETCURSEL
// (the tab's index in wParam) selects a tab as clicking it does.
#pragma once

#include "mfc/afxwin.h"

#include <vector>

constexpr UINT TCM_GETCURSEL = 0x130B;
constexpr UINT TCM_SETCURSEL = 0x130C;

class vyTabNotebook : public CWnd {
 public:
  vyTabNotebook();
  // `rect` in pixels, relative to the parent.
  BOOL Create(DWORD style, const QRect& rect, CWnd* parent, UINT id);
  // Adds a page (a child dialog, not owned) under a tab; its index.
  int AddTab(CWnd* page, const QString& title);
  int GetItemCount() const { return static_cast<int>(pages_.size()); }
  int GetCurSel() const;
  void SetCurSel(int index);
  CWnd* GetPage(int index) const;
  QString GetTabText(int index) const;

 private:
  std::vector<CWnd*> pages_;
};
