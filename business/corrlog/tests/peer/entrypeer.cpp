// A second user of the correspondence log, in a process of its own, for the
// entry's tests.  Its arguments: the data folder, a log id and "read",
// "hold" or "ask".  It loads the entry through a factory manager of the
// folder; "read" prints its stored properties one a line; "hold" and "ask"
// begin its edit and print "locked" or "in use" ("hold" keeps the row until
// its standard input ends).
//
// The registry and module paths come from the environment of the test that
// starts it, whose registrations it uses.

#include "business/corrlog/ICorrLogEntry.h"
#include "com/bstr.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "entrytext.h"
#include "suite/vyComUtils.h"
#include "suite/vyDataConnection.h"
#include "suite/vyFactoryManager.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "suite/vyObjectFactory.h"
#include "suite/vyOrmoSuiteManager.h"
#include "vycommon/paths.h"
#include "vycommon/status.h"
#include "vyDataAccess.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

namespace {

HRESULT MakeFactoryManager(const QString& folder, CComPtr<IFactoryManager>& manager) {
  vyPath::SetDataFolder(folder);
  CComPtr<IDataConnection> connection;
  HRESULT hr = CoCreateInstance(vyDataConnection::CLSID_DataConnection, nullptr, CLSCTX_ALL, &connection);
  if (SUCCEEDED(hr)) hr = connection->Connect(CComBSTR(folder));
  if (SUCCEEDED(hr)) hr = CoCreateInstance(vyFactoryManager::CLSID_FactoryManager, nullptr, CLSCTX_ALL, &manager);
  CComPtr<IObjectInitializer> initializer;
  if (SUCCEEDED(hr))
    hr = CoCreateInstance(vyOrmoObjInitializer::CLSID_ObjInitializer, nullptr, CLSCTX_ALL, &initializer);
  CComQIPtr<vyDataConnection::IRequireDataConnection> needs(initializer.p);
  if (SUCCEEDED(hr)) hr = needs ? needs->put_DataConnection(connection) : E_NOINTERFACE;
  if (SUCCEEDED(hr)) hr = manager->AddInitializer(CComBSTR(u"ObjInitializer"), initializer);
  return hr;
}

CComVariant ObjectId(long id) {
  CComPtr<vyComUtils::IPairCollection> pairs;
  CComPtr<vyComUtils::IPair> pair;
  if (FAILED(CoCreateInstance(vyComUtils::CLSID_PairCollection, nullptr, CLSCTX_ALL, &pairs)) ||
      FAILED(CoCreateInstance(vyComUtils::CLSID_Pair, nullptr, CLSCTX_ALL, &pair))) {
    return CComVariant();
  }
  (void)pair->put_Key(CComBSTR(u"ID"));
  (void)pair->put_Value(CComVariant(static_cast<LONG>(id)));
  long index = -1;
  (void)pairs->Add(pair, &index);
  CComQIPtr<IDispatch> dispatch(pairs.p);
  return CComVariant(dispatch.p);
}

HRESULT LoadEntry(const QString& folder, long id, CComPtr<IFactoryManager>& manager, CComPtr<ICorrLogEntry>& entry) {
  HRESULT hr = MakeFactoryManager(folder, manager);
  CComQIPtr<IObjectFactory> factory(manager.p);
  if (SUCCEEDED(hr))
    hr = factory ? factory->CreateObject(CLSID_CorrLogEntry, IIDOf<ICorrLogEntry>, reinterpret_cast<void**>(&entry))
                 : E_NOINTERFACE;
  CComQIPtr<vyFactoryManager::IRequireFactoryManager> needs(entry.p);
  if (SUCCEEDED(hr) && needs) hr = needs->SetFactoryManager(manager);
  CComQIPtr<vyMiddleLayerBusiness::IPersistentObject> persistent(entry.p);
  if (SUCCEEDED(hr)) hr = persistent ? persistent->Load(ObjectId(id)) : E_NOINTERFACE;
  return hr;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  const QStringList modes{QStringLiteral("read"), QStringLiteral("hold"), QStringLiteral("ask")};
  if (args.size() != 4 || !modes.contains(args[3])) {
    std::fputs("usage: corrlog_entrypeer <folder> <log id> read|hold|ask\n", stderr);
    return 2;
  }
  if (FAILED(CoInitialize(nullptr))) return 1;
  HRESULT hr = S_OK;
  {
    CComPtr<IFactoryManager> manager;
    CComPtr<ICorrLogEntry> entry;
    hr = LoadEntry(args[1], args[2].toLong(), manager, entry);
    if (FAILED(hr)) {
      std::printf("failed %08x\n", static_cast<unsigned>(hr));
    } else if (args[3] == QStringLiteral("read")) {
      for (const QString& line : corrlogtest::EntryText(entry)) std::printf("%s\n", line.toUtf8().constData());
    } else {
      hr = entry->BeginEdit();
      std::printf(SUCCEEDED(hr) ? "locked\n" : hr == VYIO_E_ROW_IN_USE ? "in use\n" : "failed %08x\n",
                  static_cast<unsigned>(hr));
    }
    std::fflush(stdout);
    if (SUCCEEDED(hr) && args[3] == QStringLiteral("hold")) {
      char line[16];
      while (std::fgets(line, sizeof line, stdin)) {
      }
    }
  }
  CoUninitialize();
  return SUCCEEDED(hr) ? 0 : 1;
}
