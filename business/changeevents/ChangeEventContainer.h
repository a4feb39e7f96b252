// The saved change events as a set: CChangeEventContainer walks, finds,
// sorts and filters the rows of the change-event data source, and its
// iterator CChangeEventIterator hands out one CChangeEvent per row.  The
// iterator has no class object: only the container makes it.
#pragma once

#include "business/framework/BusinessModule.h"
#include "business/Alterwise_i.h"
#include "business/changeevents/ChangeEvent.h"
#include "business/framework/DataSourceSet.h"

class CChangeEventIterator
    : public CDataSourceIterator<CChangeEventIterator, &CLSID_ChangeEventIterator, CChangeEvent> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.ChangeEventIterator";
  VY_DATA_SOURCE_ITERATOR_INTERFACES(CChangeEventIterator, CLSID_ChangeEventIterator)

  static QString GetRegistryScript();
  static HINSTANCE ResourceInstance() { return BusinessResourceInstance(); }
  [[nodiscard]] HRESULT InterfaceSupportsErrorInfo(REFIID iid) override;
};

class CChangeEventContainer
    : public CDataSourceContainer<CChangeEventContainer, &CLSID_ChangeEventContainer, IChangeEventContainer,
                                  &CLSID_ChangeEventDataSource, CChangeEventIterator> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.ChangeEventContainer";
  VY_DATA_SOURCE_CONTAINER_INTERFACES(CChangeEventContainer, IChangeEventContainer)

  static QString GetRegistryScript();
  static HINSTANCE ResourceInstance() { return BusinessResourceInstance(); }
  [[nodiscard]] HRESULT InterfaceSupportsErrorInfo(REFIID iid) override;
};
