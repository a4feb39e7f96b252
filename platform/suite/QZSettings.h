// The module's settings service: the company-wide settings of the module (the
// settings header of the master file) for components that do not read the
// master file themselves.
#pragma once

#include "com/dispatch.h"

namespace QZSettings {

struct ISettings : IDispatch {
  // Reads the settings from the master file of the object's data connection
  // (the process's data folder without one); the data-file status of a
  // failed read comes back as an HRESULT with error info.
  virtual HRESULT LoadValues() = 0;
  // Whether job fields prefill with the last job used; E_UNEXPECTED before
  // LoadValues.
  virtual HRESULT get_UsePreferredJob(VARIANT_BOOL* use) = 0;
  // The job-cost default category of a cost-type index (1 labor, 2 material,
  // 3 subcontract, 4 equipment, 5 overhead, 6 other; "DefaultCategory<n>" of
  // the job-cost settings): empty when none is set.  E_INVALIDARG outside
  // 1 to 6; E_UNEXPECTED before LoadValues.
  virtual HRESULT GetDefaultCategory(long costTypeIndex, BSTR* category) = 0;
};

}  // namespace QZSettings

template <> inline constexpr IID IIDOf<QZSettings::ISettings> = MakeGuid("55B4A518-4805-49B8-BC4A-23696AD53500");

namespace QZSettings {
inline constexpr GUID LIBID_QZSettings = MakeGuid("FF0CF393-068E-4635-A290-BB613153F6E5");
inline constexpr CLSID CLSID_Settings = MakeGuid("473AD71C-4647-41D5-8C2A-2A447BE64350");
inline constexpr char kSettingsProgId[] = "QZSettings.Settings";
}  // namespace QZSettings

VY_DISPATCH_TABLE(QZSettings::ISettings,
                  DispMethod<&QZSettings::ISettings::LoadValues>("LoadValues", 1),
                  DispGet<&QZSettings::ISettings::get_UsePreferredJob>("UsePreferredJob", 2).ResultAs(VT_BOOL),
                  DispMethod<&QZSettings::ISettings::GetDefaultCategory>("GetDefaultCategory", 3))
