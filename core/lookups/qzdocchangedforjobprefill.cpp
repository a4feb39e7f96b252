/*
 * Hangs one set of call-backs on a data source, where column changes set a flag and row events
 * clear it. The source holds a plain pointer to the set, so the set is unhooked before it is
 * replaced or destroyed.
 */
#include "core/lookups/qzdocchangedforjobprefill.h"

qzDocChangedForJobPrefill::~qzDocChangedForJobPrefill() {
  if (source_ && source_->Callbacks() == callbacks_.get()) source_->SetCallbacks(0, nullptr, 0);
}

void qzDocChangedForJobPrefill::RegisterCallbacks(vydmDataSource* source, short jobColumn) {
  // Unhooks the old set only if it is still the installed one; a set put there since stays.
  if (source_ && source_->Callbacks() == callbacks_.get()) source_->SetCallbacks(0, nullptr, 0);
  source_ = source;
  callbacks_ = std::make_unique<vydmCallbackMgr>(nullptr);
  for (int index = 0; index < source->NumColumns(); ++index) {
    if (index == jobColumn) continue;
    callbacks_->SetColCallback(source->ColID(index), vydmCB_COLCHANGED,
                               [this](vydmCallbackInfo* info) { return SetChanged(info); });
  }
  for (int item : {vydmCB_ROWREAD, vydmCB_ROWNEW, vydmCB_ROWSAVED}) {
    callbacks_->SetRowCallback(source->NodeLabel(), item, [this](vydmCallbackInfo* info) { return ClearChanged(info); });
  }
  source->SetCallbacks(0, callbacks_.get(), 0);
}

int qzDocChangedForJobPrefill::SetChanged(vydmCallbackInfo*) {
  hasChanged_ = true;
  return 0;
}

int qzDocChangedForJobPrefill::ClearChanged(vydmCallbackInfo*) {
  hasChanged_ = false;
  return 0;
}
