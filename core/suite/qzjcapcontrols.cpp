/*
 * Answers yes-or-no and enum questions about job-cost and payables settings by asking the suite's
 * COM objects, which are made through the suite manager's object factory. Most job-cost getters go
 * through Read, which lets Initialize provide a controls object for the current data connection
 * before the property is fetched. That object and the connection string it was set up under are
 * static, so the calls share them. Payables keeps only the last answer and its connection, not the
 * object. The factory has to exist beforehand, because nothing here creates it.
 */
#include "core/suite/qzjcapcontrols.h"

#include "com/runtime.h"
#include "com/variant.h"
#include "core/suite/qzsuitekept.h"
#include "core/suite/qzsuitemanager.h"
#include "suite/comerror.h"
#include "suite/options.h"
#include "suite/vyAPBusiness.h"
#include "suite/vyComUtils.h"

namespace {

const char kJCControlsNotCreated[] =
    "The JC controls 2 object was not created. JC controls information will not be available.";

// The connection string of the suite's data connection; empty when the suite's
// objects do not exist (they are not made for it).
CComBSTR currentConnectionString() {
  CComBSTR text;
  CComPtr<IDataConnection> connection;
  if (qzVYOrmoSuiteManager::GetFactory() && SUCCEEDED(qzVYOrmoSuiteManager::GetDataConnection(connection)) &&
      connection)
    connection->get_ConnectionString(&text);
  return text;
}

// VarBstrCmp treats a null BSTR like an empty one, so two missing connection strings count as the
// same connection.
bool sameConnection(const CComBSTR& left, const CComBSTR& right) {
  return VarBstrCmp(left, right, LOCALE_USER_DEFAULT, 0) == VARCMP_EQ;
}

// An object of the suite made through the process's object factory.
template <class I>
HRESULT createThroughFactory(const CLSID& clsid, CComPtr<I>& object) {
  CComPtr<IObjectFactory> factory = qzVYOrmoSuiteManager::GetFactory();
  if (!factory) return E_FAIL;
  HRESULT hr = factory->CreateObject(clsid, IIDOf<I>, reinterpret_cast<void**>(&object));
  // Success without an object becomes E_FAIL, so callers may use the pointer after checking the
  // HRESULT alone.
  return FAILED(hr) ? hr : object ? S_OK : E_FAIL;
}

qzSuiteKept<CComPtr<Costrail::IJCControls2>> keptJCControls;

}  // namespace

// Refers to the pointer inside keptJCControls, which is defined earlier in this file and therefore
// constructed first.
CComPtr<Costrail::IJCControls2>& qzJCControls::m_spJCControls = keptJCControls.Get();
CComBSTR qzJCControls::m_bstrDataConnectionString;

qzJCControls::~qzJCControls() = default;

// Expects m_spJCControls to be empty: Initialize calls it without an object or after releasing it,
// and ProhibitClosedJobs releases it first.
long qzJCControls::CreateJCControls() {
  HRESULT hr = createThroughFactory(Costrail::CLSID_JCControls, m_spJCControls);
  if (FAILED(hr)) {
    m_spJCControls.Release();
    return vysuite::ReportError(hr, QStringLiteral("qzJCControls"), QString::fromLatin1(kJCControlsNotCreated));
  }
  hr = m_spJCControls->Setup(CComVariant(0L));
  // Noted only once Setup has succeeded; Initialize compares it with the current connection to
  // decide whether the object can stay.
  if (SUCCEEDED(hr)) m_bstrDataConnectionString = currentConnectionString();
  return hr;
}

long qzJCControls::Initialize() {
  if (!m_spJCControls) return CreateJCControls();
  if (sameConnection(currentConnectionString(), m_bstrDataConnectionString)) return S_OK;
  // Another company: its own controls.
  m_spJCControls.Release();
  const HRESULT hr = CreateJCControls();
  return FAILED(hr) ? hr : S_OK;
}

template <class Value>
long qzJCControls::Read(HRESULT (Costrail::IJCControls::*getter)(Value*), Value* value) {
  const HRESULT hr = Initialize();
  if (FAILED(hr)) return hr;
  // The getter belongs to the base interface IJCControls, and the raw pointer is taken because the
  // smart pointer is not used with ->* here.
  return (m_spJCControls.p->*getter)(value);
}

long qzJCControls::GetCategoryUsage(Costrail::CategoryUsage* usage) {
  if (!usage) return E_POINTER;
  *usage = Costrail::CategoriesNotUsed;
  // Read into a local, so a getter that writes something and then fails cannot disturb the default
  // already given to the caller.
  Costrail::CategoryUsage read = Costrail::CategoriesNotUsed;
  const HRESULT hr = Read(&Costrail::IJCControls::get_CategoryUsage, &read);
  if (SUCCEEDED(hr)) *usage = read;
  return hr;
}

long qzJCControls::UsingCategories(bool* used) {
  if (!used) return E_POINTER;
  *used = false;
  Costrail::CategoryUsage usage = Costrail::CategoriesNotUsed;
  const HRESULT hr = Read(&Costrail::IJCControls::get_CategoryUsage, &usage);
  if (SUCCEEDED(hr)) *used = usage == Costrail::CategoriesUsed;
  return hr;
}

long qzJCControls::TrackingExtras(bool* tracked) {
  if (!tracked) return E_POINTER;
  *tracked = false;
  long extras = Costrail::ExtrasNotTracked;
  const HRESULT hr = Read(&Costrail::IJCControls::get_ExtrasTracking, &extras);
  if (SUCCEEDED(hr)) *tracked = extras == Costrail::ExtrasTracked;
  return hr;
}

// Common body of the six unit questions, which differ only in the property getter they pass.
long qzJCControls::TrackingUnits(HRESULT (Costrail::IJCControls::*getter)(VARIANT_BOOL*), bool* tracked) {
  if (!tracked) return E_POINTER;
  *tracked = false;
  VARIANT_BOOL value = VARIANT_FALSE;
  const HRESULT hr = Read(getter, &value);
  // Only VARIANT_TRUE, which is -1, counts as yes; a getter that delivered 1 would be answered
  // with false.
  if (SUCCEEDED(hr)) *tracked = value == VARIANT_TRUE;
  return hr;
}

long qzJCControls::TrackingLaborUnits(bool* tracked) {
  return TrackingUnits(&Costrail::IJCControls::get_TrackLaborUnits, tracked);
}
long qzJCControls::TrackingMaterialUnits(bool* tracked) {
  return TrackingUnits(&Costrail::IJCControls::get_TrackMaterialUnits, tracked);
}
long qzJCControls::TrackingSubcontractUnits(bool* tracked) {
  return TrackingUnits(&Costrail::IJCControls::get_TrackSubcontractUnits, tracked);
}
long qzJCControls::TrackingEquipmentUnits(bool* tracked) {
  return TrackingUnits(&Costrail::IJCControls::get_TrackEquipmentUnits, tracked);
}
long qzJCControls::TrackingOverheadUnits(bool* tracked) {
  return TrackingUnits(&Costrail::IJCControls::get_TrackOverheadUnits, tracked);
}
long qzJCControls::TrackingOtherUnits(bool* tracked) {
  return TrackingUnits(&Costrail::IJCControls::get_TrackOtherUnits, tracked);
}

long qzJCControls::ProhibitClosedJobs(bool* prohibited) {
  if (!prohibited) return E_POINTER;
  *prohibited = false;
  // The result is held back until the object has been replaced. With no object yet, this call
  // makes one that is released straight away and made again.
  const HRESULT initialized = Initialize();
  // Read afresh: a new controls object reads the setting as it is now.
  m_spJCControls.Release();
  const HRESULT created = CreateJCControls();
  if (FAILED(created)) return created;
  // A failed first initialization is still reported, even though the second creation succeeded.
  if (FAILED(initialized)) return initialized;
  VARIANT_BOOL value = VARIANT_FALSE;
  const HRESULT hr = m_spJCControls->get_ProhibitClosedJobs(&value);
  if (SUCCEEDED(hr)) *prohibited = value == VARIANT_TRUE;
  return hr;
}

long qzJCControls::UsingCommitmentUnits(wchar_t* commitmentId, bool* units) {
  if (!units) return E_INVALIDARG;
  *units = false;
  CComPtr<Costrail::IJCCommitment> commitment;
  HRESULT hr = createThroughFactory(Costrail::CLSID_JCCommitment, commitment);
  if (FAILED(hr)) return hr;
  CComPtr<vyComUtils::IPairCollection> pairs;
  CComPtr<vyComUtils::IPair> pair;
  hr = CoCreateInstance(vyComUtils::CLSID_PairCollection, nullptr, CLSCTX_ALL, &pairs);
  if (SUCCEEDED(hr)) hr = CoCreateInstance(vyComUtils::CLSID_Pair, nullptr, CLSCTX_ALL, &pair);
  if (FAILED(hr)) return hr;
  const QString id = commitmentId ? QString::fromWCharArray(commitmentId) : QString();
  // Stays -1 unless Add stores a position, which lets the check below turn a success without a
  // position into E_FAIL.
  long index = -1;
  hr = pair->put_Key(CComBSTR(QStringLiteral("CommitmentID")));
  if (SUCCEEDED(hr)) hr = pair->put_Value(CComVariant(id));
  if (SUCCEEDED(hr)) hr = pairs->Add(pair, &index);
  if (SUCCEEDED(hr) && index == -1) hr = E_FAIL;
  // The commitment is loaded by a one-entry key and value collection, handed over as an IDispatch
  // in a VARIANT.
  if (SUCCEEDED(hr)) hr = commitment->LoadFromPairs(CComVariant(static_cast<IDispatch*>(pairs.p)));
  if (FAILED(hr)) return hr;
  VARIANT_BOOL kept = VARIANT_FALSE;
  hr = commitment->get_CommitmentUnits(&kept);
  if (SUCCEEDED(hr)) *units = kept == VARIANT_TRUE;
  return hr;
}

// The connection string stays behind, but the next Initialize finds no object and creates one
// regardless.
void qzJCControls::DeleteInstance() { m_spJCControls.Release(); }

bool qzAPControls::m_bTrackingTaxes = false;
bool qzAPControls::m_bTrackingTaxesSet = false;
CComBSTR qzAPControls::m_bstrDataConnectionString;

qzAPControls::~qzAPControls() = default;

long qzAPControls::APTrackingTaxes(bool* tracking) {
  if (!tracking) return E_INVALIDARG;
  const CComBSTR connection = currentConnectionString();
  // The answer belongs to the company it was read for.
  if (m_bTrackingTaxesSet && !sameConnection(connection, m_bstrDataConnectionString)) {
    // Both are cleared before the new read, so if that read fails the caller gets false and not
    // the previous company's answer.
    m_bTrackingTaxesSet = false;
    m_bTrackingTaxes = false;
  }
  if (!m_bTrackingTaxesSet) {
    bool answer = false;
    // Without accounts payable the answer stays false, and that is cached like an answer that was
    // read.
    if (xa_appl_installed("AP") == 1) {
      CComPtr<vyAPBusiness::IAPControls> controls;
      HRESULT hr = createThroughFactory(vyAPBusiness::CLSID_APControls, controls);
      long taxTracking = 0;
      if (SUCCEEDED(hr)) hr = controls->get_TaxTracking(&taxTracking);
      if (FAILED(hr)) {
        *tracking = m_bTrackingTaxes;
        // A failure leaves the set flag false, so the next call tries again.
        return hr;
      }
      answer = taxTracking > vyAPBusiness::TaxTrackingOff;
    }
    m_bTrackingTaxes = answer;
    m_bTrackingTaxesSet = true;
    m_bstrDataConnectionString = connection;
  }
  *tracking = m_bTrackingTaxes;
  return S_OK;
}
