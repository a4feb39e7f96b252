// An edit that ignores mouse clicks: a click neither focuses it nor moves its
// caret (the message text of the confirmation box).
#pragma once

#include "mfc/afxwin.h"

class _NoFocusCheckEdit : public CEdit {
 public:
  _NoFocusCheckEdit();
  ~_NoFocusCheckEdit() override;
  BOOL SubclassDlgItem(UINT id, CWnd* parent);

 private:
  class ClickFilter;
  std::unique_ptr<ClickFilter> filter_;
};
