// Record ids: new ids per table from the suite's key factory, through one
// process-wide key-factory object.  These are the static operations of the
// key-factory cursor (qzKeyFactory::CreateKeyFactory, ...), which hands them
// on to this class.
#pragma once

#include "com/ptr.h"
#include "mfc/afxstr.h"
#include "suite/vyKeyFactory.h"
#include "vycommon/values.h"

class qzRecordIds {
 public:
  // 0 when the key factory exists; otherwise the HRESULT of making it.
  static long CreateKeyFactory();
  // Lets the key factory go; the next id makes a new one.
  static void DeleteKeyFactory();
  // A new id of the table (its number and its name) into `id`; 0 on
  // success, else the failing HRESULT, with `id` left as it was.
  static long GenerateRecordID(short table, vyNum<long>& id, CString name);
  // The same with the key factory's user interface switched off (for good).
  static long GenerateRecordIDWithoutUI(vyNum<long>& id, CString name, short table);

  static CComPtr<IKeyFactory>& m_KeyFactory;  // kept until the suite ends (qzsuitekept.h)
};
