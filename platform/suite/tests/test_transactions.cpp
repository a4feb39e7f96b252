// The job-cost transaction objects: transaction data filled field by field,
// batches committed (in one data-file transaction, waiting for another
// program's hold of the file once in all) and abandoned, a process killed
// inside an open batch, commitment locks between processes, and the
// commitment-item and completion-date changes that go in with a batch.

#include "suitetest.h"

#include "jobcostsample.h"
#include "suite/Costledge.h"
#include "suite/comerror.h"
#include "suite/jobcostdata/store.h"
#include "testsupport/busywait.h"
#include "testsupport/eventwait.h"
#include "testsupport/heldfiles.h"
#include "testsupport/ordinaryusers.h"
#include "testsupport/testenv.h"
#include "vycommon/dictionary.h"
#include "vycommon/heldwait.h"
#include "vycommon/status.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <functional>

namespace {

using namespace suitetest;
using Costledge::IJCTransactionData;
using Costledge::IJCTransactionManager;
using vysuite::jc::TableNamed;
using vysuite::jc::TableStore;

// Gives each test the sample job-cost data in its own set-up, plus helpers that build a
// transaction, drive a batch or start a second process. Results are read back with a TableStore
// and not asked of the manager under test, so a manager that merely reports success cannot pass.
class Transactions : public SuiteTest {
 protected:
  void SetUp() override {
    SuiteTest::SetUp();
    LoadSampleJobCost(Folder());
  }

  // Opens a new store and selects with no condition at each call, so a test sees what the file
  // holds at that moment. Callers take the rows in the order they were written: the last row is
  // the newest.
  std::vector<vysuite::jc::Row> written(const char* table = vysuite::jc::kTransactions) const {
    return TableStore(Folder(), TableNamed(table)).Select({});
  }

  // The setters' results are not looked at; a field that did not take shows later, as a refused
  // transaction or a wrong row. The type is fixed at 2 so that the commit test can look for it in
  // the file.
  static CComPtr<IJCTransactionData> transaction(const char* job, double amount, const char* costCode = "01-100") {
    auto data = CreateThroughFactory<IJCTransactionData>(Costledge::CLSID_JCTransactionData);
    data->put_Job(Text(job));
    data->put_CostCode(Text(costCode));
    data->put_Amount(amount);
    data->put_TransactionType(2);
    return data;
  }

  // Takes a plain IUnknown so that tests can also hand in null or an object of the wrong kind. The
  // warnings are dropped; only the result counts here.
  static HRESULT process(IJCTransactionManager* manager, IUnknown* data) {
    CComBSTR warnings;
    return manager->ProcessTransaction(data, &warnings);
  }

  // The job-cost file, where another program may hold it.
  QString jobCostFile() const {
    // canonicalFilePath gives an empty string for a file that does not exist, so this is of use
    // only once the sample data has been loaded.
    return QFileInfo(QDir(Folder()).filePath(vyioFileKinds::FileName(QString::fromLatin1(vysuite::jc::kJobCostFile))))
        .canonicalFilePath();
  }

  // A manager with an open batch of one transaction.
  static CComPtr<IJCTransactionManager> openBatchOfOne() {
    // The checks are EXPECT and not ASSERT because a fatal assertion can only return from a void
    // function, and this one returns the manager. A failure is noted and the caller still goes on.
    auto manager = CreateThroughFactory<IJCTransactionManager>(Costledge::CLSID_JCTransactionManager);
    EXPECT_EQ(S_OK, manager->OpenBatch());
    EXPECT_EQ(S_OK, process(manager, transaction("J-100", 7)));
    return manager;
  }

  // How long the batch's commit took, which must fail.
  static qint64 failedCommit(IJCTransactionManager* manager,
                             const std::function<void(const std::function<void()>&)>& asAnAct) {
    // The clock starts before the act is handed over, so the time includes whatever asAnAct needs
    // to run the commit. The commit must have run by the time asAnAct returns: it writes to locals
    // of this function by reference.
    QElapsedTimer clock;
    clock.start();
    // Starts as a success, so an asAnAct that never ran the commit fails the check below.
    HRESULT hr = S_OK;
    asAnAct([&] {
      long batch = 0;
      hr = manager->CommitBatch(&batch);
    });
    EXPECT_TRUE(FAILED(hr));
    return clock.elapsed();
  }

  // A second process of the job-cost client, started; its first line read.
  static QString start(QProcess& client, const QStringList& arguments) {
    // The client's first line is its word that it has reached the state the test needs, a lock
    // taken or a batch open. Waiting for it, two minutes at most, keeps the test from racing the
    // other process. If nothing comes the result is an empty string, which matches none of the
    // expected answers.
    client.start(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("vysuite_jcclient")), arguments);
    EXPECT_TRUE(client.waitForStarted());
    EXPECT_TRUE(client.waitForReadyRead(120000));
    return QString::fromUtf8(client.readLine()).trimmed();
  }
};

TEST_F(Transactions, TransactionDataKeepsItsFieldsUntilReset) {
  // The same checks run on an object made by class id and on one made by program id, so both
  // registrations must lead to a working object.
  for (auto data : {CreateThroughFactory<IJCTransactionData>(Costledge::CLSID_JCTransactionData),
                    CreateThroughFactory<IJCTransactionData>(Costledge::kJCTransactionDataProgId)}) {
    ASSERT_TRUE(data);
    data->put_Extra(Text("E1"));
    data->put_Units(2.5);
    data->put_CommitmentItem(3);
    CComBSTR extra;
    double units = 0;
    short item = 0;
    data->get_Extra(&extra);
    data->get_Units(&units);
    data->get_CommitmentItem(&item);
    EXPECT_EQ(extra.ToQString(), "E1");
    EXPECT_EQ(units, 2.5);
    EXPECT_EQ(item, 3);
    ASSERT_EQ(S_OK, data->Reset());
    // Frees the "E1" read before, as the getter writes a new string through the pointer. The units
    // are left at 2.5, so the 0.0 expected below must come from the getter.
    extra.Empty();
    data->get_Extra(&extra);
    data->get_Units(&units);
    EXPECT_EQ(extra.ToQString(), "");
    EXPECT_EQ(units, 0.0);
  }
  auto contract = CreateThroughFactory<Costledge::ICNTransactionData>(Costledge::kCNTransactionDataProgId);
  contract->put_SubcontractAmount(12.5);
  double amount = 0;
  contract->get_SubcontractAmount(&amount);
  EXPECT_EQ(amount, 12.5);
}

TEST_F(Transactions, ACommittedBatchIsWrittenWholeAndAnAbandonedOneNotAtAll) {
  // Both managers exist before the first pass begins. The second still gets batch 2 after the
  // first has committed batch 1, so the number cannot be settled when a manager is made.
  for (auto manager : {CreateThroughFactory<IJCTransactionManager>(Costledge::CLSID_JCTransactionManager),
                       CreateThroughFactory<IJCTransactionManager>(Costledge::kJCTransactionManagerProgId)}) {
    ASSERT_TRUE(manager);
    ASSERT_EQ(S_OK, manager->OpenBatch());
    ASSERT_EQ(S_OK, process(manager, transaction("J-100", 150.25)));
    ASSERT_EQ(S_OK, process(manager, transaction("J-100", -20, "02-200")));
    // Closing the transactions does not end the batch: both stay pending, and the commit below
    // still writes them.
    EXPECT_EQ(S_OK, manager->CloseTransactions());
    long pending = 0;
    manager->get_PendingCount(&pending);
    EXPECT_EQ(pending, 2);
    EXPECT_TRUE(written().empty() || written().size() == 2);  // the second manager finds the first's batch

    const size_t before = written().size();
    long batch = 0;
    ASSERT_EQ(S_OK, manager->CommitBatch(&batch));
    const auto rows = written();
    ASSERT_EQ(rows.size(), before + 2);
    // Each pass commits two rows, so the rows already there tell the number: 0 / 2 + 1 = 1 in the
    // first pass, 2 / 2 + 1 = 2 in the second.
    EXPECT_EQ(batch, static_cast<long>(before / 2 + 1));
    const auto& last = rows.back();
    EXPECT_EQ(last.Integer("Batch"), batch);
    EXPECT_EQ(last.Integer("Sequence"), 2);
    EXPECT_EQ(last.Text("CostCode"), "02-200");
    EXPECT_EQ(last.Real("Amount"), -20.0);
    EXPECT_EQ(last.Integer("TransactionType"), 2);

    // The same manager opens a further batch after its commit. The row count must stay at before +
    // 2, with nothing of the 999 in the file.
    ASSERT_EQ(S_OK, manager->OpenBatch());
    ASSERT_EQ(S_OK, process(manager, transaction("J-100", 999)));
    ASSERT_EQ(S_OK, manager->AbandonBatch());
    EXPECT_EQ(written().size(), before + 2);
    // With no batch open, abandoning answers S_FALSE. That is still a success code, so a FAILED()
    // test does not notice it.
    EXPECT_EQ(S_FALSE, manager->AbandonBatch());
  }
}

// The next batch follows the largest one in the file: in number order, past
// a batch 10 (which sorts before 9 as text).
TEST_F(Transactions, TheNextBatchFollowsTheLargestInNumberOrder) {
  auto manager = CreateThroughFactory<IJCTransactionManager>(Costledge::CLSID_JCTransactionManager);
  ASSERT_TRUE(manager);
  // Eleven batches are the fewest that show the rule: with 1 to 10 in the file, the largest as
  // text is 9, which would give 10 a second time and not 11.
  for (long expected = 1; expected <= 11; ++expected) {
    ASSERT_EQ(S_OK, manager->OpenBatch());
    ASSERT_EQ(S_OK, process(manager, transaction("J-100", static_cast<double>(expected))));
    long batch = 0;
    ASSERT_EQ(S_OK, manager->CommitBatch(&batch));
    EXPECT_EQ(expected, batch);
  }
  EXPECT_EQ(11u, written().size());
}

TEST_F(Transactions, ABatchRefusesWhatDoesNotBelongInIt) {
  auto manager = CreateThroughFactory<IJCTransactionManager>(Costledge::CLSID_JCTransactionManager);
  long batch = 0;
  // Without an open batch, processing, committing and closing each answer E_FAIL; bad data inside
  // an open batch answers E_INVALIDARG further down.
  EXPECT_EQ(E_FAIL, process(manager, transaction("J-100", 1)));
  EXPECT_EQ(E_FAIL, manager->CommitBatch(&batch));
  EXPECT_EQ(E_FAIL, manager->CloseTransactions());
  ASSERT_EQ(S_OK, manager->OpenBatch());
  // Opening twice is refused, yet the batch already open lives on: the calls below are turned down
  // for their data and no longer for want of a batch.
  EXPECT_EQ(E_FAIL, manager->OpenBatch());
  EXPECT_EQ(E_INVALIDARG, process(manager, transaction("", 1)));
  auto contract = CreateThroughFactory<Costledge::ICNTransactionData>(Costledge::CLSID_CNTransactionData);
  EXPECT_EQ(E_INVALIDARG, process(manager, contract));
  EXPECT_EQ(E_INVALIDARG, process(manager, nullptr));
  // Starts at -1 so that the 0 must have been written by the getter. None of the three refused
  // transactions was counted.
  long pending = -1;
  manager->get_PendingCount(&pending);
  EXPECT_EQ(pending, 0);
}

TEST_F(Transactions, ContractTransactionsGoToTheirOwnTable) {
  for (auto manager : {CreateThroughFactory<Costledge::ICNTransactionManager>(Costledge::CLSID_CNTransactionManager),
                       CreateThroughFactory<Costledge::ICNTransactionManager>(Costledge::kCNTransactionManagerProgId)}) {
    ASSERT_TRUE(manager);
    auto data = CreateThroughFactory<Costledge::ICNTransactionData>(Costledge::CLSID_CNTransactionData);
    data->put_Contract(Text("K-100"));
    data->put_ContractItem(Text("1"));
    data->put_Amount(500);
    ASSERT_EQ(S_OK, manager->OpenBatch());
    CComBSTR warnings;
    ASSERT_EQ(S_OK, manager->ProcessTransaction(data, &warnings));
    // The mirror of the job manager's refusal of contract data. The refused transaction does not
    // spoil the batch, which commits with its one good row.
    EXPECT_EQ(E_INVALIDARG, manager->ProcessTransaction(transaction("J-100", 1), &warnings));
    long batch = 0;
    ASSERT_EQ(S_OK, manager->CommitBatch(&batch));
  }
  const auto rows = written(vysuite::jc::kContractTransactions);
  // One row from each of the two passes, so the second row belongs to batch 2. The job-cost
  // transactions stay empty, which shows that the contract rows went to their own table alone.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].Integer("Batch"), 2);
  EXPECT_EQ(rows[1].Text("ContractItem"), "1");
  EXPECT_TRUE(written().empty());
}

TEST_F(Transactions, AProcessKilledInsideAnOpenBatchLeavesNothingOfIt) {
  QProcess client;
  ASSERT_EQ(start(client, {"batch", Folder(), "3"}), "open");
  // kill() gives the client no chance to abandon its batch or tidy up, so whatever it held has to
  // vanish with the process.
  client.kill();
  ASSERT_TRUE(client.waitForFinished());
  EXPECT_TRUE(written().empty());

  // A new batch must open, commit and get number 1: the killed one left neither a hold that blocks
  // others nor a used-up number.
  auto manager = CreateThroughFactory<IJCTransactionManager>(Costledge::CLSID_JCTransactionManager);
  ASSERT_EQ(S_OK, manager->OpenBatch());
  ASSERT_EQ(S_OK, process(manager, transaction("J-100", 7)));
  long batch = 0;
  ASSERT_EQ(S_OK, manager->CommitBatch(&batch));
  EXPECT_EQ(batch, 1);
  EXPECT_EQ(written().size(), 1u);
}

TEST_F(Transactions, ACommitmentLockedByAnotherProcessIsInUse) {
  QProcess client;
  ASSERT_EQ(start(client, {"lock", Folder(), "SC-001"}), "locked");

  auto manager = CreateThroughFactory<IJCTransactionManager>(Costledge::CLSID_JCTransactionManager);
  long inUse = -1;
  // A commitment held elsewhere is not an error: the call answers S_OK and tells the outcome
  // through inUse, so a caller has to look at both.
  ASSERT_EQ(S_OK, manager->LockCommitment(Text("SC-001"), &inUse));
  EXPECT_EQ(inUse, Costledge::CommitmentInUse);
  ASSERT_EQ(S_OK, manager->LockCommitment(Text("PO-002"), &inUse));  // another commitment is free
  EXPECT_EQ(inUse, Costledge::CommitmentLockedForCaller);

  client.closeWriteChannel();  // the client lets go and ends
  ASSERT_TRUE(client.waitForFinished(120000));
  ASSERT_EQ(S_OK, manager->LockCommitment(Text("SC-001"), &inUse));
  EXPECT_EQ(inUse, Costledge::CommitmentLockedForCaller);

  // The other way round: this manager now holds SC-001 and the second process is the one turned
  // away.
  QProcess second;
  EXPECT_EQ(start(second, {"lock", Folder(), "SC-001"}), "in use");
  second.closeWriteChannel();
  second.waitForFinished(120000);
  // One unlock is enough although this manager locked PO-002 and then SC-001; the next call finds
  // nothing held and answers S_FALSE.
  EXPECT_EQ(S_OK, manager->UnlockCommitment());
  EXPECT_EQ(S_FALSE, manager->UnlockCommitment());
}

// Another program began a write on the job-cost file (BEGIN IMMEDIATE) and
// holds it past the wait: the commit's tries of its transaction wait for
// it within one wait in all, as an act of a window and outside any (there
// at the wait's real length, which a try that waited anew would multiply);
// the commit fails, saying which file whose program holds, the batch stays
// open, and goes in once the other lets go.
TEST_F(Transactions, ACommitWaitsForAnotherProgramsWriteOnceInAll) {
  constexpr int kShortWaitMs = 1000;
  const struct {
    const char* what;
    int waitMs;
    std::function<void(const std::function<void()>&)> asAnAct;
  } cases[] = {
      {"outside any act", kVyioBusyWaitMs, [](const std::function<void()>& commit) { commit(); }},
      {"an act of the event loop", kShortWaitMs, &vytest::RunAsAnActOfTheEventLoop},
  };
  // One manager serves both cases. The second case commits the very batch that failed in the
  // first, so it also shows that a failed commit leaves the batch open.
  const CComPtr<IJCTransactionManager> manager = openBatchOfOne();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const vytest::BusyWaitOf wait(c.waitMs);
    // Declared after the wait, so it is destroyed first at the end of each pass: the file is let
    // go before the wait setting ends. The commit after the loop relies on that release.
    const vytest::OtherProcessHolds held(jobCostFile(), vytest::Hold::Immediate);
    ASSERT_TRUE(held.Holds());
    const qint64 took = failedCommit(manager, c.asAnAct);
    // Both bounds matter. With a wait of 1000 ms the commit must take at least 1000 and less than
    // 2000; two tries that each waited in full would reach the upper bound.
    EXPECT_GE(took, c.waitMs) << "the commit did not wait";
    EXPECT_LT(took, 2 * c.waitMs) << "its tries waited more than once";
    // Taken straight after the failed commit, before another call could leave a description of its
    // own. It must hold the file's name and the process id of this pass's holder.
    const QString why = vysuite::TakeErrorDescription();
    EXPECT_TRUE(why.contains(QFileInfo(jobCostFile()).fileName()) &&
                why.contains(QStringLiteral("(process %1)").arg(held.Pid())))
        << "the failure names neither the file held nor its holder: " << why.toStdString();
  }
  long batch = 0;
  ASSERT_EQ(S_OK, manager->CommitBatch(&batch));
  // Still number 1: the two failed commits used up no batch number and left no rows.
  EXPECT_EQ(batch, 1);
  EXPECT_EQ(written().size(), 1u);
}

// Commits a batch while another program holds the job-cost file, and is
// asked to end (as a SIGTERM asks the host) once its wait is said.
VYTEST_ACT_F(Transactions, IsAskedToEndWhileACommitWaits) {
  // The wait keeps its real length, so that a commit which ended early can be told from one that
  // waited in full.
  const vytest::RealBusyWait wait;
  const CComPtr<IJCTransactionManager> manager = openBatchOfOne();
  const vytest::OtherProcessHolds held(jobCostFile(), vytest::Hold::Immediate);
  ASSERT_TRUE(held.Holds());
  (void)vyioHeldWait::SetReporter([](vyioHeldWait::Phase phase, const QString&) {
    // The request comes from inside the wait's own report, so the commit is certain to be waiting
    // when it is asked to stop.
    if (phase == vyioHeldWait::Phase::Begins) vyioHeldWait::StopAll();
  });
  EXPECT_LT(failedCommit(manager, [](const std::function<void()>& commit) { commit(); }), kVyioBusyWaitMs)
      << "the commit's tries went on after the program was asked to end";
  (void)vyioHeldWait::SetReporter({});
  vytest::internal::ActDone();
}

TEST_F(Transactions, ACommitsWaitEndsAtOnceWhenTheProgramIsAskedToEnd) {
  // Runs the act above by its name, so the string has to match the name given there.
  EXPECT_TRUE(vytest::PassesAs(vytest::CaseUser(), "IsAskedToEndWhileACommitWaits"));
}

TEST_F(Transactions, TwoManagersOfOneProcessAreTwoUsersOfACommitment) {
  auto first = CreateThroughFactory<IJCTransactionManager>(Costledge::CLSID_JCTransactionManager);
  auto second = CreateThroughFactory<IJCTransactionManager>(Costledge::CLSID_JCTransactionManager);
  long inUse = -1;
  // Here 0 means that the caller got the lock and 1 that another user has it. The second manager
  // is refused although it lives in the same process, so the lock belongs to the manager and not
  // to the process.
  ASSERT_EQ(S_OK, first->LockCommitment(Text("SC-001"), &inUse));
  EXPECT_EQ(inUse, 0);
  ASSERT_EQ(S_OK, second->LockCommitment(Text("SC-001"), &inUse));
  EXPECT_EQ(inUse, 1);
  // Drops the only reference to the first manager, which ends it without any call to
  // UnlockCommitment.
  first.Release();  // a manager that goes away lets go
  ASSERT_EQ(S_OK, second->LockCommitment(Text("SC-001"), &inUse));
  EXPECT_EQ(inUse, 0);
  // inUse was 0 from the call before, so the 1 is written by the failing call. A caller that looks
  // only at inUse does not take an unknown commitment for one it has locked.
  EXPECT_EQ(VYIO_E_NO_SUCH_ROW, second->LockCommitment(Text("SC-404"), &inUse));
  EXPECT_EQ(inUse, 1);
}

TEST_F(Transactions, CommitmentItemChangesGoInWithTheBatchOrWhenApplied) {
  // Reads the commitment's items from the file, which keeps changes still waiting in the manager
  // apart from those written.
  auto items = [this](const char* commitment) {
    return TableStore(Folder(), TableNamed(vysuite::jc::kCommitmentItems))
        .Select({{"CommitmentID", vyioValue::FromText(commitment)}});
  };
  auto manager = CreateThroughFactory<IJCTransactionManager>(Costledge::CLSID_JCTransactionManager);
  // One data object serves all the calls below; only its item and document id are changed between
  // them, and the other fields carry over.
  auto change = transaction("J-100", 300, "03-300");
  change->put_Commitment(Text("SC-001"));
  change->put_CommitmentItem(1);
  change->put_CCODDocumentID(77);
  long index = 0;
  EXPECT_EQ(E_FAIL, manager->UpdateCommitmentItemCCOIndexes(Costledge::CommitmentChangeReindex, change, &index));
  ASSERT_EQ(S_OK, manager->OpenBatch());
  ASSERT_EQ(S_OK, manager->UpdateCommitmentItemCCOIndexes(Costledge::CommitmentChangeReindex, change, &index));
  EXPECT_EQ(index, 1);
  // Item 0 means that the change names no item. The sample has one item for SC-001, so the new
  // ones are numbered 2, 3 and 4: changes still waiting in the batch count, though the file does
  // not have them yet.
  change->put_CommitmentItem(0);
  change->put_CCODDocumentID(78);
  ASSERT_EQ(S_OK, manager->UpdateCommitmentItemCCOIndexes(Costledge::CommitmentChangeCreateItem, change, &index));
  EXPECT_EQ(index, 2);
  ASSERT_EQ(S_OK, manager->UpdateCommitmentItemCCOIndexes(Costledge::CommitmentChangeCreateItem, change, &index));
  EXPECT_EQ(index, 3);
  // A change without an item makes one whatever the bits say.
  ASSERT_EQ(S_OK, manager->UpdateCommitmentItemCCOIndexes(0, change, &index));
  EXPECT_EQ(index, 4);
  // No item 9 exists in the file or among the waiting ones, so it cannot be reindexed. The refusal
  // leaves the batch open to be abandoned.
  change->put_CommitmentItem(9);
  EXPECT_EQ(VYIO_E_NO_SUCH_ROW, manager->UpdateCommitmentItemCCOIndexes(Costledge::CommitmentChangeReindex, change, &index));
  ASSERT_EQ(items("SC-001").size(), 1u);  // nothing written yet
  ASSERT_EQ(S_OK, manager->AbandonBatch());

  ASSERT_EQ(S_OK, manager->OpenBatch());
  change->put_CommitmentItem(0);
  ASSERT_EQ(S_OK, manager->UpdateCommitmentItemCCOIndexes(Costledge::CommitmentChangeCreateItem, change, &index));
  // Number 2 again: the items of the abandoned batch gave their numbers back.
  EXPECT_EQ(index, 2);
  // Writes the waiting item changes at once, ahead of any commit, and leaves the batch open for
  // the reindex that follows.
  ASSERT_EQ(S_OK, manager->ApplyCommitmentChanges());
  auto now = items("SC-001");
  ASSERT_EQ(now.size(), 2u);
  // The new item takes the document id as its CCOIndex and the cost code of the change. The
  // change's amount of 300 does not become a unit cost, which stays 0.
  EXPECT_EQ(now[1].Integer("CCOIndex"), 78);
  EXPECT_EQ(now[1].Text("CostCodeID"), "03-300");
  EXPECT_EQ(now[1].Real("UnitCost"), 0.0);
  change->put_CommitmentItem(1);
  ASSERT_EQ(S_OK, manager->UpdateCommitmentItemCCOIndexes(Costledge::CommitmentChangeReindex, change, &index));
  long batch = 0;
  // This batch has no transactions, only item changes, and still commits. Item 1 now carries 78,
  // the id last set on the shared data object.
  ASSERT_EQ(S_OK, manager->CommitBatch(&batch));
  now = items("SC-001");
  EXPECT_EQ(now[0].Integer("CCOIndex"), 78);
  EXPECT_EQ(now[0].Text("Description"), "Rough-in");  // the rest of the item is kept
}

TEST_F(Transactions, ACompletionDateGoesInWithTheBatch) {
  auto manager = CreateThroughFactory<IJCTransactionManager>(Costledge::CLSID_JCTransactionManager);
  DATE date = 0;
  // Like a transaction, a completion date needs an open batch to go into.
  EXPECT_EQ(E_FAIL, manager->put_CompletionDate(Text("J-100"), 46100));
  ASSERT_EQ(S_OK, manager->OpenBatch());
  ASSERT_EQ(S_OK, manager->put_CompletionDate(Text("J-100"), 46100));
  EXPECT_EQ(VYIO_E_NO_SUCH_ROW, manager->put_CompletionDate(Text("J-999"), 46100));
  // The manager answers with the date waiting in its own batch. The refused J-999 has not
  // disturbed it.
  ASSERT_EQ(S_OK, manager->get_CompletionDate(Text("J-100"), &date));
  EXPECT_EQ(date, 46100.0);
  manager->AbandonBatch();
  ASSERT_EQ(S_OK, manager->get_CompletionDate(Text("J-100"), &date));
  // After the abandon the getter is back at the sample's 46000, so the 46100 was never more than a
  // waiting change.
  EXPECT_EQ(date, 46000.0);
  ASSERT_EQ(S_OK, manager->OpenBatch());
  ASSERT_EQ(S_OK, manager->put_CompletionDate(Text("J-100"), 46200));
  long batch = 0;
  ASSERT_EQ(S_OK, manager->CommitBatch(&batch));
  // Read from the jobs table itself, since the getter also answers with dates not yet written. The
  // name is checked to show that the rest of the job's row is kept.
  const auto job = TableStore(Folder(), TableNamed(vysuite::jc::kJobs)).Find({{"JobID", vyioValue::FromText("J-100")}});
  ASSERT_TRUE(job);
  EXPECT_EQ(job->Real("RevisedCompletionDate"), 46200.0);
  EXPECT_EQ(job->Text("Name"), "Harbour Offices");
}

}  // namespace
