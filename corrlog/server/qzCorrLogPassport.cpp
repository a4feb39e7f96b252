/*
 * Keeps one login in memory and hands out copies of it. Login copies the incoming texts before it
 * touches the held ones, so running out of memory leaves the earlier login whole. Login and
 * GetLoginInfo take the same mutex, so a reader gets the values of a single login. The password's
 * buffer is zeroed whenever it is replaced and when the object goes.
 */
#include "qzCorrLogPassport.h"

#include <algorithm>

namespace {

constexpr char kClassScript[] = R"(HKCR
{
  Brackwater.Letterkeep.qzCorrLogPassport.1 = s 'Brackwater qzCorrLogPassport Class'
  {
    CLSID = s '{46132CEE-6DD8-4C60-A40A-1120C12D3363}'
  }
  Brackwater.Letterkeep.qzCorrLogPassport = s 'Brackwater qzCorrLogPassport Class'
  {
    CLSID = s '{46132CEE-6DD8-4C60-A40A-1120C12D3363}'
    CurVer = s 'Brackwater.Letterkeep.qzCorrLogPassport.1'
  }
  NoRemove CLSID
  {
    ForceRemove {46132CEE-6DD8-4C60-A40A-1120C12D3363} = s 'Brackwater qzCorrLogPassport Class'
    {
      ProgID = s 'Brackwater.Letterkeep.qzCorrLogPassport.1'
      VersionIndependentProgID = s 'Brackwater.Letterkeep.qzCorrLogPassport'
      'Programmable'
      LocalServer32 = s '%MODULE%'
      val AppID = s '{D31C2D35-E980-46E0-837A-718BC9E9E5D4}'
      'TypeLib' = s '{E879C6C3-5360-4519-9CA7-1E6A59D1F0F0}'
    }
  }
}
)";

// Overwrites a text before it is freed, so that a secret does not linger in
// freed memory.
void Wipe(CComBSTR& text) {
  // The fill must come before Empty, which frees the buffer and drops the pointer to it.
  if (text.m_str) std::fill_n(text.m_str, text.Length(), u'\0');
  text.Empty();
}

// A copy of `text` in `target`; false when memory ran out (a null text
// copies as null).
bool CopyInto(CComBSTR& target, BSTR text) {
  // An empty text copies as an allocated string of length 0, so a null copy of a non-null text can
  // only mean that the allocation failed.
  CComBSTR copy(text ? CComBSTR(SysStringLen(text), text) : CComBSTR());
  if (text && !copy.m_str) return false;
  target = std::move(copy);
  return true;
}

}  // namespace

QString qzCorrLogPassport::GetRegistryScript() { return QString::fromLatin1(kClassScript); }

qzCorrLogPassport::~qzCorrLogPassport() { Wipe(password_); }

HRESULT qzCorrLogPassport::InterfaceSupportsErrorInfo(REFIID iid) {
  return iid == IIDOf<IqzCorrLogPassport> ? S_OK : S_FALSE;
}

HRESULT qzCorrLogPassport::get_LoggedIn(VARIANT_BOOL* loggedIn) {
  if (!loggedIn) return E_POINTER;
  *loggedIn = loggedIn_;
  return S_OK;
}

HRESULT qzCorrLogPassport::Login(VARIANT_BOOL useSecurity, BSTR userName, BSTR password, BSTR dataFolder) {
  std::lock_guard lock(lock_);
  CComBSTR user, secret, folder;
  if (!CopyInto(user, userName) || !CopyInto(secret, password) || !CopyInto(folder, dataFolder)) {
    // The secret may already be copied when the folder's copy fails.
    Wipe(secret);
    return E_OUTOFMEMORY;
  }
  loggedIn_ = VARIANT_TRUE;
  useSecurity_ = useSecurity;
  userName_ = std::move(user);
  // The old password is wiped while password_ still points to it; the move then replaces an empty
  // text.
  Wipe(password_);
  password_ = std::move(secret);
  dataFolder_ = std::move(folder);
  return S_OK;
}

HRESULT qzCorrLogPassport::GetLoginInfo(VARIANT_BOOL* useSecurity, BSTR* userName, BSTR* password, BSTR* dataFolder) {
  if (!useSecurity || !userName || !password || !dataFolder) return E_POINTER;
  std::lock_guard lock(lock_);
  *useSecurity = useSecurity_;
  *userName = userName_.Copy();
  *password = password_.Copy();
  *dataFolder = dataFolder_.Copy();
  return S_OK;
}
