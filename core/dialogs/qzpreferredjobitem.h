// The status-bar pane "Last job used" of the task frames.
#pragma once

#include "vydm/vywin.h"

class qzPreferredJobItem : public vyStatusItem {
 public:
  // On the bar given, or (null) on the application's main frame's bar.
  explicit qzPreferredJobItem(CStatusBarPanes* bar = nullptr);
  ~qzPreferredJobItem() override;
  // Shows the preferred job ("None" when there is none).
  void Refresh();

  static constexpr UINT kPaneId = 16261;
};
