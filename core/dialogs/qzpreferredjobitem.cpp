/*
 * Puts the preferred job's number in a status-bar pane, asking the shared instance anew at each
 * Refresh.
 */
#include "core/dialogs/qzpreferredjobitem.h"

#include "mfc/vygetapp.h"
#include "core/suite/qzpreferredjob.h"

namespace {

CStatusBarPanes* BarOrMainFrames(CStatusBarPanes* bar) {
  if (bar) return bar;
  CFrameWnd* frame = VYGetApp()->MainFrame();
  // Without a main frame the result is null, and vyStatusItem is given that null.
  return frame ? frame->GetStatusBar() : nullptr;
}

}  // namespace

qzPreferredJobItem::qzPreferredJobItem(CStatusBarPanes* bar)
    : vyStatusItem(BarOrMainFrames(bar), 1, QStringLiteral("Last job used"), kPaneId, 1, 150) {}

qzPreferredJobItem::~qzPreferredJobItem() = default;

void qzPreferredJobItem::Refresh() {
  qzPreferredJob* job = qzPreferredJob::Instance();
  SetText(job ? job->JobDescriptionNumber() : QStringLiteral("None"));
}
