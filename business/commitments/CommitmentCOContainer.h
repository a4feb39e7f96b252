// The container of commitment change orders over their data source and its
// iterator: the framework's sets, with nothing of their own.
#pragma once

#include "business/framework/BusinessModule.h"
#include "business/commitments/CommitmentCO.h"
#include "business/framework/DataSourceSet.h"

// Walking the set comes from the base template, which is told to hand out CCommitmentCO objects;
// the container below names this class as its iterator.
class CCommitmentCOIterator
    : public CDataSourceIterator<CCommitmentCOIterator, &CLSID_CommitmentCOIterator, CCommitmentCO> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.CommitmentCOIterator";
  VY_DATA_SOURCE_ITERATOR_INTERFACES(CCommitmentCOIterator, CLSID_CommitmentCOIterator)
  VY_SUPPORTS_ERROR_INFO_FOR(vyMiddleLayerBusiness::IPersistentObjectIterator)

  static QString GetRegistryScript();
  static HINSTANCE ResourceInstance() { return BusinessResourceInstance(); }
};

// The data source CLSID given here is the same one CCommitmentCO passes to CObjectImpl, so a set
// of orders and a single order work on one kind of data source. Change both together, or the
// objects of the set would no longer match its rows.
class CCommitmentCOContainer
    : public CDataSourceContainer<CCommitmentCOContainer, &CLSID_CommitmentCOContainer, ICommitmentCOContainer,
                                  &CLSID_CommitmentCODataSource, CCommitmentCOIterator> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.CommitmentCOContainer";
  VY_DATA_SOURCE_CONTAINER_INTERFACES(CCommitmentCOContainer, ICommitmentCOContainer)
  VY_SUPPORTS_ERROR_INFO_FOR(ICommitmentCOContainer)

  static QString GetRegistryScript();
  static HINSTANCE ResourceInstance() { return BusinessResourceInstance(); }
};
