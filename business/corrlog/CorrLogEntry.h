// CCorrLogEntry: one entry of the correspondence log (a letter, e-mail,
// drawing or workbook sent or received on a job), persisted through the
// entry data source.  The framework gives it named, typed properties, loading,
// saving and error reporting; this class gives the property table, the
// accessors of ICorrLogEntry, its rules (the job and the contacts must still
// exist), a new entry's log id, and the edit of a saved entry, during which
// its row is held for it.
#pragma once

#include "business/framework/BusinessModule.h"
#include "CMultiDispatch.h"
#include "business/corrlog/ICorrLogEntry.h"
#include "business/framework/ConcurrencyImpl.h"
#include "business/framework/NamedPropertyImpl.h"
#include "business/framework/ObjectInfoImpl.h"
#include "business/framework/PersistentObjectImpl.h"
#include "business/framework/RowAttachments.h"
#include "business/framework/ServiceImpl.h"
#include "dataaccess/Alterstore_i.h"
#include "dataaccess/framework/ConnectionSupport.h"
#include "dataaccess/framework/PropertyTypeInfoSupport.h"
#include "vyComErrorImpl.h"

class CCorrLogEntry : public CComObjectRootEx<CComSingleThreadModel>,
                      public CComCoClass<CCorrLogEntry, &CLSID_CorrLogEntry>,
                      public ISupportErrorInfo,
                      public CDualInterface<ICorrLogEntry>,
                      public vyLogComErrorImpl<CCorrLogEntry>,
                      public IPersistentObjectImpl<CCorrLogEntry>,
                      public CObjectImpl<CCorrLogEntry, &CLSID_CorrLogEntryDataSource>,
                      public IRequireFactoryManagerImpl<CCorrLogEntry>,
                      public IConnectionEventsImpl<CCorrLogEntry>,
                      public IRequireDataConnectionImpl<CCorrLogEntry>,
                      public INamedPropertyImpl<CCorrLogEntry>,
                      public ISupportPropertyTypeInfoImpl<CCorrLogEntry>,
                      public CObjectSupportPropertyTypeInfoImpl<CCorrLogEntry>,
                      public IConcurrencyImpl<CCorrLogEntry> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.CorrLogEntry";

  VY_COM_INTERFACES(CCorrLogEntry,
                    VY_COM_ENTRY(ICorrLogEntry),
                    VY_COM_ENTRY2(IDispatch, ICorrLogEntry),
                    VY_COM_ENTRY(ISupportErrorInfo),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObject),
                    VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager),
                    VY_COM_ENTRY(vyDataConnection::IConnectionEvents),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection),
                    VY_COM_ENTRY(vyMiddleLayer::ISupportPropertyTypeInfo),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::INamedProperty),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IConcurrency),
                    VY_COM_ENTRY_SELF(CLSID_CorrLogEntry))
  VY_MULTI_DISPATCH_ONLY(CCorrLogEntry, ICorrLogEntry, vyMiddleLayerBusiness::IPersistentObject,
                         vyFactoryManager::IRequireFactoryManager, vyDataConnection::IConnectionEvents,
                         vyDataConnection::IRequireDataConnection, vyMiddleLayer::ISupportPropertyTypeInfo,
                         vyMiddleLayerBusiness::INamedProperty, vyMiddleLayerBusiness::IConcurrency)
  VY_SUPPORTS_ERROR_INFO_FOR(ICorrLogEntry)

  CCorrLogEntry();
  ~CCorrLogEntry() override;

  static QString GetRegistryScript();
  static HINSTANCE ResourceInstance() { return BusinessResourceInstance(); }
  static const CDomainPropertySpecMapInfo& GetDomainPropertySpecMap();
  bool CanChangeDataConnection() const { return true; }

  // The framework's hooks (CorrLogEntryPersistence.cpp, CorrLogEntryValidation.cpp).
  [[nodiscard]] HRESULT DoValidValueForPropertyTest(VARIANT_BOOL* valid, BSTR name, VARIANT value,
                                                    IValidationFailure** failure);
  [[nodiscard]] HRESULT DoObjectIsValidTest(VARIANT_BOOL* valid, IValidationFailure** failure) override;
  [[nodiscard]] HRESULT AfterObjectPopulated() override;
  [[nodiscard]] HRESULT Save() override;
  [[nodiscard]] HRESULT PutPropertiesToDataSource(vyMiddleLayerDataAccess::IDataSource* ds, long pass) override;
  [[nodiscard]] HRESULT AfterSave(bool wasUpdate, vyMiddleLayerDataAccess::IDataSource* ds) override;

  // Whether the master file holds the job (the job rule asks, inside the
  // entry's data connection).
  [[nodiscard]] HRESULT JobExists(long job, bool* exists);

  // ICorrLogEntry
  [[nodiscard]] HRESULT get_ID(LONG* id) override;
  [[nodiscard]] HRESULT get_JobID(LONG* job) override;
  [[nodiscard]] HRESULT put_JobID(LONG job) override;
  [[nodiscard]] HRESULT get_Date(DATE* date) override;
  [[nodiscard]] HRESULT put_Date(DATE date) override;
  [[nodiscard]] HRESULT get_Time(DATE* time) override;
  [[nodiscard]] HRESULT put_Time(DATE time) override;
  [[nodiscard]] HRESULT get_FileName(BSTR* name) override;
  [[nodiscard]] HRESULT put_FileName(BSTR name) override;
  [[nodiscard]] HRESULT get_From(BSTR* contactsXml) override;
  [[nodiscard]] HRESULT put_From(BSTR contactsXml) override;
  [[nodiscard]] HRESULT get_To(BSTR* contactsXml) override;
  [[nodiscard]] HRESULT put_To(BSTR contactsXml) override;
  [[nodiscard]] HRESULT get_Cc(BSTR* contactsXml) override;
  [[nodiscard]] HRESULT put_Cc(BSTR contactsXml) override;
  [[nodiscard]] HRESULT get_Subject(BSTR* subject) override;
  [[nodiscard]] HRESULT put_Subject(BSTR subject) override;
  [[nodiscard]] HRESULT get_Status(BSTR* status) override;
  [[nodiscard]] HRESULT put_Status(BSTR status) override;
  [[nodiscard]] HRESULT get_DueBy(DATE* date) override;
  [[nodiscard]] HRESULT put_DueBy(DATE date) override;
  [[nodiscard]] HRESULT get_Urgency(BSTR* urgency) override;
  [[nodiscard]] HRESULT put_Urgency(BSTR urgency) override;
  [[nodiscard]] HRESULT get_CompletedOn(DATE* date) override;
  [[nodiscard]] HRESULT put_CompletedOn(DATE date) override;
  [[nodiscard]] HRESULT get_Resolution(BSTR* resolution) override;
  [[nodiscard]] HRESULT put_Resolution(BSTR resolution) override;
  [[nodiscard]] HRESULT get_Type(BSTR* type) override;
  [[nodiscard]] HRESULT put_Type(BSTR type) override;
  [[nodiscard]] HRESULT get_SentVia(BSTR* via) override;
  [[nodiscard]] HRESULT put_SentVia(BSTR via) override;
  [[nodiscard]] HRESULT get_Comments(BSTR* comments) override;
  [[nodiscard]] HRESULT put_Comments(BSTR comments) override;
  [[nodiscard]] HRESULT get_SpecSection(BSTR* section) override;
  [[nodiscard]] HRESULT put_SpecSection(BSTR section) override;
  [[nodiscard]] HRESULT get_EntryType(LONG* type) override;
  [[nodiscard]] HRESULT put_EntryType(LONG type) override;
  [[nodiscard]] HRESULT get_Notes(BSTR* notes) override;
  [[nodiscard]] HRESULT put_Notes(BSTR notes) override;
  [[nodiscard]] HRESULT get_FileLinks(vyComUtils::IStringCollection** links) override;
  [[nodiscard]] HRESULT put_FileLinks(vyComUtils::IStringCollection* links) override;
  [[nodiscard]] HRESULT get_DocumentPath(BSTR* path) override;
  [[nodiscard]] HRESULT put_DocumentPath(BSTR path) override;
  [[nodiscard]] HRESULT BeginEdit() override;
  [[nodiscard]] HRESULT CancelEdit() override;

  // The flags read by name only: whether the entry has notes, file links.
  [[nodiscard]] HRESULT get_AttachmentsExist(VARIANT_BOOL* exist);
  [[nodiscard]] HRESULT get_FileLinksExist(VARIANT_BOOL* exist);
  // The stored property each flag is read from.
  static QStringList DerivedFrom(QStringView name);

 private:
  // The next document id into "ID", marked changed.
  [[nodiscard]] HRESULT SetNextID();
  // The date, time and user of this write into the row's stamps.
  [[nodiscard]] HRESULT StampRow(vyMiddleLayerDataAccess::IDataSource* ds);
  // Closes the data source that holds the entry's row, letting the row go.
  void ReleaseRow();

  // The data source whose row BeginEdit locked; it holds the lock until it
  // is closed.
  CComPtr<vyMiddleLayerDataAccess::IDataSource> lockingDataSource_;
  // Notes and file links of a new row, written once the row exists.
  CRowAttachments rowAttachments_;
};
