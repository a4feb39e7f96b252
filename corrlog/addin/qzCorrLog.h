// qzCorrLog: the add-ins' one door to the correspondence log.  It logs in to
// the suite (sharing the login with other Office programs through the login
// holder), lists jobs, and keeps the log entries the add-ins have open.
#pragma once

#include "IqzCorrLog.h"
#include "Letterhook_i.h"
#include "corrlog/server/Letterkeep_i.h"

#include "com/atlbase.h"
#include "com/ptr.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "suite/vyObjectFactory.h"
#include "suite/vyOrmoSuiteManager.h"

#include <map>
#include <mutex>



class EntryDetailsHost;

class CqzCorrLog : public CComObjectRootEx<CComMultiThreadModel>,
                   public CComCoClass<CqzCorrLog, &CLSID_qzCorrLog>,
                   public IDispatchImpl<IqzCorrLog> {
 public:
  static QString GetRegistryScript();
  VY_COM_INTERFACES(CqzCorrLog, VY_COM_ENTRY(IqzCorrLog), VY_COM_ENTRY2(IDispatch, IqzCorrLog))

  HRESULT FinalConstruct();
  void FinalRelease();

  // Login and jobs.
  HRESULT Login(BSTR suggestedDataFolder, long* pError) override;
  HRESULT Logout() override;
  HRESULT GetJobs(vyComUtils::IPairCollection** ppJobs) override;
  HRESULT get_LoginCount(long* count) override;
  HRESULT GetCorrLogUtils(vyCorrLog::ICorrLogUtils** ppUtils) override;
  HRESULT GetProcessID(ULONG* processId) override;
  HRESULT GetDataFolder(BSTR* dataFolder) override;
  HRESULT GetJobName(long jobID, BSTR* pJobName) override;
  HRESULT GetEmailFolder(BSTR jobName, BSTR* pEmailFolder) override;

  // Entries.
  HRESULT NewLogEntry(long entryType, long* pid) override;
  HRESULT OpenLogEntry(long logID) override;
  HRESULT GetLogEntry(long logID, ICorrLogEntry** pip) override;
  HRESULT CloseLogEntry(long logID) override;
  HRESULT SaveLogEntry(long logID, long* pError, BSTR* pValidationError) override;
  HRESULT DisplayLogEntryDialog(long* pid, VARIANT_BOOL* pbOk, long* pUseError) override;
  HRESULT CloneLogEntry(long logID, long* pid) override;
  HRESULT DeleteLogEntry(long logID) override;

  // Recipients and the packed log string.
  HRESULT PutEntryRecipients(long logID, vyComUtils::IPair* ipFromIn, vyComUtils::IPairCollection* ipToIn,
                             vyComUtils::IPairCollection* ipCcIn) override;
  HRESULT GetCorrLogMessageProperty(BSTR propString, BSTR name, long* pVal) override;
  HRESULT PutCorrLogMessageProperty(BSTR propString, BSTR name, long val) override;

  // The windows and factory that DisplayLogEntryDialog shows entries with
  // (not owned); null: the add-ins' own.
  void UseEntryDetailsHost(EntryDetailsHost* host);

 private:
  using EntryMap = std::multimap<long, CComPtr<vyMiddleLayerBusiness::IPersistentObject>>;

  HRESULT _Login(bool useSecurity, const QString& userName, const QString& password, const QString& dataFolder,
                 long* pError);
  void _Logout();
  HRESULT _GetJobList(vyComUtils::IPairCollection** ppJobs);

  // Login steps; each throws a LoginFailure.
  void EnsureSuiteManager();
  bool SecurityOn(CComPtr<ISecurity>& security);
  void ConnectDataFolder(const QString& dataFolder);
  void AddAddressBookInitializer();
  long RunLoginChecks();
  long CheckPermission();
  long CheckRequiredFiles();
  void AskCredentials(ISecurity* security, bool* useSecurity, QString* userName, QString* password);
  void AskDataFolder();
  bool TakeHolderLogin(bool* useSecurity, QString* userName, QString* password);

  // The entry map, each under the lock; lookups find the first element.
  CComPtr<vyMiddleLayerBusiness::IPersistentObject> FindEntry(long logID);
  void StoreEntry(long logID, vyMiddleLayerBusiness::IPersistentObject* entry);
  void RemoveEntry(long logID);
  HRESULT CreateEntry(CComPtr<ICorrLogEntry>& entry);
  HRESULT _LoadLogEntry(long logID, CComPtr<vyMiddleLayerBusiness::IPersistentObject>& object);

  CComPtr<vyOrmoSuiteManager::ISuiteManager> suiteManager_;
  CComPtr<IObjectFactory> objectFactory_;
  CComPtr<vyCorrLog::ICorrLogUtils> utilities_;
  long loginCount_ = 0;
  std::recursive_mutex lock_;
  EntryMap entries_;
  bool loggedIn_ = false;
  QString dataFolder_;
  bool hasDataFolder_ = false;
  CComPtr<IqzCorrLogPassport> passport_;
  bool usePassport_ = false;
  EntryDetailsHost* entryDetailsHost_ = nullptr;
};
