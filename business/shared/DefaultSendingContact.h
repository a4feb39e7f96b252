// The current user's default sending contact from the suite's user
// profile: the sender a new change document starts with.
#pragma once

#include "com/ptr.h"
#include "com/runtime.h"
#include "suite/vyAddressBook.h"

#include <QString>

// Empty when the profile cannot be asked or names none.
inline QString DefaultSendingContact() {
  CComPtr<vyAddressBook::IUserProfile> profile;
  if (FAILED(CoCreateInstance(vyAddressBook::CLSID_UserProfile, nullptr, CLSCTX_ALL, &profile)) || !profile)
    return QString();
  CComBSTR id;
  if (FAILED(profile->get_DefaultSendingContact(&id))) return QString();
  return id.ToQString();
}
