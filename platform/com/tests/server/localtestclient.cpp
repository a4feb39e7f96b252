// vycom_localclient: a second client process of the test counter.
//   vycom_localclient remember <text>   keeps the text (flag true, number 7)
//   vycom_localclient recall            prints the text kept
//   vycom_localclient hold <ms>         holds the counter that long, then lets go
// Exits 0 on success, else 1 with the HRESULT on standard error.
#include "com/tests/server/localtestserver.h"

#include "com/atlbase.h"
#include "com/runtime.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

CComModule theModule;  // the kit wants one per program

namespace {

int Fail(HRESULT hr) {
  std::fprintf(stderr, "0x%08X\n", static_cast<unsigned>(hr));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = app.arguments();
  if (arguments.size() < 2) return 2;
  CoInitialize(nullptr);
  CoRegisterInterfaceProxy(IIDOf<ITestCounter>, &TestCounterProxy::Make);
  int exitCode = 0;
  {
    CComPtr<ITestCounter> counter;
    HRESULT hr = CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_LOCAL_SERVER, &counter);
    if (FAILED(hr)) return Fail(hr);
    const QString command = arguments[1];
    if (command == QLatin1String("remember") && arguments.size() > 2) {
      hr = counter->Remember(VARIANT_TRUE, CComBSTR(arguments[2]), 7);
    } else if (command == QLatin1String("recall")) {
      VARIANT_BOOL flag = VARIANT_FALSE;
      CComBSTR text;
      long number = 0;
      hr = counter->Recall(&flag, &text, &number);
      if (SUCCEEDED(hr)) std::printf("%s\n", text.ToQString().toUtf8().constData());
    } else if (command == QLatin1String("hold") && arguments.size() > 2) {
      QThread::msleep(arguments[2].toULong());
    } else {
      exitCode = 2;
    }
    if (FAILED(hr)) exitCode = Fail(hr);
  }
  CoUninitialize();
  return exitCode;
}
