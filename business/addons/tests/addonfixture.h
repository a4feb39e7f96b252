// The change events' data-folder fixture with add-ons made through its
// factory manager, as the add-on set makes them.
#pragma once

#include "../../changeevents/tests/changeeventfixture.h"
#include "business/addons/IAddon.h"
#include "suite/vyMiddleLayerBusiness.h"

namespace addontest {

using changeeventtest::ErrorText;
using changeeventtest::Text;

class AddonFixture : public changeeventtest::ChangeEventFixture {
 protected:
  // Made by the factory manager and given it; not yet new or loaded.
  CComPtr<IAddon> MakeAddon();
  // Made and New: a numbered percentage line.
  CComPtr<IAddon> NewAddon();
  // Made and loaded by its id.
  CComPtr<IAddon> LoadAddon(long id);

  static bool ReadOnly(IUnknown* addon, const char* name);
  static CComVariant Value(IUnknown* addon, const char* name);
  static double Number(IUnknown* addon, const char* name);
  static QString TextOf(IUnknown* addon, const char* name);
  static long IdOf(IAddon* addon);
};

}  // namespace addontest
