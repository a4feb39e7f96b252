// Makes the general library's own module the resource module (where dialog
// templates and bitmaps are read) for the life of the object, and restores
// the one before.
#pragma once

#include "mfc/afxwin.h"
#include "win/module.h"

class qzLibraryResources {
 public:
  qzLibraryResources() : previous_(AfxGetResourceHandle()) { AfxSetResourceHandle(LibraryModule()); }
  ~qzLibraryResources() { AfxSetResourceHandle(previous_); }
  qzLibraryResources(const qzLibraryResources&) = delete;
  qzLibraryResources& operator=(const qzLibraryResources&) = delete;

 private:
  // The module this library's code is in.
  static HMODULE LibraryModule();
  HMODULE previous_;
};
