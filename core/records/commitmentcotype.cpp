// The commitment-type text of a commitment change order: whether its
// commitment is a subcontract or a purchase order, asked of the job-cost
// application's commitment object.

#include "com/bstr.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "core/records/changerecords.h"
#include "core/suite/qzsuitemanager.h"
#include "core/utils/keyvalues.h"
#include "hqm/terminology.h"
#include "suite/Costrail.h"
#include "suite/vyComUtils.h"

namespace {

// Answers null on any failure, from a missing factory to a failed load, so the caller has one case
// to test.
CComPtr<Costrail::IJCCommitment> LoadCommitment(IObjectFactory* factory, const QString& commitmentId) {
  CComPtr<Costrail::IJCCommitment> commitment;
  if (!factory ||
      FAILED(factory->CreateObject(Costrail::CLSID_JCCommitment, IIDOf<Costrail::IJCCommitment>,
                                   reinterpret_cast<void**>(&commitment))) ||
      !commitment)
    return nullptr;
  CComPtr<vyComUtils::IPairCollection> pairs;
  if (FAILED(CoCreateInstance(vyComUtils::CLSID_PairCollection, nullptr, CLSCTX_ALL, &pairs)) || !pairs) return nullptr;
  // The commitment is looked up by a single named pair, its id as text.
  if (FAILED(Fieldcore::AddKeyValue(L"CommitmentID", CComVariant(commitmentId), pairs))) return nullptr;
  if (FAILED(commitment->LoadFromPairs(CComVariant(static_cast<IDispatch*>(pairs.p))))) return nullptr;
  return commitment;
}

}  // namespace

bool QZCommitmentChangeOrder::_IsSubCommitmentType(const QString& commitmentId) const {
  // Held for the call: the suite's objects may be torn down meanwhile.
  CComPtr<IObjectFactory> factory = qzVYOrmoSuiteManager::m_spObjectFactory;
  CComPtr<Costrail::IJCCommitment> commitment = LoadCommitment(factory, commitmentId);
  // Read only after get_Type() succeeds; the && chain also keeps a null commitment from being
  // called.
  long type = 0;
  return commitment && SUCCEEDED(commitment->get_Type(&type)) && type == Costrail::CommitmentSubcontract;
}

// The using declaration in the class keeps the base overload visible beside this one; without it
// the call below would not compile.
vyioStatus::Status QZCommitmentChangeOrder::FetchEQ() {
  const vyioStatus::Status status = FetchEQ(false);
  QZCommitmentChangeOrderData& record = Data();
  if (status != vyioStatus::Success) {
    // Clears the text of an earlier fetch, since the cursor's buffer is reused.
    record.m_CommitmentType = vyAlpha();
    return status;
  }
  // Purchase order is also the answer when the job-cost application cannot be asked, because
  // _IsSubCommitmentType() is then false.
  const QString kind =
      _IsSubCommitmentType(record.CCC.Format()) ? QStringLiteral("Subcontract ") : QStringLiteral("Purchase Order ");
  record.m_CommitmentType = kind + hqmRepTermCode(QStringLiteral("<668I>"));
  return status;
}
