// The thread's error information: a rich error description that a COM method
// leaves behind for its caller on the same thread.
#pragma once

#include "com/unknwn.h"

// A new, empty error object; it answers both ICreateErrorInfo and IErrorInfo.
// E_POINTER for a null target.
HRESULT CreateErrorInfo(ICreateErrorInfo** created);
// Makes `info` (which gains a reference) the thread's error info, replacing
// and releasing the previous one; null clears it.  `reserved` must be 0.
HRESULT SetErrorInfo(DWORD reserved, IErrorInfo* info);
// Hands the thread's error info over to the caller (who releases it) and
// clears it; S_FALSE and null when there is none.
HRESULT GetErrorInfo(DWORD reserved, IErrorInfo** info);
