// The change-event fixture's data folder (jobs, contracts and contract
// items in the job-cost data), every right granted to the user (a test
// denies what it needs), and change orders made through the factory manager.
#pragma once

#include "../../changeevents/tests/changeeventfixture.h"
#include "business/changeorders/IChangeOrder.h"
#include "suite/vyAuthInterfaces.h"

#include <initializer_list>
#include <vector>

class CChangeOrder;

namespace changeordertest {

using changeeventtest::ErrorText;
using changeeventtest::Text;

// Job 1 (J-100) is dual, on the new change-order method and billed through
// Contracts; job 2 (J-200) is none of these.  K-3 is a contract of J-100's
// method that no change order uses; its item 300 bills J-100.
inline constexpr long kContractJob = 1;
inline constexpr long kOtherContractJob = 3;
inline constexpr long kPlainJob = 2;
inline constexpr char kContract[] = "K-3";
inline constexpr char kContractItem[] = "300";

class ChangeOrderFixture : public changeeventtest::ChangeEventFixture {
 public:
  // The implementation object behind an order (no added reference).
  static CChangeOrder* Implementation(IUnknown* order);
  // The value of a property as the order holds it, and whether it is locked.
  static CComVariant Value(IUnknown* order, const char* name, bool* locked = nullptr);
  static bool Locked(IUnknown* order, const char* name);

 protected:
  void SetUp() override;
  void TearDown() override;

  // Gives a made order the factory manager and the user's security, as the
  // suite's task code does.
  CComPtr<IChangeOrder> Prepare(IUnknown* made);
  // A new order made by the factory manager (New not yet called).
  CComPtr<IChangeOrder> MakeOrder();
  // A new order, made new and writable as a client edits one.
  CComPtr<IChangeOrder> NewOrder();
  // A saved order loaded by its id (read-only until enabled for writes).
  CComPtr<IChangeOrder> LoadedOrder(long id);
  // A new order of the job with its contract and this number, saved;
  // answers its id.
  long SavedOrder(long job, const char* number);
  // Denies the user a security task ("QZ:<task>").
  void DenyTask(long task);
  // A change event of the job stored as another program would store it,
  // linked to no order; an event with a price has one line of that price.
  void StoreChangeEvent(long id, const char* number, const char* contract, double totalPrice = 0.0);
  // An order of the contract job with its contract, the job's next number
  // and these stored change events added; the order is new and writable.
  CComPtr<IChangeOrder> OrderWithEvents(std::initializer_list<long> events);
  // The ids of the order's linked (or removed) change events, in set order.
  static std::vector<long> LinkedEvents(IChangeOrder* order);
  static std::vector<long> RemovedEvents(IChangeOrder* order);

 private:
  CComPtr<ISecurity> security_;
};

// Saves an order through its persistent-object interface.
inline HRESULT Save(IUnknown* order) { return CComQIPtr<vyMiddleLayerBusiness::IPersistentObject>(order)->Save(); }
// An order's id.
inline LONG IdOf(IChangeOrder* order) {
  LONG id = 0;
  EXPECT_EQ(S_OK, order->get_ID(&id));
  return id;
}

}  // namespace changeordertest
