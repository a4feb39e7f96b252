// What a change event tells of its next send before it is saved: whether a
// send would post anything, which an approved estimate or posted revenue
// whose status moves on always would; the question it does not answer; and
// a clone that keeps what the next send is to use.
#include "changeeventfixture.h"
#include "childdoubles.h"

#include "business/ICEDetailMemoryContainer.h"
#include "com/bstr.h"
#include "suite/vyMiddleLayerBusiness.h"

namespace changeeventtest {
namespace {

// VARIANT_TRUE is -1, not 1, and the tests compare answers for equality, so any other nonzero
// value would fail.
constexpr VARIANT_BOOL kYes = VARIANT_TRUE;
constexpr VARIANT_BOOL kNo = VARIANT_FALSE;

// No test here saves its event. What a send would do is decided from three inputs: the statuses
// stored by EventWith, a proposal made on the event, and what the handler double is told to answer
// through HandlerChanges.
class EventTransactions : public ChildDoublesFixture {
 protected:
  // A new, writable event with one detail, so that its detail set has a
  // transaction handler, and with those statuses as a load gives them.
  CComPtr<IChangeEvent> EventWith(EnumCEEstimateStatusType estimate, EnumCEStatusType revenue,
                                  EnumCEStatusType status) {
    CComPtr<IChangeEvent> event = NewWritableChangeEvent();
    CComPtr<ICEDetailMemoryContainer> details;
    EXPECT_EQ(S_OK, CComQIPtr<IChangeEventDetailAccess>(event.p)->GetDetailContainer(&details));
    CComPtr<vyMiddleLayerBusiness::IPersistentObject> detail;
    long lockStatus = 0;
    // The detail is left without values, since only its presence in the set is needed.
    EXPECT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::ISupportMemorySet>(details.p)->AddToSet(CComVariant(), &lockStatus,
                                                                                              &detail));
    // ActualRevenueStatus and Status are stored apart, so that a case can let the event's status
    // run ahead of the revenue status.
    StoreValues(event, {{"ActualEstimateStatus", CComVariant(static_cast<LONG>(estimate))},
                        {"ActualRevenueStatus", CComVariant(static_cast<LONG>(revenue))},
                        {"Status", CComVariant(static_cast<LONG>(status))}});
    return event;
  }
};

TEST_F(EventTransactions, ASendWouldPostWhenAnApprovedOrPostedStatusMovesOnOrTheDataChanged) {
  // An approved estimate answers yes when its handler reports a change or when another status is
  // proposed; proposing CEES_APPROVED again is no change. A pending estimate answers no even when
  // its handler reports one. Revenue goes the same way: only CES_APPROVED_POSTED can answer yes.
  struct Case {
    const char* what;
    EnumCEEstimateStatusType estimate;
    EnumCEEstimateStatusType proposed;  // CEES_UNKNOWN: none
    // These differ in one case only: revenue CES_APPROVED_POSTED with status
    // CES_APPROVED_RELEASED. There the revenue answer is yes although the handler reports no
    // change.
    EnumCEStatusType revenue, status;
    // What the handler double reports for each transaction type. Several cases set the other type
    // to the opposite value, so an answer taken from the wrong handler would fail.
    VARIANT_BOOL handlerEstimates, handlerRevenue;
    // The two answers expected from HasTransactionDataChanged.
    VARIANT_BOOL estimates, revenueChanged;
  } cases[] = {
      {"approved estimate, data changed", CEES_APPROVED, CEES_UNKNOWN, CES_PENDING_1, CES_PENDING_1, kYes, kNo, kYes, kNo},
      {"approved estimate, nothing changed", CEES_APPROVED, CEES_UNKNOWN, CES_PENDING_1, CES_PENDING_1, kNo, kYes, kNo,
       kNo},
      {"approved estimate proposed back to not issued", CEES_APPROVED, CEES_NOT_ISSUED, CES_PENDING_1, CES_PENDING_1, kNo,
       kNo, kYes, kNo},
      {"approved estimate proposed approved again", CEES_APPROVED, CEES_APPROVED, CES_PENDING_1, CES_PENDING_1, kNo, kNo,
       kNo, kNo},
      {"pending estimate whose data changed", CEES_PENDING, CEES_UNKNOWN, CES_PENDING_1, CES_PENDING_1, kYes, kYes, kNo,
       kNo},
      {"posted revenue whose status moved on", CEES_NOT_ISSUED, CEES_UNKNOWN, CES_APPROVED_POSTED,
       CES_APPROVED_RELEASED, kNo, kNo, kNo, kYes},
      {"posted revenue, data changed", CEES_NOT_ISSUED, CEES_UNKNOWN, CES_APPROVED_POSTED, CES_APPROVED_POSTED, kNo, kYes,
       kNo, kYes},
      {"posted revenue, nothing changed", CEES_NOT_ISSUED, CEES_UNKNOWN, CES_APPROVED_POSTED, CES_APPROVED_POSTED, kYes,
       kNo, kNo, kNo},
      {"released revenue whose data changed", CEES_NOT_ISSUED, CEES_UNKNOWN, CES_APPROVED_RELEASED,
       CES_APPROVED_RELEASED, kYes, kYes, kNo, kNo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Replaces the answers of the case before, and is done before the event and its detail are
    // made.
    HandlerChanges() = {{CE_TRANTYPE_EST, c.handlerEstimates}, {CE_TRANTYPE_REVENUE, c.handlerRevenue}};
    CComPtr<IChangeEvent> event = EventWith(c.estimate, c.revenue, c.status);
    if (c.proposed != CEES_UNKNOWN) {
      // ASSERT ends the whole test, so the cases after a failing one do not run; SCOPED_TRACE
      // names the case that failed.
      ASSERT_EQ(S_OK, event->ProposeEstimateStatus(c.proposed)) << ErrorText();
    }
    // 5 is neither VARIANT_TRUE nor VARIANT_FALSE, so an answer that was not written fails either
    // comparison.
    VARIANT_BOOL estimates = 5, revenue = 5;
    ASSERT_EQ(S_OK, event->HasTransactionDataChanged(&estimates, &revenue)) << ErrorText();
    EXPECT_EQ(c.estimates, estimates);
    EXPECT_EQ(c.revenueChanged, revenue);
  }
}

TEST_F(EventTransactions, WhetherASendWouldPostNeedsBothAnswers) {
  CComPtr<IChangeEvent> event = EventWith(CEES_APPROVED, CES_APPROVED_POSTED, CES_PENDING_1);
  VARIANT_BOOL answer = 5;
  EXPECT_EQ(E_INVALIDARG, event->HasTransactionDataChanged(nullptr, &answer));
  EXPECT_EQ(E_INVALIDARG, event->HasTransactionDataChanged(&answer, nullptr));
  // Both refused calls were given this variable, one for each answer, so neither wrote half a
  // result before it refused.
  EXPECT_EQ(5, answer);
}

TEST_F(EventTransactions, WhetherAnyEstimateIsMissingIsNotAnswered) {
  CComPtr<IChangeEvent> event = EventWith(CEES_PENDING, CES_PENDING_1, CES_PENDING_1);
  VARIANT_BOOL missing = 5;
  EXPECT_EQ(E_FAIL, event->AreAnyEstimatesMissing(&missing));
  // The refusal leaves the caller's variable as it was, so the HRESULT has to be read before the
  // answer.
  EXPECT_EQ(5, missing);
}

// A clone sends what its original was to send next.
TEST_F(EventTransactions, AClonedEventKeepsTheProposalsOfTheNextSend) {
  CComPtr<IChangeEvent> event = EventWith(CEES_APPROVED, CES_PENDING_1, CES_PENDING_1);
  ASSERT_EQ(S_OK, event->ProposeEstimateStatus(CEES_NOT_ISSUED)) << ErrorText();
  CComPtr<IUnknown> copy;
  ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::ISupportCloning>(event.p)->Clone(&copy)) << ErrorText();
  CComQIPtr<IChangeEvent> clone(copy.p);
  ASSERT_TRUE(clone);
  // Starts as no, so the yes expected below must come from the clone. No proposal is made on the
  // clone itself; the only one was made on the original before it was cloned.
  VARIANT_BOOL estimates = kNo, revenue = kNo;
  ASSERT_EQ(S_OK, clone->HasTransactionDataChanged(&estimates, &revenue)) << ErrorText();
  EXPECT_EQ(kYes, estimates);
}

}  // namespace
}  // namespace changeeventtest
