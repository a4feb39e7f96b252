// The correspondence-log entries as a set: CCorrLogEntryContainer walks,
// finds, sorts and filters the entries of the entry data source (a job's
// entries in the log window's order), and its iterator hands out one
// CCorrLogEntry per row.
#pragma once

#include "business/corrlog/CorrLogEntry.h"
#include "business/framework/BusinessModule.h"
#include "business/framework/DataSourceSet.h"
#include "business/framework/RowReaderImpl.h"

// The log window's grid reads its pages through the iterator's row reader.
class CCorrLogEntryIterator
    : public CDataSourceIterator<CCorrLogEntryIterator, &CLSID_CorrLogEntryIterator, CCorrLogEntry>,
      public IPersistentObjectRowReaderImpl<CCorrLogEntryIterator, CCorrLogEntry> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.CorrLogEntryIterator";
  VY_COM_INTERFACES(CCorrLogEntryIterator, VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObjectIterator),
                    VY_COM_ENTRY2(IDispatch, vyMiddleLayerBusiness::IPersistentObjectIterator),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObjectRowReader),
                    VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager), VY_COM_ENTRY(ISupportErrorInfo),
                    VY_COM_ENTRY_SELF(CLSID_CorrLogEntryIterator))
  VY_MULTI_DISPATCH_ONLY(CCorrLogEntryIterator, vyMiddleLayerBusiness::IPersistentObjectIterator,
                         vyMiddleLayerBusiness::IPersistentObjectRowReader, vyFactoryManager::IRequireFactoryManager)
  VY_SUPPORTS_ERROR_INFO_FOR(vyMiddleLayerBusiness::IPersistentObjectIterator)

  static QString GetRegistryScript();
  static HINSTANCE ResourceInstance() { return BusinessResourceInstance(); }
};

class CCorrLogEntryContainer
    : public CDataSourceContainer<CCorrLogEntryContainer, &CLSID_CorrLogEntryContainer, ICorrLogEntryContainer,
                                  &CLSID_CorrLogEntryDataSource, CCorrLogEntryIterator> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.CorrLogEntryContainer";
  VY_DATA_SOURCE_CONTAINER_INTERFACES(CCorrLogEntryContainer, ICorrLogEntryContainer)
  VY_SUPPORTS_ERROR_INFO_FOR(ICorrLogEntryContainer)

  static QString GetRegistryScript();
  static HINSTANCE ResourceInstance() { return BusinessResourceInstance(); }
};
