// Running an object: an object that must be started before use (a server's
// engine) answers IRunnableObject; OleRun starts it.
#pragma once

#include "com/unknwn.h"

struct IRunnableObject : IUnknown {
  // Starts the object (the binding context is kept for the callers' sake).
  virtual HRESULT Run(void* bindContext) = 0;
  virtual BOOL IsRunning() = 0;
};
template <> inline constexpr IID IIDOf<IRunnableObject> = MakeGuid("00000126-0000-0000-C000-000000000046");

// Runs the object when it is runnable; an object that is not runnable is
// running already (S_OK).  E_INVALIDARG for a null object.
[[nodiscard]] HRESULT OleRun(IUnknown* object);
