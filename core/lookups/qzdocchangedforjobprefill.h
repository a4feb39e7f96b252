// Watches a document form's source and remembers whether the user changed
// any column other than the job since the row was last reset, so that the
// form can tell whether a newly chosen job may still prefill the document.
#pragma once

#include "vydm/exchange.h"

#include <memory>

class vydmBufferedFileDataSource;

class qzDocChangedForJobPrefill {
 public:
  qzDocChangedForJobPrefill() = default;
  // Takes its call-backs back from the source it watches.
  ~qzDocChangedForJobPrefill();
  qzDocChangedForJobPrefill& operator=(const qzDocChangedForJobPrefill& other) {
    hasChanged_ = other.hasChanged_;
    return *this;
  }

  // Watches `source`: every column but `jobColumn` marks a change; a new,
  // saved or re-read row clears the mark.
  void RegisterCallbacks(vydmDataSource* source, short jobColumn);
  bool HasChanged() const { return hasChanged_; }

 protected:
  int SetChanged(vydmCallbackInfo*);
  int ClearChanged(vydmCallbackInfo*);

 private:
  bool hasChanged_ = false;
  std::unique_ptr<vydmCallbackMgr> callbacks_;
  vydmDataSource* source_ = nullptr;
};
