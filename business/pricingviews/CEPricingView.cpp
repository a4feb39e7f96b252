/*
 * Implements one saved pricing-grid layout as a persistent COM object whose values are kept as the
 * framework's domain properties, not in members of its own. The spec map ties each property name
 * to its accessors and load groups; the accessors and the id prefill then reach the properties by
 * those same names, so a renamed property must change in every place. Once the framework has
 * populated an object, one that is not yet persisted draws an id from the key factory, while a
 * persisted one is left as it was.
 */
#include "business/pricingviews/CEPricingView.h"

#include "business/AlterwiseConstants.h"
#include "business/Alterwise_i.h"
#include "business/changeevents/PlainAccessors.h"
#include "core/records/sectionrecords.h"
#include "core/suite/qztiming.h"
#include "dataaccess/framework/DataConnectionScope.h"
#include "dataaccess/framework/Registration.h"
#include "com/runtime.h"
#include "suite/dataaccess/vyStringCollection.h"
#include "suite/vyComUtils.h"
#include "win/module.h"

namespace {

using namespace changeevents::policies;
using NameKind = Enum_DomainPropertyPolicies<QZPricingViewNameEnum>;
using MethodKind = Enum_DomainPropertyPolicies<QZPricingViewMethodEnum>;
using TypeKind = Enum_DomainPropertyPolicies<QZPricingViewVTypeEnum>;

// Every property is in the view's group; all but "Columns" also in the
// group of a view without its column layout.
constexpr long kColumnsGroup = 0x8000;
// Works out as 0x8000 | 1 = 0x8001: a request for group 1 shares a bit with this mask but none
// with the 0x8000 that "Columns" carries.
constexpr long kViewGroup = kColumnsGroup | static_cast<long>(qzpvocObjectWithoutColumnsProperty);
// A new view's id comes from the key factory's pricing-view key.
constexpr char kPricingViewKeyTable[] = "QZ PricingView";
constexpr short kPricingViewKeyTableNumber = 0;

}  // namespace

CCEPricingView::CCEPricingView() = default;

CCEPricingView::~CCEPricingView() {
  qzTiming timing("CCEPricingView::~CCEPricingView", __FILE__);
  qzKeyFactory::DeleteKeyFactory();
}

QString CCEPricingView::GetRegistryScript() {
  return ChangeManagementClassScript(CLSID_CEPricingView, "CEPricingView", "CEPricingView Class", APPID_Alterwise,
                                     LIBID_Alterwise);
}

// Built once per process, in the order of the view's record.
const CDomainPropertySpecMapInfo& CCEPricingView::GetDomainPropertySpecMap() {
  // The static local runs the lambda on the first call only, and later callers share the same map
  // by reference.
  static const CDomainPropertySpecMapInfo info = [] {
    CDomainPropertySpecMapInfo made;
    CDomainPropertySpecMap& map = made.specs;
    // "ID" has no setter, so clients can only read it; PrefillID writes the property directly
    // instead.
    AddDomainPropertySpec<CCEPricingView, Long>(map, "ID", &CCEPricingView::get_ID, nullptr, kViewGroup)
        .SetFlags(vyPropertyPass::kBuilderDefault | vyPropertyPass::kFirstPass);
    AddDomainPropertySpec<CCEPricingView, NameKind>(map, "Name", &CCEPricingView::get_Name, &CCEPricingView::put_Name, kViewGroup);
    AddDomainPropertySpec<CCEPricingView, TypeKind>(map, "ViewType", &CCEPricingView::get_ViewType, &CCEPricingView::put_ViewType, kViewGroup);
    AddDomainPropertySpec<CCEPricingView, Short>(map, "FreezeColumn", &CCEPricingView::get_FreezeColumn, &CCEPricingView::put_FreezeColumn, kViewGroup);
    AddDomainPropertySpec<CCEPricingView, MethodKind>(map, "ViewMethod", &CCEPricingView::get_ViewMethod, &CCEPricingView::put_ViewMethod, kViewGroup);
    AddDomainPropertySpec<CCEPricingView, Text>(map, "Columns", &CCEPricingView::get_Columns, &CCEPricingView::put_Columns, kColumnsGroup);
    made.keyNames = {CComBSTR(QStringLiteral("ID"))};
    return made;
  }();
  return info;
}

HRESULT CCEPricingView::InterfaceSupportsErrorInfo(REFIID iid) {
  qzTiming timing("CCEPricingView::InterfaceSupportsErrorInfo", __FILE__);
  // S_FALSE is itself a success code, so a caller has to compare with S_OK; SUCCEEDED would accept
  // both answers.
  return iid == IIDOf<ICEPricingView> ? S_OK : S_FALSE;
}

// The caller must pass a non-null valid pointer. The failure argument is never written, so it
// holds whatever the caller put there.
HRESULT CCEPricingView::DoValidValueForPropertyTest(VARIANT_BOOL* valid, BSTR, VARIANT, IValidationFailure**) {
  *valid = VARIANT_TRUE;
  return S_OK;
}

bool CCEPricingView::CanChangeDataConnection() const {
  qzTiming timing("CCEPricingView::CanChangeDataConnection", __FILE__);
  return true;
}

// The pricing-view data source first runs by pricing method and name, which
// need not be unique; a view finds its own row (to load, save or delete it)
// by its key, so its data source runs by "ID".
HRESULT CCEPricingView::CreateDataSource(CDataSourceProxy* out) {
  HRESULT hr = CObjectImpl::CreateDataSource(out);
  if (FAILED(hr)) return hr;
  CComQIPtr<vyMiddleLayer::ISupportSorting> sorting(out->Get());
  CComPtr<vyComUtils::IStringCollection> byId;
  // If the source offers no ISupportSorting, the short circuit skips CoCreateInstance and hr still
  // holds the base call's success; the return below therefore substitutes E_NOINTERFACE. A failed
  // creation returns its own code. Either way, out keeps the data source that the base call made.
  if (!sorting || FAILED(hr = CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &byId))) {
    return FAILED(hr) ? hr : E_NOINTERFACE;
  }
  long index = -1;
  if (FAILED(hr = byId->Add(CComBSTR(u"ID"), &index))) return hr;
  return sorting->put_Sort(byId);
}

HRESULT CCEPricingView::AfterObjectPopulated() {
  static constexpr char kMethod[] = "CCEPricingView::AfterObjectPopulated()";
  qzTiming timing("CCEPricingView::AfterObjectPopulated", __FILE__);
  return RunReported<CCEPricingView, ICEPricingView>(kMethod, [&] {
    VARIANT_BOOL persisted = VARIANT_FALSE;
    HRESULT hr = IsPersisted(&persisted);
    // One exit serves two cases: a failed IsPersisted passes its error on, and a persisted view
    // returns the success code with its id untouched.
    if (FAILED(hr) || persisted == VARIANT_TRUE) return hr;
    // Only a failed id draw is wrapped in the module's key-creation message, with the original
    // code as its cause.
    if (FAILED(hr = PrefillID())) return ReportModuleErrorWithCause<ICEPricingView>(hr, kFailedToCreateKey, kMethod);
    return S_OK;
  });
}

HRESULT CCEPricingView::PrefillID() {
  qzTiming timing("CCEPricingView::PrefillID", __FILE__);
  // Set up on this view's connection before the id is drawn, and kept until the method returns.
  CDataConnectionScope scope(DataConnection());
  vyNum<long> id;
  const long hr = qzKeyFactory::GenerateRecordIDWithoutUI(id, CString(kPricingViewKeyTable), kPricingViewKeyTableNumber);
  if (FAILED(hr)) return static_cast<HRESULT>(hr);
  // The name must match the spec map's entry; a null result ends in E_UNEXPECTED, with the drawn
  // id stored nowhere.
  CDomainPropertyBase* property = GetDomainProperty(CComBSTR(QStringLiteral("ID")));
  if (!property) return E_UNEXPECTED;
  property->PutValue(CComVariant(static_cast<LONG>(id.Value())), true);
  return S_OK;
}

// ---------------------------------------------------------------------------
// The accessors: the framework's checks, then the stored value; a setter
// neither fires an event of its own nor checks the value's range.

#define PRICING_VIEW_GET(Prop, Policy, V)                                               \
  HRESULT CCEPricingView::get_##Prop(V* pVal) {                                        \
    return GetTypedProperty<Policy>(#Prop, pVal, "CCEPricingView::get_" #Prop "()");  \
  }
// The property name is stringized to serve as both lookup key and error source:
// PRICING_VIEW_PUT(FreezeColumn, Short, SHORT) defines put_FreezeColumn(SHORT), which passes
// "FreezeColumn" and "CCEPricingView::put_FreezeColumn()". Prop must therefore be spelled exactly
// as in the spec map.
#define PRICING_VIEW_PUT(Prop, Policy, V)                                               \
  HRESULT CCEPricingView::put_##Prop(V newVal) {                                       \
    return PutTypedProperty<Policy>(#Prop, newVal, "CCEPricingView::put_" #Prop "()"); \
  }

// The policy given here has to agree with the one in the property's spec.
PRICING_VIEW_GET(ID, Long, LONG)
PRICING_VIEW_GET(Name, NameKind, QZPricingViewNameEnum)
PRICING_VIEW_PUT(Name, NameKind, QZPricingViewNameEnum)
PRICING_VIEW_GET(ViewMethod, MethodKind, QZPricingViewMethodEnum)
PRICING_VIEW_PUT(ViewMethod, MethodKind, QZPricingViewMethodEnum)
PRICING_VIEW_GET(Columns, Text, BSTR)
PRICING_VIEW_PUT(Columns, Text, BSTR)
PRICING_VIEW_GET(FreezeColumn, Short, SHORT)
PRICING_VIEW_PUT(FreezeColumn, Short, SHORT)
PRICING_VIEW_GET(ViewType, TypeKind, QZPricingViewVTypeEnum)
PRICING_VIEW_PUT(ViewType, TypeKind, QZPricingViewVTypeEnum)

#undef PRICING_VIEW_PUT
#undef PRICING_VIEW_GET
