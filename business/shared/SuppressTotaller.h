// CSuppressTotaller: holds a totaller suspended for the length of a scope,
// while a caller makes many changes that would each recalculate.
#pragma once

#include "business/shared/ICETotaller.h"
#include "com/ptr.h"

class CSuppressTotaller {
 public:
  explicit CSuppressTotaller(ICETotaller* totaller) : totaller_(totaller) {
    if (totaller_) (void)totaller_->Suspend(VARIANT_TRUE);
  }
  ~CSuppressTotaller() {
    if (totaller_) (void)totaller_->Suspend(VARIANT_FALSE);
  }
  CSuppressTotaller(const CSuppressTotaller&) = delete;
  CSuppressTotaller& operator=(const CSuppressTotaller&) = delete;

 private:
  CComPtr<ICETotaller> totaller_;
};
