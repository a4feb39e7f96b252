// What the tests of a module component share: COM started, the component
// loaded by its name, and the checks that every such component passes
// (its AppID registration, its version entry, its unload test).
#pragma once

#include "com/types.h"
#include "win/windef.h"

#include <gtest/gtest.h>

#include <QString>

namespace vytest {

class ComponentTest : public ::testing::Test {
 protected:
  explicit ComponentTest(const char* name) : name_(name) {}
  void SetUp() override;
  void TearDown() override;

  HMODULE Library() const { return library_; }
  QString LibraryPath() const;

  // Registration writes the AppID named after the component and
  // "<component>.DLL" naming it; unregistration takes both away.
  void ExpectAppIdRegistration(const GUID& appId) const;
  // x_dll_version fills the product name and the short file version.
  void ExpectVersionEntry(const char* product, const char* version) const;
  // With nothing alive the library may unload, and it serves no class it
  // does not know.
  void ExpectUnloadableAndNoUnknownClass() const;

 private:
  QString name_;
  HMODULE library_ = nullptr;
};

}  // namespace vytest
