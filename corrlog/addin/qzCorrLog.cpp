// qzCorrLog's construction, login and logout, and its job and folder queries.
#include "qzCorrLog.h"

#include "AddinSettings.h"
#include "ReportEventLog.h"

#include "com/bstr.h"
#include "com/runtime.h"
#include "com/safearray.h"
#include "com/variant.h"
#include "corrlog/server/Letterkeep_i.h"
#include "suite/QzJobServer.h"
#include "suite/vyAuthUI.h"
#include "suite/vyDataFolderUI.h"
#include "win/registry.h"

#include <QCoreApplication>

namespace {

constexpr char kSuiteManagerProgId[] = "vyOrmoSuiteManager.SuiteManager";
// Login adds the initializer under this name and _Logout removes it by the same name, so both have
// to use this constant.
constexpr char kAddressBookInitializer[] = "Brackwater.AddressBook.ABInitializer";
constexpr char kAddinClientId[] = "{F3953B40-A682-2800-BE9E-77A260D0A800}";
constexpr char kUsePassportValue[] = "UsePassport";
constexpr char kUseLastFolderValue[] = "Use Last Folder";
// Counted in characters. A text of 32 or more is treated like a missing value, and the user is
// asked for the folder.
constexpr int kUseLastFolderMaxLength = 31;
// GetJobName passes this result on without an event log entry.
constexpr HRESULT kJobNotFound = static_cast<HRESULT>(0x8044033C);

// A login step that failed: the code it reports and the failing HRESULT.
struct LoginFailure {
  // `code` ends up in the caller's *pError and `hr` becomes the method's return value, so both
  // have to be filled when a step throws.
  long code;
  HRESULT hr;
};

// Throwing lets the login steps run in a straight line; Login and _Login catch the failure and
// turn it into an error code. Success codes other than S_OK pass.
void Require(HRESULT hr, long code = qzError_COM_ERROR) {
  if (FAILED(hr)) throw LoginFailure{code, hr};
}

// Also fails a call that reports success but yields no object; E_FAIL stands in because `hr` holds
// no failure then. `object` is a reference so that it is tested after the call in the first
// argument has filled it; a copy could be taken while it is still null.
template <class I>
void RequireObject(HRESULT hr, const CComPtr<I>& object) {
  Require(hr);
  if (!object) throw LoginFailure{qzError_COM_ERROR, E_FAIL};
}

// "UsePassport" of the open toolbar key; 0 when missing or not a number.
DWORD ReadUsePassport(HKEY key) {
  DWORD type = 0;
  DWORD number = 0;
  QString text;
  if (RegQueryValueEx(key, kUsePassportValue, &type, &text, &number) != ERROR_SUCCESS || type != REG_DWORD) return 0;
  return number;
}

// `context` decides whether the object may live in this process or must come from a server outside
// it. When the ProgID is unknown, `*object` is left as it was.
HRESULT CreateByProgId(const char* progId, DWORD context, REFIID iid, void** object) {
  CLSID clsid{};
  const HRESULT hr = CLSIDFromProgID(QString::fromLatin1(progId), &clsid);
  if (FAILED(hr)) return hr;
  return CoCreateInstance(clsid, nullptr, context, iid, object);
}

// Whether "Use Last Folder" asks to reuse the last data folder.
bool ReuseLastFolder() {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, QString::fromLatin1(kSuiteGeneralKey), &key) != ERROR_SUCCESS) return false;
  DWORD type = 0;
  DWORD number = 0;
  QString text;
  const bool read = RegQueryValueEx(key, kUseLastFolderValue, &type, &text, &number) == ERROR_SUCCESS &&
                    type == REG_SZ && text.size() <= kUseLastFolderMaxLength;
  RegCloseKey(key);
  // "NO" in upper or lower case asks for the folder, and so does a missing value; "YES", or even
  // an empty text, reuses the last one.
  return read && text.compare(QLatin1String("NO"), Qt::CaseInsensitive) != 0;
}

void WipeText(QString& text) {
  // The characters are overwritten while the length is still known; clear() alone would just let
  // go of the buffer with the text in it.
  text.fill(QChar(0));
  text.clear();
}

}  // namespace

// Returns S_OK on each path, because a failure here would make COM creation of the whole object
// fail. What could not be set up is tried again, or done without, at login.
HRESULT CqzCorrLog::FinalConstruct() {
  loggedIn_ = false;
  try {
    HKEY key = nullptr;
    const QString toolbarKey = QString::fromLatin1(kToolbarSettingsKey);
    DWORD usePassport = 0;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, toolbarKey, &key) == ERROR_SUCCESS) {
      usePassport = ReadUsePassport(key);
      RegCloseKey(key);
      key = nullptr;
    }
    // With the value at 0 or missing, the suite manager is created now; otherwise it waits for
    // EnsureSuiteManager. A failure to create it is not reported here, since Login tries again
    // when either pointer is null.
    if (usePassport == 0 &&
        SUCCEEDED(CreateByProgId(kSuiteManagerProgId, CLSCTX_ALL, IIDOf<vyOrmoSuiteManager::ISuiteManager>,
                                 reinterpret_cast<void**>(&suiteManager_)))) {
      if (FAILED(suiteManager_.QueryInterface(&objectFactory_))) {
        ReportEventLog(QStringLiteral("Exception in qzCorrLog::FinalConstruct"));
        return S_OK;
      }
    }
    if (RegCreateKeyEx(HKEY_CURRENT_USER, toolbarKey, &key) == ERROR_SUCCESS) {
      DWORD type = 0;
      DWORD number = 0;
      QString text;
      // A missing value is read differently here than above. On a first run the local
      // `usePassport` is 0, so the suite manager is created, but then 1 is stored and usePassport_
      // becomes true. On the next run the stored 1 skips the early creation.
      if (RegQueryValueEx(key, kUsePassportValue, &type, &text, &number) != ERROR_SUCCESS || type != REG_DWORD) {
        number = 1;
        RegSetValueEx(key, kUsePassportValue, number);
      }
      usePassport_ = number > 0;
      RegCloseKey(key);
    }
    if (!usePassport_) return S_OK;
    // The holder is requested from a server outside this process, so calls to its interface are
    // marshalled; the proxy is registered before that interface is asked for.
    RegisterPassportProxy();
    const HRESULT hr = CreateByProgId(kPassportProgId, CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER,
                                      IIDOf<IqzCorrLogPassport>, reinterpret_cast<void**>(&passport_));
    if (FAILED(hr) || !passport_) {
      ReportEventLog(QStringLiteral("qzCorrLog::FinalConstruct failed to create passport object."));
      passport_.Release();
      // Without a holder, Login falls back to the credential and folder dialogs.
      usePassport_ = false;
      return S_OK;
    }
    bool useSecurity = false;
    QString userName;
    QString password;
    // When the holder has a login, this object logs in without dialogs and loginCount_ becomes 1.
    // A later Login by the host then just counts to 2. If _Login fails, the count stays 0 and the
    // host's Login goes through all the steps.
    if (TakeHolderLogin(&useSecurity, &userName, &password)) {
      long error = qzError_SUCCESS;
      _Login(useSecurity, userName, password, dataFolder_, &error);
    }
    WipeText(password);
  } catch (...) {
    ReportEventLog(QStringLiteral("Exception in qzCorrLog::FinalConstruct"));
  }
  return S_OK;
}

void CqzCorrLog::FinalRelease() {
  try {
    // Matches the login made in FinalConstruct: with that one and one from the host the count is
    // 2, the host's Logout brings it to 1, and this call to 0, which releases the suite objects.
    Logout();
    passport_.Release();
  } catch (...) {
    ReportEventLog(QStringLiteral("An unknown exception occured."));
  }
}

// The login the holder keeps, when it keeps one; the data folder goes
// straight into the member.
bool CqzCorrLog::TakeHolderLogin(bool* useSecurity, QString* userName, QString* password) {
  VARIANT_BOOL loggedIn = VARIANT_FALSE;
  if (!passport_ || FAILED(passport_->get_LoggedIn(&loggedIn)) || loggedIn != VARIANT_TRUE) return false;
  // Cleared before the holder is asked, so a failing GetLoginInfo leaves no folder from an earlier
  // login. The output arguments are written on success alone.
  dataFolder_.clear();
  hasDataFolder_ = false;
  VARIANT_BOOL security = VARIANT_FALSE;
  CComBSTR user;
  CComBSTR secret;
  CComBSTR folder;
  if (FAILED(passport_->GetLoginInfo(&security, &user, &secret, &folder))) return false;
  *useSecurity = security == VARIANT_TRUE;
  *userName = QStringFromBSTR(user);
  *password = QStringFromBSTR(secret);
  dataFolder_ = QStringFromBSTR(folder);
  // Keeps a null folder apart from an empty one; GetDataFolder and the hand-over to the holder in
  // Login pass the difference on.
  hasDataFolder_ = folder.m_str != nullptr;
  // The BSTR is a second copy of the password, so it is overwritten before its destructor frees
  // it.
  if (secret.m_str) std::fill(secret.m_str, secret.m_str + SysStringLen(secret.m_str), OLECHAR(0));
  return true;
}

HRESULT CqzCorrLog::Login(BSTR /*suggestedDataFolder*/, long* pError) {
  if (!pError) return E_POINTER;
  // Held until the method returns, also while dialogs are open, so a login or logout from another
  // thread waits for the outcome.
  std::lock_guard guard(lock_);
  // Logins are counted: the first does the work, and later ones raise the count and succeed at
  // once. Each needs its own Logout.
  if (loginCount_ > 0) {
    ++loginCount_;
    *pError = qzError_SUCCESS;
    return S_OK;
  }
  // Becomes true once _Login has written *pError, so that the last catch does not replace that
  // code with the general one.
  bool codeSet = false;
  QString password;
  try {
    if (!objectFactory_ || !suiteManager_) EnsureSuiteManager();
    bool useSecurity = false;
    QString userName;
    // The holder supplies the data folder along with the credentials, so a login taken from it
    // skips both dialogs.
    if (!(usePassport_ && TakeHolderLogin(&useSecurity, &userName, &password))) {
      CComPtr<ISecurity> security;
      if (SecurityOn(security)) {
        // A cancel is an ordinary answer and returns from here without an event log entry; other
        // failures are rethrown to the outer handler, which logs them.
        try {
          AskCredentials(security, &useSecurity, &userName, &password);
        } catch (const LoginFailure& failure) {
          if (failure.code != qzError_CANCEL) throw;
          *pError = qzError_CANCEL;
          return failure.hr;
        }
      }
      try {
        AskDataFolder();
      } catch (const LoginFailure& failure) {
        WipeText(password);
        if (failure.code != qzError_CANCEL) throw;
        *pError = qzError_CANCEL;
        return failure.hr;
      }
    }
    const HRESULT hr = _Login(useSecurity, userName, password, dataFolder_, pError);
    codeSet = true;
    // Hands the accepted login to the holder, which is where TakeHolderLogin gets its data. The
    // result is not looked at: the login of this object stands even if the holder does not take
    // it.
    if (*pError == qzError_SUCCESS && usePassport_ && passport_) {
      CComBSTR folder(dataFolder_);
      // CComBSTR would turn a missing folder into an empty string; Empty() makes it null again.
      if (!hasDataFolder_) folder.Empty();
      passport_->Login(useSecurity ? VARIANT_TRUE : VARIANT_FALSE, CComBSTR(userName), CComBSTR(password), folder);
    }
    WipeText(password);
    return hr;
  } catch (const LoginFailure& failure) {
    WipeText(password);
    ReportEventLog(QStringLiteral("Exception in qzCorrLog::Login"));
    *pError = failure.code;
    return failure.hr;
  } catch (...) {
    WipeText(password);
    ReportEventLog(QStringLiteral("Exception in qzCorrLog::Login"));
    // A failure that no step turned into a code still says the login failed.
    if (!codeSet) *pError = qzError_COM_ERROR;
    return E_FAIL;
  }
}

void CqzCorrLog::EnsureSuiteManager() {
  // The two belong together, the factory being queried from the manager, so both are replaced even
  // if just one is missing. They are released first because the creation calls write straight into
  // the pointers.
  objectFactory_.Release();
  suiteManager_.Release();
  RequireObject(CreateByProgId(kSuiteManagerProgId, CLSCTX_ALL, IIDOf<vyOrmoSuiteManager::ISuiteManager>,
                               reinterpret_cast<void**>(&suiteManager_)),
                suiteManager_);
  RequireObject(suiteManager_.QueryInterface(&objectFactory_), objectFactory_);
}

// Whether the suite asks users to sign in, with its security manager.
bool CqzCorrLog::SecurityOn(CComPtr<ISecurity>& security) {
  CComQIPtr<vyOrmoSuiteManager::ISuiteSecurityState> state(suiteManager_);
  if (!state) throw LoginFailure{qzError_COM_ERROR, E_NOINTERFACE};
  VARIANT_BOOL on = VARIANT_FALSE;
  Require(state->get_SecurityOn(&on));
  // The security object is fetched even when security is off, so a suite that cannot supply it
  // fails the login in both cases.
  RequireObject(state->GetSecurity(&security), security);
  return on == VARIANT_TRUE;
}

void CqzCorrLog::AskCredentials(ISecurity* security, bool* useSecurity, QString* userName, QString* password) {
  CLSID clsid{};
  Require(CLSIDFromProgID(QString::fromLatin1(vyAuthUI::kCredentialDlgProgId), &clsid));
  CComPtr<vyAuthUI::ICredentialDlg> dialog;
  RequireObject(objectFactory_->CreateObject(clsid, IIDOf<vyAuthUI::ICredentialDlg>, reinterpret_cast<void**>(&dialog)),
                dialog);
  // The result is judged at the end, after the entered texts have been fetched and the BSTR of the
  // password overwritten. A failing HRESULT from Show counts as a cancel.
  const HRESULT shown = dialog->Show(security);
  CComBSTR user;
  CComBSTR secret;
  dialog->get_UserName(&user);
  dialog->get_Password(&secret);
  *userName = QStringFromBSTR(user);
  *password = QStringFromBSTR(secret);
  if (secret.m_str) std::fill(secret.m_str, secret.m_str + SysStringLen(secret.m_str), OLECHAR(0));
  *useSecurity = !userName->isEmpty();
  if (FAILED(shown)) throw LoginFailure{qzError_CANCEL, shown};
}

void CqzCorrLog::AskDataFolder() {
  // Both objects are created before it is known which one is needed, so the login fails with
  // qzError_COM_ERROR if either is unavailable.
  CComPtr<vyDataFolderUI::IDataFolderChooser> chooser;
  RequireObject(CreateByProgId(vyDataFolderUI::kDataFolderChooserProgId, CLSCTX_ALL,
                               IIDOf<vyDataFolderUI::IDataFolderChooser>, reinterpret_cast<void**>(&chooser)),
                chooser);
  CComPtr<vyDataFolder::IDataFolder> folderObject;
  RequireObject(CreateByProgId(vyDataFolder::kDataFolderProgId, CLSCTX_ALL, IIDOf<vyDataFolder::IDataFolder>,
                               reinterpret_cast<void**>(&folderObject)),
                folderObject);
  const bool reuse = ReuseLastFolder();
  dataFolder_.clear();
  hasDataFolder_ = false;
  CComBSTR folder;
  if (reuse) {
    folderObject->get_LastDataFolder(&folder);
  } else {
    const HRESULT hr = chooser->Show(VARIANT_TRUE, &folder);
    if (FAILED(hr)) throw LoginFailure{qzError_CANCEL, hr};
  }
  dataFolder_ = QStringFromBSTR(folder);
  // A null folder, from the chooser or from the last folder, leaves the flag false although
  // dataFolder_ is just an empty text.
  hasDataFolder_ = folder.m_str != nullptr;
}

// Works in a fixed order: check the credentials, connect the data folder, register the
// initializer, run the checks, and count the login last. A failure at some step therefore leaves
// loginCount_ as it was, and GetJobs and GetJobName stay closed.
HRESULT CqzCorrLog::_Login(bool useSecurity, const QString& userName, const QString& password,
                           const QString& dataFolder, long* pError) {
  try {
    // Needed for the call from FinalConstruct, which may come before a suite manager exists.
    if (!objectFactory_ || !suiteManager_) EnsureSuiteManager();
    CComPtr<ISecurity> security;
    // With the suite's security on, every login is checked, also one without
    // a user name (it is refused).
    if (SecurityOn(security)) {
      (void)useSecurity;
      CComQIPtr<vyAuthInterfaces::ICredentialCheck> check(security);
      long answer = 0;
      const HRESULT hr = check ? check->CheckCredentials(CComBSTR(userName), CComBSTR(password), &answer)
                               : E_NOINTERFACE;
      // Just the answer 1 lets the user in. Refused credentials are reported with the same code as
      // a cancelled dialog.
      if (FAILED(hr) || answer != 1) {
        *pError = qzError_CANCEL;
        return FAILED(hr) ? hr : E_FAIL;
      }
    }
    ConnectDataFolder(dataFolder);
    AddAddressBookInitializer();
    // Set as soon as the initializer is registered, before the checks. If a check then fails,
    // loginCount_ is still 0, but a Logout finds this flag and removes the initializer.
    loggedIn_ = true;
    // May be left from an attempt whose checks failed, because it is released in _Logout and not
    // on failure.
    if (!utilities_)
      RequireObject(objectFactory_->CreateObject(vyCorrLog::CLSID_CorrLogUtils, IIDOf<vyCorrLog::ICorrLogUtils>,
                                                 reinterpret_cast<void**>(&utilities_)),
                    utilities_);
    const long code = RunLoginChecks();
    if (code != qzError_SUCCESS) {
      *pError = code;
      return E_FAIL;
    }
    ++loginCount_;
    *pError = qzError_SUCCESS;
    return S_OK;
  } catch (const LoginFailure& failure) {
    ReportEventLog(QStringLiteral("Exception in qzCorrLog::_Login"));
    *pError = failure.code;
    return failure.hr;
  } catch (...) {
    ReportEventLog(QStringLiteral("Exception in qzCorrLog::_Login"));
    *pError = qzError_COM_ERROR;
    return E_FAIL;
  }
}

void CqzCorrLog::ConnectDataFolder(const QString& dataFolder) {
  CComPtr<IDataConnection> connection;
  RequireObject(objectFactory_->CreateObject(vyDataConnection::CLSID_DataConnection, IIDOf<IDataConnection>,
                                             reinterpret_cast<void**>(&connection)),
                connection);
  Require(connection->Connect(CComBSTR(dataFolder)));
  // The manager gets the connection after Connect has succeeded, so a folder that cannot be opened
  // does not replace the connection it has.
  Require(suiteManager_->put_DataConnection(connection));
}

void CqzCorrLog::AddAddressBookInitializer() {
  CComPtr<vyOrmoObjInitializer::IObjInitializer> initializer;
  RequireObject(objectFactory_->CreateObject(vyOrmoObjInitializer::CLSID_ObjInitializer,
                                             IIDOf<vyOrmoObjInitializer::IObjInitializer>,
                                             reinterpret_cast<void**>(&initializer)),
                initializer);
  initializer->put_ClientID(CComBSTR(QString::fromLatin1(kAddinClientId)));
  CComPtr<IFactoryManager> manager;
  RequireObject(suiteManager_->GetFactoryManager(&manager), manager);
  CComQIPtr<IObjectInitializer> objectInitializer(initializer);
  if (!objectInitializer) throw LoginFailure{qzError_COM_ERROR, E_NOINTERFACE};
  Require(manager->AddInitializer(CComBSTR(QString::fromLatin1(kAddressBookInitializer)), objectInitializer));
}

long CqzCorrLog::RunLoginChecks() {
  // The first check that fails decides the code: a user without permission gets
  // qzError_TOOLBAR_SECURITY even if files or jobs are missing too.
  long code = CheckPermission();
  if (code == qzError_SUCCESS) code = CheckRequiredFiles();
  if (code != qzError_SUCCESS) return code;
  CComPtr<vyComUtils::IPairCollection> jobs;
  long count = 0;
  // Uses _GetJobList because loginCount_ is not raised yet and GetJobs would answer
  // E_ACCESSDENIED. A list that cannot be read and an empty one give the same code.
  if (FAILED(_GetJobList(&jobs)) || !jobs || FAILED(jobs->get_Count(&count)) || count == 0) return qzError_NO_JOBS;
  return qzError_SUCCESS;
}

long CqzCorrLog::CheckPermission() {
  CComQIPtr<vyCorrLog::ICorrLogPermissions> permissions(utilities_);
  if (!permissions) throw LoginFailure{qzError_COM_ERROR, E_NOINTERFACE};
  VARIANT_BOOL may = VARIANT_FALSE;
  // A call that fails throws and becomes qzError_COM_ERROR; a plain "no" is returned as a code of
  // its own.
  Require(permissions->MayLogEntries(&may));
  return may == VARIANT_FALSE ? qzError_TOOLBAR_SECURITY : qzError_SUCCESS;
}

long CqzCorrLog::CheckRequiredFiles() {
  CComQIPtr<vyCorrLog::IRequiredFileCheck> check(utilities_);
  if (!check) throw LoginFailure{qzError_COM_ERROR, E_NOINTERFACE};
  VARIANT_BOOL allWell = VARIANT_FALSE;
  CComVariant reports;
  Require(check->CheckRequiredFiles(&allWell, &reports));
  if (allWell == VARIANT_TRUE) return qzError_SUCCESS;
  // The type has to match exactly: an array of variants, not passed by reference.
  if (reports.vt != (VT_ARRAY | VT_VARIANT) || !reports.parray) return qzError_COM_ERROR;
  LONG lower = 0;
  // Starts below `lower`, so if neither bound can be read the array looks empty, like one with
  // bounds 0 and -1, and the check passes.
  LONG upper = -1;
  SafeArrayGetLBound(reports.parray, 1, &lower);
  SafeArrayGetUBound(reports.parray, 1, &upper);
  if (upper < lower) return qzError_SUCCESS;
  CComVariant first;
  // The first report alone decides: with bounds 0 to 2, the status of element 0 is used and
  // elements 1 and 2 are not read.
  if (FAILED(SafeArrayGetElement(reports.parray, &lower, &first))) return qzError_COM_ERROR;
  if (first.vt != VT_UNKNOWN && first.vt != VT_DISPATCH) return qzError_COM_ERROR;
  CComQIPtr<vyCorrLog::IRequiredFileReport> report(first.vt == VT_UNKNOWN ? first.punkVal : first.pdispVal);
  long status = 0;
  if (!report || FAILED(report->get_Status(&status))) return qzError_COM_ERROR;
  switch (status) {
    case vyCorrLog::kFileNoAccess:
      return qzError_FILE_SECURITY;
    case vyCorrLog::kFileNeedsUpgrade:
      return qzError_FILE_COMPATIBLE;
    // Stops the login when the detail says NotFound is 1. With another value, or without the
    // detail interface, the login goes on.
    case vyCorrLog::kFileMissing: {
      CComQIPtr<vyCorrLog::IRequiredFileDetail> detail(report);
      long notFound = 0;
      return detail && SUCCEEDED(detail->get_NotFound(&notFound)) && notFound == 1 ? qzError_FILE_NOT_FOUND
                                                                                    : qzError_SUCCESS;
    }
    default:
      return qzError_SUCCESS;
  }
}

HRESULT CqzCorrLog::Logout() {
  std::lock_guard guard(lock_);
  try {
    // The entries are dropped at each Logout, also when other logins remain.
    entries_.clear();
    // From 2 the count goes to 1 and the suite objects stay; from 1 it goes to 0 and they are
    // released. At 0 it does not go negative, and _Logout still runs, which cleans up after a
    // login that failed halfway.
    if (loginCount_ > 0) --loginCount_;
    if (loginCount_ > 0) return S_OK;
    _Logout();
  } catch (...) {
    ReportEventLog(QStringLiteral("Exception in qzCorrLog::Logout"));
  }
  return S_OK;
}

// The suite manager goes last because the initializer is removed through it. The holder is not
// told, so the login it keeps outlasts this one.
void CqzCorrLog::_Logout() {
  utilities_.Release();
  dataFolder_.clear();
  hasDataFolder_ = false;
  if (objectFactory_) {
    if (loggedIn_) {
      CComPtr<IFactoryManager> manager;
      if (SUCCEEDED(suiteManager_->GetFactoryManager(&manager)) && manager)
        manager->RemoveInitializer(CComBSTR(QString::fromLatin1(kAddressBookInitializer)));
    }
    loggedIn_ = false;
    objectFactory_.Release();
  }
  suiteManager_.Release();
}

// Does not ask for a login, just for an object factory, so that RunLoginChecks can use it during
// one. A missing factory, object or interface is logged here; a failure of the list's own
// GetJobList is returned unlogged.
HRESULT CqzCorrLog::_GetJobList(vyComUtils::IPairCollection** ppJobs) {
  if (!ppJobs) return E_POINTER;
  try {
    CComPtr<IUnknown> object;
    HRESULT hr = objectFactory_ ? objectFactory_->CreateObjectByName(
                                      CComBSTR(QString::fromLatin1(QzJobServer::kListJobProgId)), &object)
                                : E_FAIL;
    if (SUCCEEDED(hr) && !object) hr = E_FAIL;
    CComQIPtr<QzJobServer::IqzListJob> list(object);
    if (SUCCEEDED(hr) && !list) hr = E_NOINTERFACE;
    if (FAILED(hr)) throw LoginFailure{qzError_COM_ERROR, hr};
    return list->GetJobList(ppJobs);
  } catch (const LoginFailure& failure) {
    ReportEventLog(QStringLiteral("Exception in qzCorrLog::_GetJobList."));
    return failure.hr;
  }
}

HRESULT CqzCorrLog::GetJobs(vyComUtils::IPairCollection** ppJobs) {
  if (loginCount_ == 0) return E_ACCESSDENIED;
  return _GetJobList(ppJobs);
}

HRESULT CqzCorrLog::get_LoginCount(long* count) {
  if (!count) return E_POINTER;
  *count = loginCount_;
  return S_OK;
}

HRESULT CqzCorrLog::GetCorrLogUtils(vyCorrLog::ICorrLogUtils** ppUtils) {
  if (!ppUtils) return E_POINTER;
  try {
    // Tests the object and not loginCount_, since _Login creates it before the count goes up. The
    // caller gets a reference of its own and has to release it.
    if (!utilities_) return E_ACCESSDENIED;
    return utilities_.CopyTo(ppUtils);
  } catch (...) {
    ReportEventLog(QStringLiteral("Exception in qzCorrLog::GetCorrLogUtils."));
    return E_FAIL;
  }
}

HRESULT CqzCorrLog::GetProcessID(ULONG* processId) {
  if (!processId) return E_POINTER;
  *processId = static_cast<ULONG>(QCoreApplication::applicationPid());
  return S_OK;
}

HRESULT CqzCorrLog::GetDataFolder(BSTR* dataFolder) {
  // The caller owns the returned string and frees it; null means that no folder is known, which
  // differs from an empty one.
  if (!dataFolder) return E_POINTER;
  *dataFolder = hasDataFolder_ ? SysAllocStringFromQString(dataFolder_) : nullptr;
  return S_OK;
}

HRESULT CqzCorrLog::GetJobName(long jobID, BSTR* pJobName) {
  if (!pJobName) return E_POINTER;
  // Also guards objectFactory_ below: a count above 0 means _Login has set it, and _Logout
  // releases it when the count is back at 0.
  if (loginCount_ == 0) return E_ACCESSDENIED;
  CComPtr<IUnknown> object;
  HRESULT hr = objectFactory_->CreateObjectByName(CComBSTR(QString::fromLatin1(QzJobServer::kListJobProgId)), &object);
  CComQIPtr<QzJobServer::IqzListJob> list(object);
  if (FAILED(hr) || !list) return E_FAIL;
  hr = list->GetJobName(jobID, pJobName);
  // An unknown job is an ordinary answer, so it reaches the caller without an event log entry;
  // other results than S_OK are logged and returned unchanged.
  if (hr != S_OK && hr != kJobNotFound) ReportEventLog(QStringLiteral("Exception in qzCorrLog::GetJobName."));
  return hr;
}

HRESULT CqzCorrLog::GetEmailFolder(BSTR jobName, BSTR* pEmailFolder) {
  if (!pEmailFolder) return E_POINTER;
  if (loginCount_ == 0) return E_ACCESSDENIED;
  CComPtr<vyCorrLog::ICorrLogUtils> utilities;
  HRESULT hr = GetCorrLogUtils(&utilities);
  // Returns the reason given by GetCorrLogUtils, for example E_ACCESSDENIED, without logging it; a
  // failure of the folder query itself is logged.
  if (!utilities) return hr;
  hr = utilities->GetEmailFolder(jobName, pEmailFolder);
  if (FAILED(hr)) ReportEventLog(QStringLiteral("Exception in qzCorrLog::GetEmailFolder."));
  return hr;
}
