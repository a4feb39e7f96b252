// The suite's save notice: tells the user that an entry reached the log.
#pragma once

#include "com/unknwn.h"

inline constexpr char kSaveNoticeProgId[] = "Brackwater.vySaveNotice.SaveNotice";

struct ISaveNotice : IUnknown {
  // Shows `text` under `title`; `kind` 2 is the notice of a saved log entry.
  virtual HRESULT Show(BSTR title, BSTR text, long kind) = 0;
};
template <> inline constexpr IID IIDOf<ISaveNotice> = MakeGuid("41B47212-72A9-49C2-9AFA-6E25BBA73AF7");
inline constexpr CLSID CLSID_SaveNotice = MakeGuid("728F45E7-E061-4605-ABA3-94CE4A57C493");
