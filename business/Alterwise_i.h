// The business library's COM identities: its type library and its
// application id.
#pragma once

#include "com/types.h"

inline constexpr GUID LIBID_Alterwise = MakeGuid("F7376270-03B0-4FDA-9F12-8026431E8EBB");
inline constexpr GUID APPID_Alterwise = MakeGuid("A7E660EE-DC6F-4B0C-A671-CA7963CC7B63");
// The change events' data-source iterator: registered, without a class
// object; its container makes it in process.
inline constexpr CLSID CLSID_ChangeEventIterator = MakeGuid("FDA3F4C8-47D1-4B12-B3D1-DDC9F3799D60");
// The change orders' data-source iterator: registered, without a class object.
inline constexpr CLSID CLSID_ChangeOrderIterator = MakeGuid("D042791A-2407-40BE-B348-7BA0F61D0EFB");
