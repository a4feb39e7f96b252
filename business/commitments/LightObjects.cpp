/*
 * Describes the light objects' properties to the persistence framework and routes their COM
 * accessors through it. Each class builds one static map that ties a property name to its
 * accessors, value policy and load or save flags, and names ID as the key. The accessors hold no
 * data themselves: they call Get or Put with the same name, so the names in map and accessor must
 * match. The file also supplies LightClassScript, which the light sets use too, and instantiates
 * the shared base for the three classes.
 */
#include "business/commitments/LightObjects.h"

#include "business/Alterwise_i.h"
#include "business/changeevents/PlainAccessors.h"
#include "business/framework/BusinessModule.h"
#include "dataaccess/framework/Registration.h"

namespace {

using namespace changeevents::policies;

// Every light property is in the standard category.
constexpr long kStandardCategory = 0x8000;
// Loaded only; loaded and saved; the key, loaded first.
constexpr long kLoadOnly = vyPropertyPass::kRead;
// Used for properties that have a setter; those without one are registered with kLoadOnly or kKey.
constexpr long kLoadAndSave = vyPropertyPass::kBuilderDefault;
constexpr long kKey = vyPropertyPass::kRead | vyPropertyPass::kFirstPass;

// T and Policy are named by the caller, while the accessor types are deduced, so nullptr can stand
// for a missing setter. The Policy must be the one the accessor passes to Get or Put, because both
// describe the same stored value.
template <class T, class Policy, class Getter, class Setter>
void AddLight(CDomainPropertySpecMap& map, const char* name, Getter getter, Setter setter, long flags) {
  AddDomainPropertySpec<T, Policy>(map, name, getter, setter, kStandardCategory).SetFlags(flags);
}

}  // namespace

// Kept out of the header so that its users need not include BusinessModule.h. The explicit
// instantiations at the end of the file generate it for each class.
template <class T, class I, const CLSID* Clsid, const CLSID* DataSource>
HINSTANCE CLightObjectBase<T, I, Clsid, DataSource>::ResourceInstance() {
  return BusinessResourceInstance();
}

// Takes the standard change-management script and swaps its ProgIDs for the given ones. The class
// ids, description and remaining entries stay as ChangeManagementClassScript wrote them.
QString LightClassScript(const CLSID& clsid, const char* coclass, const char* description, const QString& progId,
                         const QString& versionedProgId) {
  // Must equal the ProgID that ChangeManagementClassScript writes. If the two drift apart, the
  // replacements below find nothing and the standard names stay in the script without any error.
  const QString standard = QStringLiteral("Brackwater.ChangeManagement.") + QString::fromLatin1(coclass);
  QString script = ChangeManagementClassScript(clsid, coclass, description, APPID_Alterwise, LIBID_Alterwise);
  // The versioned name has to go first because the standard name is its beginning. In the other
  // order, Brackwater.ChangeManagement.LightCEDetailMemoryContainer.1 would already have become
  // Brackwater.LightCEDetailMemoryContainer.1, this search would miss it, and the shorter
  // versioned ProgID would never be written.
  script.replace(standard + QStringLiteral(".1"), versionedProgId);
  // Replaces the remaining occurrences. The versioned names are not touched again, since after the
  // step above they no longer contain the ChangeManagement prefix.
  script.replace(standard, progId);
  return script;
}

// ---------------------------------------------------------------------------
// The light change event.

QString CLightChangeEvent::GetRegistryScript() {
  return LightClassScript(CLSID_LightChangeEvent, "LightChangeEvent", "Brackwater LightChangeEvent Class",
                          QStringLiteral("Brackwater.LightChangeEvent"), QStringLiteral("Brackwater.LightChangeEvent.1"));
}

const CDomainPropertySpecMapInfo& CLightChangeEvent::GetDomainPropertySpecMap() {
  using T = CLightChangeEvent;
  // Built on the first call and then shared by all objects of the class. C++ makes this
  // initialization thread-safe, and the returned reference stays valid because the map is static.
  static const CDomainPropertySpecMapInfo info = [] {
    CDomainPropertySpecMapInfo made;
    CDomainPropertySpecMap& map = made.specs;
    // The key has no setter: the object takes its ID from the load, and a client cannot assign
    // one.
    AddLight<T, Long>(map, "ID", &T::get_ID, nullptr, kKey);
    AddLight<T, Text>(map, "Number", &T::get_Number, nullptr, kLoadOnly);
    AddLight<T, Text>(map, "NumberSortAs", &T::get_NumberSortAs, nullptr, kLoadOnly);
    AddLight<T, Text>(map, "JCJobID", &T::get_JCJobID, nullptr, kLoadOnly);
    AddLight<T, Text>(map, "Description", &T::get_Description, nullptr, kLoadOnly);
    // The Pricing policy gives the accessor its enum type; with Long, the out pointer in
    // get_PricingMethod would not compile.
    AddLight<T, Pricing>(map, "PricingMethod", &T::get_PricingMethod, nullptr, kLoadOnly);
    AddLight<T, Long>(map, "ChangeOrderID", &T::get_ChangeOrderID, nullptr, kLoadOnly);
    // The key is given by name, so this text must match the name of a property in the map.
    made.keyNames = {CComBSTR(QStringLiteral("ID"))};
    return made;
  }();
  return info;
}

// The name selects the property in the map, and the last argument passes the method's own name
// along. When copying an accessor, change both strings: the compiler checks neither.
HRESULT CLightChangeEvent::get_ID(LONG* v) { return Get<Long>("ID", v, "CLightChangeEvent::get_ID()"); }
HRESULT CLightChangeEvent::get_NumberSortAs(BSTR* v) {
  return Get<Text>("NumberSortAs", v, "CLightChangeEvent::get_NumberSortAs()");
}
HRESULT CLightChangeEvent::get_JCJobID(BSTR* v) { return Get<Text>("JCJobID", v, "CLightChangeEvent::get_JCJobID()"); }
HRESULT CLightChangeEvent::get_Description(BSTR* v) {
  return Get<Text>("Description", v, "CLightChangeEvent::get_Description()");
}
HRESULT CLightChangeEvent::get_PricingMethod(EnumCEPricingMethodType* v) {
  return Get<Pricing>("PricingMethod", v, "CLightChangeEvent::get_PricingMethod()");
}
HRESULT CLightChangeEvent::get_ChangeOrderID(LONG* v) {
  return Get<Long>("ChangeOrderID", v, "CLightChangeEvent::get_ChangeOrderID()");
}
HRESULT CLightChangeEvent::get_Number(BSTR* v) { return Get<Text>("Number", v, "CLightChangeEvent::get_Number()"); }

// ---------------------------------------------------------------------------
// The light change order.

QString CLightChangeOrder::GetRegistryScript() {
  return LightClassScript(CLSID_LightChangeOrder, "LightChangeOrder", "Brackwater LightChangeOrder Class",
                          QStringLiteral("Brackwater.LightChangeOrder"), QStringLiteral("Brackwater.LightChangeOrder.1"));
}

const CDomainPropertySpecMapInfo& CLightChangeOrder::GetDomainPropertySpecMap() {
  using T = CLightChangeOrder;
  // Follows the same pattern as the change event, with three properties and no setters, so nothing
  // in this object can be assigned through its interface.
  static const CDomainPropertySpecMapInfo info = [] {
    CDomainPropertySpecMapInfo made;
    CDomainPropertySpecMap& map = made.specs;
    AddLight<T, Long>(map, "ID", &T::get_ID, nullptr, kKey);
    AddLight<T, Text>(map, "Number", &T::get_Number, nullptr, kLoadOnly);
    AddLight<T, Text>(map, "NumberSortAs", &T::get_NumberSortAs, nullptr, kLoadOnly);
    made.keyNames = {CComBSTR(QStringLiteral("ID"))};
    return made;
  }();
  return info;
}

HRESULT CLightChangeOrder::get_ID(LONG* v) { return Get<Long>("ID", v, "CLightChangeOrder::get_ID()"); }
HRESULT CLightChangeOrder::get_Number(BSTR* v) { return Get<Text>("Number", v, "CLightChangeOrder::get_Number()"); }
HRESULT CLightChangeOrder::get_NumberSortAs(BSTR* v) {
  return Get<Text>("NumberSortAs", v, "CLightChangeOrder::get_NumberSortAs()");
}

// ---------------------------------------------------------------------------
// The light change-event detail.

QString CLightCEDetail::GetRegistryScript() {
  return LightClassScript(CLSID_LightCEDetail, "LightCEDetail", "Brackwater LightCEDetail Class",
                          QStringLiteral("Brackwater.LightCEDetail"), QStringLiteral("Brackwater.LightCEDetail.1"));
}

const CDomainPropertySpecMapInfo& CLightCEDetail::GetDomainPropertySpecMap() {
  using T = CLightCEDetail;
  static const CDomainPropertySpecMapInfo info = [] {
    CDomainPropertySpecMapInfo made;
    CDomainPropertySpecMap& map = made.specs;
    // Listed before the key, but the order here does not decide the load order: ID carries
    // kFirstPass and is read ahead of it.
    AddLight<T, Long>(map, "ChangeEventID", &T::get_ChangeEventID, nullptr, kLoadOnly);
    AddLight<T, Long>(map, "ID", &T::get_ID, nullptr, kKey);
    AddLight<T, Amount>(map, "Sequence", &T::get_Sequence, nullptr, kLoadOnly);
// Makes the property name and both accessor names from one argument, so they cannot differ. A name
// without a matching get_ and put_ method fails to compile.
#define LIGHT_CED_PROPERTY(Name, Policy) AddLight<T, Policy>(map, #Name, &T::get_##Name, &T::put_##Name, kLoadAndSave)
    LIGHT_CED_PROPERTY(JCJobID, Text);
    LIGHT_CED_PROPERTY(Extra, Text);
    LIGHT_CED_PROPERTY(CostCode, Text);
    LIGHT_CED_PROPERTY(Category, Text);
    LIGHT_CED_PROPERTY(Description, Text);
    LIGHT_CED_PROPERTY(LaborCategory, Text);
    LIGHT_CED_PROPERTY(MaterialCategory, Text);
    LIGHT_CED_PROPERTY(EquipmentCategory, Text);
    LIGHT_CED_PROPERTY(SubcontractCategory, Text);
    LIGHT_CED_PROPERTY(OtherCategory, Text);
    LIGHT_CED_PROPERTY(OverheadCategory, Text);
    LIGHT_CED_PROPERTY(APVendorID, Text);
    LIGHT_CED_PROPERTY(CommittmentNumber, Text);
    // Cost and price properties use Amount, whose value is a double. The policy must agree with
    // the one given for the same name in LIGHT_CED_ACCESSORS below.
    LIGHT_CED_PROPERTY(UnitCost, Amount);
    LIGHT_CED_PROPERTY(UnitPrice, Amount);
    LIGHT_CED_PROPERTY(SubcontractUnitCost, Amount);
    LIGHT_CED_PROPERTY(MaterialUnitCost, Amount);
#undef LIGHT_CED_PROPERTY
    made.keyNames = {CComBSTR(QStringLiteral("ID"))};
    return made;
  }();
  return info;
}

HRESULT CLightCEDetail::get_ID(LONG* v) { return Get<Long>("ID", v, "CLightCEDetail::get_ID()"); }
HRESULT CLightCEDetail::get_ChangeEventID(LONG* v) {
  return Get<Long>("ChangeEventID", v, "CLightCEDetail::get_ChangeEventID()");
}
HRESULT CLightCEDetail::get_Sequence(double* v) { return Get<Amount>("Sequence", v, "CLightCEDetail::get_Sequence()"); }

// Type must be the policy's value type. The getter passes a pointer to it, so a wrong pairing such
// as Text with double does not compile. Adjacent string literals are joined, so for UnitCost the
// method name becomes "CLightCEDetail::get_UnitCost()".
#define LIGHT_CED_ACCESSORS(Name, Policy, Type)                                                   \
  HRESULT CLightCEDetail::get_##Name(Type* v) { return Get<Policy>(#Name, v, "CLightCEDetail::get_" #Name "()"); } \
  HRESULT CLightCEDetail::put_##Name(Type v) { return Put<Policy>(#Name, v, "CLightCEDetail::put_" #Name "()"); }
// A new property with a setter needs an entry here, one in the map above, a declaration in both
// headers and a line in the dispatch table.
LIGHT_CED_ACCESSORS(JCJobID, Text, BSTR)
LIGHT_CED_ACCESSORS(Extra, Text, BSTR)
LIGHT_CED_ACCESSORS(CostCode, Text, BSTR)
LIGHT_CED_ACCESSORS(Category, Text, BSTR)
LIGHT_CED_ACCESSORS(Description, Text, BSTR)
LIGHT_CED_ACCESSORS(LaborCategory, Text, BSTR)
LIGHT_CED_ACCESSORS(MaterialCategory, Text, BSTR)
LIGHT_CED_ACCESSORS(EquipmentCategory, Text, BSTR)
LIGHT_CED_ACCESSORS(SubcontractCategory, Text, BSTR)
LIGHT_CED_ACCESSORS(OtherCategory, Text, BSTR)
LIGHT_CED_ACCESSORS(OverheadCategory, Text, BSTR)
LIGHT_CED_ACCESSORS(APVendorID, Text, BSTR)
LIGHT_CED_ACCESSORS(CommittmentNumber, Text, BSTR)
LIGHT_CED_ACCESSORS(UnitCost, Amount, double)
LIGHT_CED_ACCESSORS(UnitPrice, Amount, double)
LIGHT_CED_ACCESSORS(SubcontractUnitCost, Amount, double)
LIGHT_CED_ACCESSORS(MaterialUnitCost, Amount, double)
#undef LIGHT_CED_ACCESSORS

template class CLightObjectBase<CLightChangeEvent, ILightChangeEvent, &CLSID_LightChangeEvent,
                                &CLSID_ChangeEventDataSource>;
// Each instantiation must use the same arguments as the class declaration. The CLSID identifies
// the light class, while the data source is the one that supplies the change order's records.
template class CLightObjectBase<CLightChangeOrder, ILightChangeOrder, &CLSID_LightChangeOrder,
                                &CLSID_ChangeOrderDataSource>;
template class CLightObjectBase<CLightCEDetail, ILightCEDetail, &CLSID_LightCEDetail,
                                &CLSID_ChangeEventDetailDataSource>;
