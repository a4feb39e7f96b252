// The module's settings service: the company-wide settings of the module,
// read from the settings header (header 1) of the master file.
#pragma once

#include "com/atlbase.h"
#include "suite/QZSettings.h"
#include "suite/registration.h"
#include "suite/requireconnection.h"

#include <array>
#include <optional>

class CSettings
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CSettings, &QZSettings::CLSID_Settings>,
      public IDispatchImpl<QZSettings::ISettings, &IIDOf<QZSettings::ISettings>, &QZSettings::LIBID_QZSettings>,
      public vysuite::RequireDataConnectionImpl {
 public:
  VY_SUITE_CLASS_REGISTRATION(QZSettings::CLSID_Settings, QZSettings::kSettingsProgId, "QZ Settings")
  VY_COM_INTERFACES(CSettings,
                    VY_COM_ENTRY(QZSettings::ISettings),
                    VY_COM_ENTRY2(IDispatch, QZSettings::ISettings),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection))

  HRESULT LoadValues() override;
  HRESULT get_UsePreferredJob(VARIANT_BOOL* use) override;
  HRESULT GetDefaultCategory(long costTypeIndex, BSTR* category) override;

 private:
  // The job-cost settings' default categories by cost-type index (1 to 6).
  HRESULT LoadDefaultCategories(const QString& folder);

  std::optional<bool> usePreferredJob_;
  std::array<QString, 6> defaultCategories_;
};
