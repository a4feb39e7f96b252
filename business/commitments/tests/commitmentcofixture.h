// The change-event fixture's data folder with commitments in job costing,
// every right granted to the user (a test denies what it needs), and the
// scripted detail set in place of the order's detail set.
#pragma once

#include "../../changeevents/tests/changeeventfixture.h"
#include "business/commitments/ICommitmentCO.h"
#include "scripteddetailset.h"
#include "suite/vyAuthInterfaces.h"

#include <memory>

class CCommitmentCO;

namespace commitmentcotest {

using changeeventtest::ErrorText;

class CommitmentCOFixture : public changeeventtest::ChangeEventFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new order made by the factory manager (New not yet called).
  CComPtr<ICommitmentCO> MakeOrder();
  // A new order, made new and writable as a client edits one.
  CComPtr<ICommitmentCO> NewOrder();
  // A saved order loaded by its id (read-only until enabled for writes).
  CComPtr<ICommitmentCO> LoadedOrder(long id);
  // A new writable order of SC-1 with a number, saved; answers its id.
  long SavedOrder(const char* number, QZCommitmentCOStatusEnum status = qzccosAPPROVED);
  // The implementation object behind an order (no added reference).
  static CCommitmentCO* Implementation(IUnknown* order);
  // Stores values directly, marked changed, as a load would store them.
  static void Store(IUnknown* order, std::initializer_list<std::pair<const char*, CComVariant>> values);
  // The value of a property as the order holds it, and whether it is locked.
  static CComVariant Value(IUnknown* order, const char* name, bool* locked = nullptr);
  // Denies the user a security task ("QZ:<task>").
  void DenyTask(long task);

 private:
  std::unique_ptr<ScriptedDetailSetClass> detailSets_;
  CComPtr<ISecurity> security_;
};

}  // namespace commitmentcotest
