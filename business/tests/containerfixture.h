// The business objects over the add-on data source as the suite makes them:
// the add-on fixture's data folder and servers, Alterwise and Phrasebank for
// the framework's messages, and the suite manager's factory manager, whose
// initializers give every new object the data connection and the factory
// manager itself.
#pragma once

#include "addoncontainer.h"
#include "addonfixture.h"

namespace containertest {

class ContainerTest : public addontest::AddonTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  IFactoryManager* FactoryManager() const { return factoryManager_; }
  // A new container with the fixture's factory manager.
  CComPtr<TestAddonContainer> NewContainer();
  // An object id of the test add-on class: a pair collection ("ID", id).
  static CComVariant ObjectId(long id);

 private:
  HMODULE alterwise_ = nullptr;
  CComPtr<IUnknown> suiteManager_;
  CComPtr<IFactoryManager> factoryManager_;
};

// The id of the object an iterator stands on; -1 when it cannot be made.
long IdOf(vyMiddleLayerBusiness::IPersistentObjectIterator* iterator);

}  // namespace containertest
