// A second process for the job-cost tests: holds a lock on a commitment, or
// a batch that is open, until its input ends (or it is killed), and says on
// its output when it holds it; or writes a cost code's description without
// waiting for any other user of the file.
//
//   vysuite_jcclient lock <data folder> <commitment>   prints "locked" or "in use"
//   vysuite_jcclient batch <data folder> <count>       prints "open"
//   vysuite_jcclient describe <data folder> <job>/<cost code>/<description>
//                                                      prints "written" or the failure

#include "com/atlbase.h"
#include "com/bstr.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "suite/Costledge.h"
#include "suite/jobcostdata/store.h"
#include "vycommon/datafile.h"
#include "vycommon/paths.h"

#include <QCoreApplication>
#include <QTextStream>

#include <iostream>
#include <string>

CComModule theModule;

namespace {

template <class I>
CComPtr<I> create(const CLSID& clsid) {
  CComPtr<I> object;
  CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IIDOf<I>, reinterpret_cast<void**>(&object));
  return object;
}

int holdLock(const QString& commitment, QTextStream& out) {
  auto manager = create<Costledge::IJCTransactionManager>(Costledge::CLSID_JCTransactionManager);
  long inUse = -1;
  if (!manager || FAILED(manager->LockCommitment(CComBSTR(commitment), &inUse))) return 3;
  out << (inUse == Costledge::CommitmentLockedForCaller ? "locked" : "in use") << Qt::endl;
  std::string line;
  std::getline(std::cin, line);
  return 0;
}

int holdBatch(int count, QTextStream& out) {
  auto manager = create<Costledge::IJCTransactionManager>(Costledge::CLSID_JCTransactionManager);
  if (!manager || FAILED(manager->OpenBatch())) return 3;
  for (int i = 0; i < count; ++i) {
    auto data = create<Costledge::IJCTransactionData>(Costledge::CLSID_JCTransactionData);
    data->put_Job(CComBSTR(QStringLiteral("J-100")));
    data->put_Amount(100.0 + i);
    BSTR warnings = nullptr;
    if (FAILED(manager->ProcessTransaction(data, &warnings))) return 4;
    SysFreeString(warnings);
  }
  out << "open" << Qt::endl;
  std::string line;
  std::getline(std::cin, line);
  return 0;
}

// A write that finds the file busy fails at once rather than waiting.
int describe(const QString& folder, const QString& what, QTextStream& out) {
  const QStringList parts = what.split(u'/');
  if (parts.size() != 3) return 2;
  vyioSetBusyTimeout(0);
  vysuite::jc::Row row;
  row.SetText(QStringLiteral("JobID"), parts[0]);
  row.SetText(QStringLiteral("ExtraID"), QString());
  row.SetText(QStringLiteral("CostCodeID"), parts[1]);
  row.SetText(QStringLiteral("Description"), parts[2]);
  const HRESULT hr = vysuite::jc::TableStore(folder, vysuite::jc::TableNamed(vysuite::jc::kCostCodes)).Write(row);
  if (SUCCEEDED(hr)) out << "written" << Qt::endl;
  else out << "failed " << Qt::hex << static_cast<unsigned>(hr) << Qt::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = app.arguments();
  if (arguments.size() != 4) return 2;
  vyPath::SetDataFolder(arguments[2]);
  QTextStream out(stdout);
  CoInitialize(nullptr);
  const int exitCode = arguments[1] == QLatin1String("lock")    ? holdLock(arguments[3], out)
                       : arguments[1] == QLatin1String("batch")    ? holdBatch(arguments[3].toInt(), out)
                       : arguments[1] == QLatin1String("describe") ? describe(arguments[2], arguments[3], out)
                                                                   : 2;
  CoUninitialize();
  return exitCode;
}
