// The key factory: the next record id of a table, counted in the key-factory
// table (table 5: "KFNAME", "KFID") of the master file of its data folder.
// Each id is taken inside one transaction of the master file, so two
// processes never get the same id.
#pragma once

#include "com/atlbase.h"
#include "suite/registration.h"
#include "suite/requireconnection.h"
#include "suite/vyKeyFactory.h"

class CKeyFactory
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CKeyFactory, &vyKeyFactory::CLSID_KeyFactory>,
      public IDispatchImpl<IKeyFactory, &IIDOf<IKeyFactory>, &vyKeyFactory::LIBID_vyKeyFactory>,
      public vysuite::RequireDataConnectionImpl {
 public:
  VY_SUITE_CLASS_REGISTRATION(vyKeyFactory::CLSID_KeyFactory, vyKeyFactory::kKeyFactoryProgId, "Suite Key Factory")
  VY_COM_INTERFACES(CKeyFactory,
                    VY_COM_ENTRY(IKeyFactory),
                    VY_COM_ENTRY2(IDispatch, IKeyFactory),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection))

  HRESULT put_TableID(short table) override;
  HRESULT put_Name(BSTR name) override;
  HRESULT GenerateKey(long* id) override;
  HRESULT DisableUI() override;

 private:
  // The row of the key-factory table that counts this table's ids.
  QString RowName() const;
  // Reports a failure as error info and, with the user interface on, to
  // the user.
  HRESULT Fail(HRESULT hr, const QString& text) const;

  short table_ = 0;
  QString name_;
  bool userInterface_ = true;
};
