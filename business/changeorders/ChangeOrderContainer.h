// The container of change orders over their data source and its
// iterator: the framework's sets, with nothing of their own.
#pragma once

#include "business/framework/BusinessModule.h"
#include "business/changeorders/ChangeOrder.h"
#include "business/framework/DataSourceSet.h"

class CChangeOrderIterator
    : public CDataSourceIterator<CChangeOrderIterator, &CLSID_ChangeOrderIterator, CChangeOrder> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.ChangeOrderIterator";
  VY_DATA_SOURCE_ITERATOR_INTERFACES(CChangeOrderIterator, CLSID_ChangeOrderIterator)
  VY_SUPPORTS_ERROR_INFO_FOR(vyMiddleLayerBusiness::IPersistentObjectIterator)

  // Registered by the module as a class that is not created on its own.
  static HINSTANCE ResourceInstance() { return BusinessResourceInstance(); }
};

class CChangeOrderContainer
    : public CDataSourceContainer<CChangeOrderContainer, &CLSID_ChangeOrderContainer, IChangeOrderContainer,
                                  &CLSID_ChangeOrderDataSource, CChangeOrderIterator> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.ChangeOrderContainer";
  VY_DATA_SOURCE_CONTAINER_INTERFACES(CChangeOrderContainer, IChangeOrderContainer)
  VY_SUPPORTS_ERROR_INFO_FOR(IChangeOrderContainer)

  static QString GetRegistryScript();
  static HINSTANCE ResourceInstance() { return BusinessResourceInstance(); }
};
