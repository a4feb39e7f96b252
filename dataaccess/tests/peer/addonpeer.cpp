// A second user of the add-on data source, in a process of its own, for the
// locking tests across processes.  It reads commands from its standard
// input, one a line, and answers each with one line "ok <hresult in hex>"
// (and the answer's value where there is one):
//
//   open <folder>      connect to the data folder and open an add-on data source
//   openevents <folder>  the same with a change-event data source
//   openprogid <progid> <folder>  the same with the data source of that ProgID
//   insert <id>        add a row with that id in job 1 and save it
//   describe <text>    write the description of the current row and save it
//   delete             delete the current row
//   mode <n>           put the locking mode
//   find <id>          stand on the add-on with that id: "ok <hr> <found 0/1>"
//   lock / unlock      lock or unlock the current row
//   islocked           "ok <hr> <locked 0/1>"
//   price <amount>     write the price of the current row and save it
//   quit
//
// The registry and module paths come from the environment of the test that
// starts it.

#include "com/ptr.h"
#include "com/runtime.h"
#include "dataaccess/Alterstore_i.h"
#include "suite/vyDataConnection.h"
#include "vyDataAccess.h"
#include "vycommon/paths.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

namespace {

using vyMiddleLayerDataAccess::IDataSource;
using vyMiddleLayerDataAccess::ISupportLocking;

class Peer {
 public:
  QString Run(const QString& command, const QString& argument) {
    if (command == "open") return Answer(Open(argument, CLSID_AddonDataSource));
    if (command == "openevents") return Answer(Open(argument, CLSID_ChangeEventDataSource));
    if (command == "openprogid") {
      CLSID clsid{};
      const HRESULT hr = CLSIDFromProgID(argument.section(u' ', 0, 0), &clsid);
      return Answer(FAILED(hr) ? hr : Open(argument.section(u' ', 1), clsid));
    }
    if (!source_) return Answer(E_FAIL);
    if (command == "mode") return Answer(Locking()->put_LockingMode(argument.toLong()));
    if (command == "find") {
      VARIANT_BOOL found = VARIANT_FALSE;
      const HRESULT hr = source_->FindRowEQ(CComVariant(argument.toLong()), &found);
      return Answer(hr) + (found == VARIANT_TRUE ? " 1" : " 0");
    }
    if (command == "lock") return Answer(Locking()->LockRow());
    if (command == "unlock") return Answer(Locking()->UnlockRow());
    if (command == "islocked") {
      VARIANT_BOOL locked = VARIANT_FALSE;
      const HRESULT hr = Locking()->IsLocked(&locked);
      return Answer(hr) + (locked == VARIANT_TRUE ? " 1" : " 0");
    }
    if (command == "price") {
      HRESULT hr = source_->SetColumnValue(CComBSTR(QStringLiteral("Price")), CComVariant(argument.toDouble()));
      if (SUCCEEDED(hr)) hr = source_->SaveRow();
      return Answer(hr);
    }
    if (command == "insert") {
      HRESULT hr = source_->AddNewRow();
      if (SUCCEEDED(hr)) hr = source_->SetColumnValue(CComBSTR(QStringLiteral("ID")), CComVariant(argument.toLong()));
      if (SUCCEEDED(hr)) hr = source_->SetColumnValue(CComBSTR(QStringLiteral("QZJobID")), CComVariant(1L));
      if (SUCCEEDED(hr)) hr = source_->SaveRow();
      return Answer(hr);
    }
    if (command == "describe") {
      HRESULT hr = source_->SetColumnValue(CComBSTR(QStringLiteral("Description")), CComVariant(CComBSTR(argument)));
      if (SUCCEEDED(hr)) hr = source_->SaveRow();
      return Answer(hr);
    }
    if (command == "delete") return Answer(source_->DeleteRow());
    return Answer(E_INVALIDARG);
  }

  void Close() {
    if (source_) source_->Close();
    source_.Release();
    connection_.Release();
  }

 private:
  static QString Answer(HRESULT hr) {
    return QStringLiteral("ok ") + QString::number(static_cast<quint32>(hr), 16);
  }

  HRESULT Open(const QString& folder, const CLSID& clsid) {
    vyPath::SetDataFolder(folder);
    HRESULT hr = CoCreateInstance(vyDataConnection::CLSID_DataConnection, nullptr, CLSCTX_ALL, &connection_);
    if (SUCCEEDED(hr)) hr = connection_->Connect(CComBSTR(folder));
    if (SUCCEEDED(hr)) hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, &source_);
    if (FAILED(hr)) return hr;
    CComQIPtr<vyDataConnection::IRequireDataConnection> needs(source_.p);
    hr = needs ? needs->put_DataConnection(connection_) : E_NOINTERFACE;
    return SUCCEEDED(hr) ? source_->Open() : hr;
  }

  CComQIPtr<ISupportLocking> Locking() const { return CComQIPtr<ISupportLocking>(source_.p); }

  CComPtr<IDataConnection> connection_;
  CComPtr<IDataSource> source_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (FAILED(CoInitialize(nullptr))) return 1;
  QTextStream in(stdin);
  QTextStream out(stdout);
  {
    Peer peer;
    QString line;
    while (in.readLineInto(&line)) {
      const QString command = line.section(u' ', 0, 0);
      if (command == "quit") break;
      out << peer.Run(command, line.section(u' ', 1)) << Qt::endl;
    }
    peer.Close();
  }
  CoUninitialize();
  return 0;
}
