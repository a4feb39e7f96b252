// The exception that carries one failing HRESULT out of a method body to the
// COM method that reports it.
#pragma once

#include "com/types.h"

#include <exception>

class vyMiddleLayerException : public std::exception {
 public:
  explicit vyMiddleLayerException(HRESULT hr) : hr_(hr) {}
  HRESULT Result() const { return hr_; }
  const char* what() const noexcept override { return "middle-layer failure"; }

 private:
  HRESULT hr_;
};
