// Tallykit's own resources (dialog templates) for the length of a scope:
// the resource module is switched to this library and back.
#pragma once

#include "win/windef.h"

// The colour of Tallykit's bitmaps that buttons draw transparent.
constexpr unsigned kTransparentMagenta = 0xFF00FF;

class TallykitResources {
 public:
  TallykitResources();
  ~TallykitResources();
  TallykitResources(const TallykitResources&) = delete;
  TallykitResources& operator=(const TallykitResources&) = delete;
  static HMODULE Module();

 private:
  HMODULE previous_;
};
