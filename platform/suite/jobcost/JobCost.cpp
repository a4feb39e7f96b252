/*
 * Backs three job-cost COM objects: a check that the data file exists, a set of settings and a
 * single commitment. The settings must be read by Setup before the getters answer, and the getters
 * share one template for their checks and conversion. The commitment is found by an id taken from
 * a pair collection and loaded through its row binding.
 */
#include "suite/jobcost/JobCost.h"

#include "com/bstr.h"
#include "com/ptr.h"
#include "com/variant.h"
#include "suite/comerror.h"
#include "suite/vyComUtils.h"

#include <QFileInfo>

namespace {

constexpr HRESULT kJobCostFileMissing = static_cast<HRESULT>(0x80440332u);

VARIANT_BOOL toVariantBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }
// The overloads choose the conversion by the setting's type: a long passes unchanged, a bool
// becomes VARIANT_TRUE or VARIANT_FALSE.
long toAnswer(long value) { return value; }
VARIANT_BOOL toAnswer(bool value) { return toVariantBool(value); }

// The text of key `key` in a pair collection passed as a VARIANT.
std::optional<QString> keyFromPairs(const VARIANT& pairs, const QString& key) {
  // Both object types can be read through punkVal, because IDispatch derives from IUnknown and the
  // pointers share the VARIANT's union.
  if ((pairs.vt != VT_DISPATCH && pairs.vt != VT_UNKNOWN) || !pairs.punkVal) return std::nullopt;
  CComQIPtr<vyComUtils::IPairCollection> collection(pairs.punkVal);
  if (!collection) return std::nullopt;
  CComPtr<vyComUtils::IPair> pair;
  if (FAILED(collection->Item(CComVariant(key), &pair)) || !pair) return std::nullopt;
  CComVariant value;
  // Converts in place, so an id held as the number 42 comes back as the text "42".
  if (FAILED(pair->get_Value(&value)) || FAILED(value.ChangeType(VT_BSTR))) return std::nullopt;
  return QStringFromBSTR(value.bstrVal);
}

}  // namespace

// ---- global initializer

HRESULT CJCGlobalInitializer::Initialize() {
  // Once the file has been found, later calls do not look again. A failed call leaves the flag
  // unset, so it can be repeated when the file is there.
  if (initialized_) return S_OK;
  const QString path = vysuite::JobCostFilePath(DataFolder());
  if (!QFileInfo(path).isFile())
    return vysuite::ReportError(kJobCostFileMissing, QString::fromLatin1(Costrail::kJCGlobalInitializerProgId),
                                QStringLiteral("The job-cost data file \"%1\" is missing.").arg(path));
  initialized_ = true;
  return S_OK;
}

HRESULT CJCGlobalInitializer::get_IsInitialized(VARIANT_BOOL* initialized) {
  if (!initialized) return E_POINTER;
  *initialized = toVariantBool(initialized_);
  return S_OK;
}

// ---- controls

HRESULT CJCControls::Setup(VARIANT mode) {
  CComVariant number;
  // Accepts what converts to the integer 0: the number 0 and the text "0" pass, 1 gives
  // E_INVALIDARG. A refused call keeps the settings read before.
  if (FAILED(VariantChangeType(&number, &mode, 0, VT_I4)) || number.lVal != 0) return E_INVALIDARG;
  settings_ = vysuite::JobCostSettings::Read(DataFolder());
  return S_OK;
}

// The member pointer chooses the setting, so the getters differ only in the field they name. The
// caller's variable is written last, after both checks have passed.
template <class Out, class Value>
HRESULT CJCControls::Answer(Out* out, Value vysuite::JobCostSettings::*setting) const {
  if (!out) return E_POINTER;
  if (!settings_)
    return vysuite::ReportError(E_UNEXPECTED, QString::fromLatin1(Costrail::kJCControlsProgId),
                                QStringLiteral("The job-cost controls are not set up."));
  *out = static_cast<Out>(toAnswer((*settings_).*setting));
  return S_OK;
}

HRESULT CJCControls::get_CategoryUsage(Costrail::CategoryUsage* usage) {
  return Answer(usage, &vysuite::JobCostSettings::categoryUsage);
}
HRESULT CJCControls::get_ExtrasTracking(long* tracking) {
  return Answer(tracking, &vysuite::JobCostSettings::extrasTracking);
}
HRESULT CJCControls::get_TrackLaborUnits(VARIANT_BOOL* tracked) {
  return Answer(tracked, &vysuite::JobCostSettings::trackLaborUnits);
}
HRESULT CJCControls::get_TrackMaterialUnits(VARIANT_BOOL* tracked) {
  return Answer(tracked, &vysuite::JobCostSettings::trackMaterialUnits);
}
HRESULT CJCControls::get_TrackSubcontractUnits(VARIANT_BOOL* tracked) {
  return Answer(tracked, &vysuite::JobCostSettings::trackSubcontractUnits);
}
HRESULT CJCControls::get_TrackEquipmentUnits(VARIANT_BOOL* tracked) {
  return Answer(tracked, &vysuite::JobCostSettings::trackEquipmentUnits);
}
HRESULT CJCControls::get_TrackOverheadUnits(VARIANT_BOOL* tracked) {
  return Answer(tracked, &vysuite::JobCostSettings::trackOverheadUnits);
}
HRESULT CJCControls::get_TrackOtherUnits(VARIANT_BOOL* tracked) {
  return Answer(tracked, &vysuite::JobCostSettings::trackOtherUnits);
}
HRESULT CJCControls::get_ProhibitClosedJobs(VARIANT_BOOL* prohibited) {
  return Answer(prohibited, &vysuite::JobCostSettings::prohibitClosedJobs);
}

// ---- commitment

const vysuite::lookup::RowClass& CJCCommitment::Rows() {
  // Built on the first call; the one instance then serves all commitment objects.
  static const vysuite::lookup::RowClass rows{vysuite::jc::kCommitments, Costrail::kJCCommitmentProgId,
                                              VYIO_E_NO_SUCH_ROW};
  return rows;
}

HRESULT CJCCommitment::LoadFromPairs(VARIANT pairs) {
  const auto id = keyFromPairs(pairs, QStringLiteral("CommitmentID"));
  // Covers a VARIANT without a pair collection, a missing pair and a value that does not convert
  // to text.
  if (!id) return binding_.Report(E_INVALIDARG, QStringLiteral("No \"CommitmentID\" was given."));
  return binding_.LoadWhere(DataFolder(), {{QStringLiteral("CommitmentID"), vyioValue::FromText(*id)}});
}
