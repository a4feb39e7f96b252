/*
 * Keeps a prenamed file open across calls, with a file number of 0 meaning closed. The number is
 * stored only when opening succeeds, so a failed open is tried again on the next call.
 */
#include "upgrade/prenamedfileholder.h"

#include "vycommon/rundict.h"

short PrenamedFileHolder::Open() {
  if (handle_) return 0;
  xio_prenamed_def def;
  xio_open_prenamed_def(def, code_, 0, 0);
  const short status = xio_open_prenamed_file(def, false);
  if (status == 0) handle_ = def.handle;
  return status;
}

short PrenamedFileHolder::Handle() {
  (void)Open();
  return handle_;
}

short PrenamedFileHolder::Close() {
  if (!handle_) return 0;
  const short status = xio_cls_file(handle_);
  // Forgotten even when closing fails, so the number is never closed twice.
  handle_ = 0;
  return status;
}

PrenamedFileHolder& PrenamedFileHolder::JobCostMaster() {
  static PrenamedFileHolder holder(QStringLiteral("JCM"));
  return holder;
}

PrenamedFileHolder& PrenamedFileHolder::Master() {
  static PrenamedFileHolder holder(QStringLiteral("QZM"));
  return holder;
}
