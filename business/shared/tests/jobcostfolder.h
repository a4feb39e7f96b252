// A fresh data folder with the document file and a small job-cost file, the
// suite's servers and the business library registered, a connection to the
// folder and a factory manager that the suite manager hands out as the
// process's object factory; job-cost and contract transaction managers with
// an open batch, and the transactions read back once a batch is written.
#pragma once

#include "com/bstr.h"
#include "com/ptr.h"
#include "com/variant.h"
#include "suite/Costledge.h"
#include "suite/jobcostdata/store.h"
#include "suite/vyDataConnection.h"
#include "suite/vyFactoryManager.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace sharedtest {

class JobCostFolder : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  IFactoryManager* FactoryManager() const { return manager_; }
  const QString& Folder() const { return folder_; }
  // Switches an application of the suite on or off in the folder.
  void SetInstalled(const char* application, bool installed);

  // A new object of the business library made by the factory manager.
  template <class I>
  CComPtr<I> NewObject(const CLSID& clsid) {
    CComPtr<I> made;
    EXPECT_EQ(S_OK, CreateObject(clsid, IIDOf<I>, reinterpret_cast<void**>(&made)));
    return made;
  }
  HRESULT CreateObject(const CLSID& clsid, const IID& iid, void** made);

  // Transaction managers with an open batch.
  CComPtr<Costledge::IJCTransactionManager> OpenJobCostBatch();
  CComPtr<Costledge::ICNTransactionManager> OpenContractBatch();
  // Commits a manager's batch and reads back the rows it wrote to the table,
  // in the order they were processed.
  std::vector<vysuite::jc::Row> Written(Costledge::ITransactionBatch* batch, const char* table);

 private:
  QString folder_;
  CComPtr<IDataConnection> connection_;
  CComPtr<IFactoryManager> manager_;
};

// The object key of a record: a pair collection "ID" = id, as a load or a
// find takes it.
CComVariant ObjectId(long id);

// The description of the thread's error info, to say why a call failed.
std::string ErrorText();

// A text as a transaction's value.
inline CComVariant Text(const char16_t* text) { return CComVariant(CComBSTR(text)); }
// A written row's column as text, number or integer.
inline QString TextOf(const vysuite::jc::Row& row, const char* column) { return row.Text(QString::fromLatin1(column)); }
inline double RealOf(const vysuite::jc::Row& row, const char* column) { return row.Real(QString::fromLatin1(column)); }
inline long IntegerOf(const vysuite::jc::Row& row, const char* column) { return row.Integer(QString::fromLatin1(column)); }

}  // namespace sharedtest
