// A second client process of the login holder, for its tests.
//   passportclient login <user> <password> <folder>   stores a login (security on)
//   passportclient info                               prints "loggedIn|useSecurity|user|folder"
// Exits 0 on success, else 1 with the HRESULT on standard error.
#include "corrlog/server/Letterkeep_i.h"

#include "com/atlbase.h"
#include "com/runtime.h"

#include <QCoreApplication>

#include <cstdio>

CComModule theModule;  // the kit wants one per program

namespace {

int Failed(HRESULT hr) {
  std::fprintf(stderr, "0x%08X\n", static_cast<unsigned>(hr));
  return 1;
}

int Serve(IqzCorrLogPassport* passport, const QStringList& arguments) {
  if (arguments.value(1) == QLatin1String("login") && arguments.size() == 5) {
    const HRESULT hr = passport->Login(VARIANT_TRUE, CComBSTR(arguments[2]), CComBSTR(arguments[3]), CComBSTR(arguments[4]));
    return FAILED(hr) ? Failed(hr) : 0;
  }
  if (arguments.value(1) == QLatin1String("info")) {
    VARIANT_BOOL loggedIn = VARIANT_FALSE, useSecurity = VARIANT_FALSE;
    CComBSTR user, password, folder;
    HRESULT hr = passport->get_LoggedIn(&loggedIn);
    if (SUCCEEDED(hr)) hr = passport->GetLoginInfo(&useSecurity, &user, &password, &folder);
    if (FAILED(hr)) return Failed(hr);
    std::printf("%d|%d|%s|%s\n", loggedIn, useSecurity, user.ToQString().toUtf8().constData(),
                folder.ToQString().toUtf8().constData());
    return 0;
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  CoInitialize(nullptr);
  RegisterPassportProxy();
  int exitCode = 0;
  {
    CLSID clsid{};
    CComPtr<IqzCorrLogPassport> passport;
    HRESULT hr = CLSIDFromProgID(QString::fromLatin1(kPassportProgId), &clsid);
    if (SUCCEEDED(hr)) hr = CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, &passport);
    exitCode = FAILED(hr) ? Failed(hr) : Serve(passport, app.arguments());
  }
  CoUninitialize();
  return exitCode;
}
