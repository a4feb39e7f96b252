// The key factory: new record ids, per table, that are never handed out
// twice, also when several processes ask at once.  The ids are counted in the
// key-factory table of the data folder's master file, one row per table name.
#pragma once

#include "com/dispatch.h"

namespace vyKeyFactory {

struct IKeyFactory : IDispatch {
  // The table the next ids are for: its number, and its name (the row of the
  // key-factory table; without a name the number names the row).
  virtual HRESULT put_TableID(short table) = 0;
  virtual HRESULT put_Name(BSTR name) = 0;
  // The next id of the table (1 for the first), counted in the master file
  // of the object's data connection (the process's data folder without
  // one).  Failures come back with error info and, unless the user
  // interface is off, are shown to the user too.
  virtual HRESULT GenerateKey(long* id) = 0;
  // Switches the user interface off for the life of the object.
  virtual HRESULT DisableUI() = 0;
};

}  // namespace vyKeyFactory

template <> inline constexpr IID IIDOf<vyKeyFactory::IKeyFactory> = MakeGuid("BFBA3A90-03ED-4CC4-8DC7-48000044DD96");

namespace vyKeyFactory {
inline constexpr GUID LIBID_vyKeyFactory = MakeGuid("A793FB9D-6EAE-4A8E-97EF-432C24144929");
inline constexpr CLSID CLSID_KeyFactory = MakeGuid("BF352AA1-B6FA-45D6-82B1-88FCA7FF9EBC");
inline constexpr char kKeyFactoryProgId[] = "vyKeyFactory.KeyFactory";
}  // namespace vyKeyFactory

using vyKeyFactory::IKeyFactory;

VY_DISPATCH_TABLE(vyKeyFactory::IKeyFactory,
                  DispPut<&vyKeyFactory::IKeyFactory::put_TableID>("TableID", 1),
                  DispPut<&vyKeyFactory::IKeyFactory::put_Name>("Name", 2),
                  DispMethod<&vyKeyFactory::IKeyFactory::GenerateKey>("GenerateKey", 3),
                  DispMethod<&vyKeyFactory::IKeyFactory::DisableUI>("DisableUI", 4))
