// vycom_localserver: serves the test counter to the user's processes.
//   vycom_localserver /RegServer | /UnregServer | -Embedding
#include "com/tests/server/localtestserver.h"

#include "com/errorinfo.h"
#include "com/exemodule.h"

#include <QCoreApplication>
#include <QThread>

#include <unistd.h>

// Shared by the class below and main, which fills it with the object map before serving.
CComModule theModule;

namespace {

// The AppID key here and the AppID value in kCounterScript must name the same GUID, or the class
// is no longer tied to this server.
constexpr char kAppIdScript[] = R"(
HKCR
{
  NoRemove AppID
  {
    '{5C19E8A3-7D42-4F06-B8E1-9A3C5D7F2B64}' = s 'vycom_localserver'
  }
}
)";

constexpr char kCounterScript[] = R"(
HKCR
{
  VyComTest.Counter.1 = s 'Test Counter'
  {
    CLSID = s '{0B7D3F61-8E2A-4C95-A1D4-73E5B9C20F48}'
  }
  NoRemove CLSID
  {
    ForceRemove {0B7D3F61-8E2A-4C95-A1D4-73E5B9C20F48} = s 'Test Counter'
    {
      ProgID = s 'VyComTest.Counter.1'
      LocalServer32 = s '%MODULE%'
      val AppID = s '{5C19E8A3-7D42-4F06-B8E1-9A3C5D7F2B64}'
    }
  }
}
)";

// The singleton class factory hands every client the same object, so what one process stores with
// Remember another can read with Recall. The values live in memory only and go when the server
// ends.
class CTestCounter : public CComObjectRootEx<CComMultiThreadModel>,
                     public CComCoClass<CTestCounter, &CLSID_TestCounter>,
                     public IDispatchImpl<ITestCounter> {
 public:
  VY_DECLARE_NOT_AGGREGATABLE
  VY_DECLARE_CLASSFACTORY_SINGLETON(CTestCounter)
  VY_DECLARE_REGISTRY_SCRIPT(kCounterScript)
  VY_COM_INTERFACES(CTestCounter, VY_COM_ENTRY(ITestCounter), VY_COM_ENTRY2(IDispatch, ITestCounter))

  HRESULT Remember(VARIANT_BOOL flag, BSTR text, long number) override {
    flag_ = flag;
    text_ = text;
    number_ = number;
    return S_OK;
  }
  HRESULT Recall(VARIANT_BOOL* flag, BSTR* text, long* number) override {
    // All three are checked before the first is written, so a refused call leaves the caller's
    // variables alone.
    if (!flag || !text || !number) return E_POINTER;
    *flag = flag_;
    *text = text_.Copy();
    *number = number_;
    return S_OK;
  }
  // Gives the server's own process id, not the caller's, which shows a client where the object
  // runs.
  HRESULT get_ProcessId(long* id) override {
    if (!id) return E_POINTER;
    *id = static_cast<long>(::getpid());
    return S_OK;
  }
  HRESULT Pause(long milliseconds) override {
    // Blocks the thread that serves the call for the whole time.
    QThread::msleep(static_cast<unsigned long>(milliseconds));
    return S_OK;
  }
  HRESULT Fail() override {
    CComPtr<ICreateErrorInfo> info;
    // The description is an extra: if no error object can be made, the caller still gets
    // E_INVALIDARG, just without the text.
    if (SUCCEEDED(CreateErrorInfo(&info))) {
      info->SetDescription(u"no such thing");
      info->SetSource(u"VyComTest.Counter.1");
      CComQIPtr<IErrorInfo> error(info.p);
      SetErrorInfo(0, error);
    }
    return E_INVALIDARG;
  }

 private:
  VARIANT_BOOL flag_ = VARIANT_FALSE;
  CComBSTR text_;
  long number_ = 0;
};

ObjectMapEntry objectMap[] = {ObjectEntry<CTestCounter>()};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  theModule.Init(objectMap, nullptr);
  CAtlExeModule server(theModule, QString::fromUtf8(kAppIdScript));
  // Drops the program name, leaving the switches such as /RegServer for the module to act on. The
  // object map must be in place by now, and Term waits until Run has returned.
  const HRESULT hr = server.Run(app.arguments().mid(1));
  theModule.Term();
  return CAtlExeModule::ExitCode(hr);
}
