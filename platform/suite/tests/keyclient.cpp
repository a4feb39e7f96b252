// A second process for the key factory's tests: takes ids of one table from
// the key factory and prints them, one a line.
//
//   vysuite_keyclient <data folder> <table name> <count>

#include "com/atlbase.h"
#include "com/bstr.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "suite/vyKeyFactory.h"
#include "masterdecl.h"
#include "vycommon/paths.h"

#include <QCoreApplication>
#include <QTextStream>

CComModule theModule;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = app.arguments();
  if (arguments.size() != 4) return 2;
  suitetest::DeclareMasterFile();
  vyPath::SetDataFolder(arguments[1]);
  QTextStream out(stdout);
  CoInitialize(nullptr);
  int exitCode = 0;
  {
    CComPtr<IKeyFactory> factory;
    if (FAILED(CoCreateInstance(vyKeyFactory::CLSID_KeyFactory, nullptr, CLSCTX_ALL, IIDOf<IKeyFactory>,
                                reinterpret_cast<void**>(&factory)))) {
      exitCode = 3;
    } else {
      factory->DisableUI();
      factory->put_Name(CComBSTR(arguments[2]));
      for (int i = 0, count = arguments[3].toInt(); i < count; ++i) {
        long id = 0;
        if (FAILED(factory->GenerateKey(&id))) {
          exitCode = 4;
          break;
        }
        out << id << '\n';
      }
    }
  }
  out.flush();
  CoUninitialize();
  return exitCode;
}
