/*
 * Replaces the log, the message box and the save notice with COM objects that answer from one
 * shared script and record there what they were asked. ScriptedClasses registers their class
 * factories and the log's ProgID for as long as it lives, so code creating these classes in the
 * usual way gets the scripted ones. A test fills in Script() beforehand and reads the calls,
 * messages and notices from it afterwards. Log entries are real scripted entries, held by id in
 * Script().open, where Entry() finds them. ResetScript() clears the script and the entry store
 * together, as one test's state would otherwise reach the next.
 */
#include "scriptedcorrlog.h"

#include "scriptedentry.h"

#include "corrlog/addin/Letterhook_i.h"
#include "corrlog/view/Letterview_i.h"
#include "suite/vySaveNotice.h"
#include "win/module.h"
#include "win/resources.h"
#include "win/registry.h"

#include <algorithm>
#include <numeric>

extern CComModule theModule;

namespace scripted {

// Reads a text from the string table of the Phrasebank module, which must already be loaded
// because GetModuleHandleA does not load it. An unknown id gives an empty string, and a text is
// cut to fit the 1024-character buffer with its terminator.
QString Phrase(UINT id) {
  std::array<WCHAR, 1024> buffer{};
  const int length = LoadStringW(GetModuleHandleA("Phrasebank"), id, buffer.data(), 1024);
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer.data()), length);
}

namespace {

// A pair for reading only: the code here fills key and value directly, and the interface's setters
// refuse.
class CPair : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<vyComUtils::IPair> {
 public:
  VY_COM_INTERFACES(CPair, VY_COM_ENTRY(vyComUtils::IPair), VY_COM_ENTRY2(IDispatch, vyComUtils::IPair))
  QString key, value;
  HRESULT get_Key(BSTR* out) override {
    *out = SysAllocStringFromQString(key);
    return S_OK;
  }
  HRESULT put_Key(BSTR) override { return E_NOTIMPL; }
  HRESULT get_Value(VARIANT* out) override {
    // The caller's variant may hold anything, and VariantCopy first clears its target, so it must
    // be initialised before. The copy gives the caller a string of its own.
    VariantInit(out);
    CComVariant text(value);
    return VariantCopy(out, &text);
  }
  HRESULT put_Value(VARIANT) override { return E_NOTIMPL; }
  HRESULT Reset() override { return E_NOTIMPL; }
};

// A read-only list over pairs, which is filled directly before the list is handed out.
class CPairs : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<vyComUtils::IPairCollection> {
 public:
  VY_COM_INTERFACES(CPairs, VY_COM_ENTRY(vyComUtils::IPairCollection),
                    VY_COM_ENTRY2(IDispatch, vyComUtils::IPairCollection))
  std::vector<CComPtr<vyComUtils::IPair>> pairs;
  HRESULT Item(VARIANT index, vyComUtils::IPair** pair) override {
    CComVariant position;
    // Takes whatever converts to a number and counts from zero: with three pairs 0 to 2 are valid,
    // and 3 or -1 gives E_INVALIDARG.
    if (FAILED(VariantChangeType(&position, &index, 0, VT_I4)) || position.lVal < 0 ||
        position.lVal >= static_cast<LONG>(pairs.size()))
      return E_INVALIDARG;
    return pairs[position.lVal].CopyTo(pair);
  }
  HRESULT get_Count(long* count) override {
    *count = static_cast<long>(pairs.size());
    return S_OK;
  }
  HRESULT Add(vyComUtils::IPair*, long*) override { return E_NOTIMPL; }
  HRESULT Remove(VARIANT) override { return E_NOTIMPL; }
  HRESULT HandOut(IUnknown**) override { return E_NOTIMPL; }
};

// Builds a job's folder from the script's root and the job number: root "/jobs" and number "17"
// give "/jobs/17". Nothing is created on disk.
class CUtilities : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<vyCorrLog::ICorrLogUtils> {
 public:
  VY_COM_INTERFACES(CUtilities, VY_COM_ENTRY(vyCorrLog::ICorrLogUtils),
                    VY_COM_ENTRY2(IDispatch, vyCorrLog::ICorrLogUtils))
  HRESULT GetJobFolder(BSTR number, BSTR* folder) override {
    *folder = SysAllocStringFromQString(Script().jobFolderRoot + u'/' + QStringFromBSTR(number));
    return S_OK;
  }
  HRESULT GetEmailFolder(BSTR, BSTR*) override { return E_NOTIMPL; }
};

template <class T>
CComPtr<T> Make() {
  CComObject<T>* made = nullptr;
  CComObject<T>::CreateInstance(&made);
  // CreateInstance returns an object with a reference count of zero; this pointer takes the first
  // reference and so owns it.
  return CComPtr<T>(made);
}

std::string Id(long id) { return std::to_string(id); }

// A new scripted entry, made new, with its id.
CComPtr<ICorrLogEntry> NewEntry(long* id) {
  CComObject<CScriptedEntry>* made = nullptr;
  CComObject<CScriptedEntry>::CreateInstance(&made);
  CComPtr<ICorrLogEntry> entry(static_cast<ICorrLogEntry*>(made));
  // New() has to run before the id is read below, as it makes the object a new entry.
  CComQIPtr<vyMiddleLayerBusiness::IPersistentObject>(entry)->New();
  LONG made_id = 0;
  entry->get_ID(&made_id);
  *id = made_id;
  return entry;
}

// Plays the log without login checks or an entry loader: an entry exists for it only while it is
// in Script().open. Out pointers are written unchecked, so callers must pass them all.
class CScriptedCorrLog : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<IqzCorrLog> {
 public:
  VY_COM_INTERFACES(CScriptedCorrLog, VY_COM_ENTRY(IqzCorrLog), VY_COM_ENTRY2(IDispatch, IqzCorrLog))

  HRESULT Login(BSTR, long* error) override {
    Script().calls.push_back("Login");
    *error = Script().loginError;
    // A scripted login error travels in the out argument while the call itself succeeds, and such
    // a login is not counted.
    if (*error == qzError_SUCCESS) ++Script().loginCount;
    return S_OK;
  }
  HRESULT Logout() override {
    Script().calls.push_back("Logout");
    return S_OK;
  }
  HRESULT NewLogEntry(long entryType, long* pid) override {
    long id = 0;
    CComPtr<ICorrLogEntry> entry = NewEntry(&id);
    entry->put_EntryType(entryType);
    Script().open[id] = entry;
    // Records the entry type, not the id: type 3 gives "New:3". The other entry calls record the
    // id.
    Script().calls.push_back("New:" + Id(entryType));
    *pid = id;
    return S_OK;
  }
  HRESULT OpenLogEntry(long) override { return E_NOTIMPL; }
  HRESULT GetLogEntry(long logID, ICorrLogEntry** entry) override {
    *entry = nullptr;
    const auto found = Script().open.find(logID);
    // The same code the real log gives for an entry it cannot load.
    if (found == Script().open.end()) return static_cast<HRESULT>(0x8044033C);
    return found->second.CopyTo(entry);
  }
  HRESULT CloseLogEntry(long logID) override {
    Script().calls.push_back("Close:" + Id(logID));
    // An id that is not open is accepted as well; the call is recorded either way.
    Script().open.erase(logID);
    return S_OK;
  }
  HRESULT SaveLogEntry(long logID, long* error, BSTR* validation) override {
    Script().calls.push_back("Save:" + Id(logID));
    *error = qzError_SUCCESS;
    *validation = nullptr;
    // A scripted failure is always presented as a validation error with the script's text, and the
    // entry is not touched.
    if (FAILED(Script().saveResult)) {
      *error = qzError_VALIDATION_ERROR;
      *validation = SysAllocStringFromQString(Script().validationText);
      return Script().saveResult;
    }
    // Otherwise the entry's own Save decides the result. It stays in open afterwards, and an
    // unknown id gives E_FAIL through the null pointer.
    CComQIPtr<vyMiddleLayerBusiness::IPersistentObject> persistent(Entry(logID));
    return persistent ? persistent->Save() : E_FAIL;
  }
  HRESULT DisplayLogEntryDialog(long* pid, VARIANT_BOOL* ok, long* useError) override {
    Script().calls.push_back("Form:" + Id(*pid));
    *useError = qzError_SUCCESS;
    // Acts as the user picking a job in the form; -1 means no change. The job is set even if the
    // script then cancels the form.
    if (Script().formJob != -1 && Entry(*pid)) Entry(*pid)->put_JobID(Script().formJob);
    *ok = Script().formConfirms ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT GetJobs(vyComUtils::IPairCollection** jobs) override {
    CComPtr<CPairs> list = Make<CPairs>();
    for (const auto& [id, text] : Script().jobs) {
      CComPtr<CPair> pair = Make<CPair>();
      // The job id travels as text in the key and its description in the value, so job 5 has the
      // key "5".
      pair->key = QString::number(id);
      pair->value = text;
      list->pairs.emplace_back(pair.p);
    }
    *jobs = list.Detach();
    return S_OK;
  }
  HRESULT get_LoginCount(long* count) override {
    *count = Script().loginCount;
    return S_OK;
  }
  HRESULT PutEntryRecipients(long, vyComUtils::IPair*, vyComUtils::IPairCollection*,
                             vyComUtils::IPairCollection*) override {
    return E_NOTIMPL;
  }
  HRESULT GetCorrLogUtils(vyCorrLog::ICorrLogUtils** utilities) override {
    *utilities = Make<CUtilities>().Detach();
    return S_OK;
  }
  HRESULT CloneLogEntry(long logID, long* pid) override {
    Script().calls.push_back("Clone:" + Id(logID));
    ICorrLogEntry* original = Entry(logID);
    // The call is already recorded at this point, but no copy is made and pid is left alone.
    if (!original) return E_FAIL;
    LONG job = 0, type = 0;
    original->get_JobID(&job);  // as the log's own clone: the path is not copied
    original->get_EntryType(&type);
    long id = 0;
    CComPtr<ICorrLogEntry> copy = NewEntry(&id);
    copy->put_JobID(job);
    copy->put_EntryType(type);
    Script().open[id] = copy;
    *pid = id;
    return S_OK;
  }
  HRESULT DeleteLogEntry(long) override { return E_NOTIMPL; }
  HRESULT GetProcessID(ULONG*) override { return E_NOTIMPL; }
  HRESULT GetDataFolder(BSTR* folder) override {
    *folder = SysAllocStringFromQString(Script().dataFolder);
    return S_OK;
  }
  HRESULT GetJobName(long jobID, BSTR* name) override {
    // Looks among the closed jobs only; an unknown job gives an empty name and still succeeds.
    const auto found = Script().closedJobs.find(jobID);
    *name = SysAllocStringFromQString(found == Script().closedJobs.end() ? QString() : found->second);
    return S_OK;
  }
  HRESULT GetCorrLogMessageProperty(BSTR, BSTR, long*) override { return E_NOTIMPL; }
  HRESULT PutCorrLogMessageProperty(BSTR, BSTR, long) override { return E_NOTIMPL; }
  HRESULT GetEmailFolder(BSTR, BSTR*) override { return E_NOTIMPL; }
};

// Takes the place of the message box, so nothing waits for a user: text, style and help id are
// recorded and the script's answer is returned at once.
class CRecordingMessages : public CComObjectRootEx<CComSingleThreadModel>,
                           public IDispatchImpl<IDisplayAFXMessage> {
 public:
  VY_COM_INTERFACES(CRecordingMessages, VY_COM_ENTRY(IDisplayAFXMessage), VY_COM_ENTRY2(IDispatch, IDisplayAFXMessage))
  HRESULT ShowMessage(BSTR text, unsigned short style, unsigned short, unsigned short help, short* result) override {
    Script().messages.push_back({QStringFromBSTR(text), style, help});
    *result = Script().answer;
    return S_OK;
  }
  HRESULT DisplayHRErrorMessage(BSTR, HRESULT) override { return S_OK; }
};

class CRecordingNotice : public CComObjectRootEx<CComSingleThreadModel>, public ISaveNotice {
 public:
  VY_COM_INTERFACES(CRecordingNotice, VY_COM_ENTRY(ISaveNotice))
  HRESULT Show(BSTR title, BSTR text, long kind) override {
    // One line per notice, as title|text|kind, for example "Saved|Letter filed|1".
    Script().notices.push_back(QStringFromBSTR(title) + u'|' + QStringFromBSTR(text) + u'|' + QString::number(kind));
    return S_OK;
  }
};

// The creator function handed to a class factory. The temporary pointer lets go at the end of the
// statement, so the reference from QueryInterface keeps the object alive; if the interface is not
// supported, the object is destroyed. The outer object is ignored.
template <class T>
HRESULT Create(IUnknown*, REFIID iid, void** out) {
  *out = nullptr;
  return Make<T>()->QueryInterface(iid, out);
}

}  // namespace

// Built on first use and shared by all scripted objects, which is how a test reaches objects it
// did not create itself.
CorrLogScript& Script() {
  static CorrLogScript script;
  return script;
}

void ResetScript() {
  // Replacing the script also releases the entries that were still open in it.
  Script() = CorrLogScript();
  Store() = EntryStore();
}

// The pointer is borrowed: it stays valid while the entry is in open, and a caller keeping it
// longer needs its own reference. An unknown id gives null.
ICorrLogEntry* Entry(long id) {
  const auto found = Script().open.find(id);
  return found == Script().open.end() ? nullptr : found->second.p;
}

// Puts the recorded calls in one line for comparison, for example "Login New:3 Save:12".
std::string Calls() {
  std::string joined;
  for (const std::string& call : Script().calls) joined += (joined.empty() ? "" : " ") + call;
  return joined;
}

ScriptedClasses::ScriptedClasses() {
  const std::pair<const CLSID*, ComCreator> classes[] = {{&CLSID_qzCorrLog, &Create<CScriptedCorrLog>},
                                                         {&CLSID_DisplayAFXMessage, &Create<CRecordingMessages>},
                                                         {&CLSID_SaveNotice, &Create<CRecordingNotice>}};
  for (const auto& [clsid, creator] : classes) {
    CComObjectNoLock<CComClassFactory>* factory = nullptr;
    CComObjectNoLock<CComClassFactory>::CreateInstance(&factory);
    // Keeps the factory alive through this round; a successful registration holds its own
    // reference, and after a failed one the factory goes away here.
    CComPtr<IUnknown> held(factory->GetUnknown());
    factory->SetCreator(creator, &theModule);
    DWORD cookie = 0;
    // Only successful registrations leave a cookie, so the destructor revokes exactly those.
    if (SUCCEEDED(CoRegisterClassObject(*clsid, held, CLSCTX_ALL, 0, &cookie))) cookies_.push_back(cookie);
  }
  // Lets the log's class be found by its ProgID as well as by its CLSID.
  HKEY key = nullptr;
  RegCreateKeyEx(HKEY_CLASSES_ROOT, QString::fromLatin1(kCorrLogProgId) + QStringLiteral("\\CLSID"), &key);
  RegSetValueEx(key, QString(), QStringLiteral("{6203773D-CD07-4976-972E-27FB7AD3E783}"));
  RegCloseKey(key);
}

ScriptedClasses::~ScriptedClasses() {
  // From here on the classes can no longer be created, while objects already handed out live on
  // with their holders.
  for (DWORD cookie : cookies_) CoRevokeClassObject(cookie);
  RegDeleteTree(HKEY_CLASSES_ROOT, QString::fromLatin1(kCorrLogProgId));
  // Releases the entries but leaves the recorded calls, messages and notices readable.
  Script().open.clear();
}

}  // namespace scripted
