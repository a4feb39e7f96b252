/*
 * Prepares and clears the data folder that the log window's tests run over, and gives them entries
 * to work with. SetUp registers the component servers, writes a contact, two jobs and the lookup
 * lists, then connects the suite's object services to that folder, which NewObject relies on for
 * the entries. SavedEntry and LoadedEntry go through those objects, while AddJob writes its record
 * straight to the job file. TearDown drops the caches shared by the whole process, so that one
 * test's folder does not show through in the next.
 */
#include "logfolder.h"

#include "entryformuser.h"

#include "com/atlbase.h"
#include "com/bstr.h"
#include "com/registrar.h"
#include "com/runtime.h"
#include "core/contacts/qzaddressbook.h"
#include "core/lookups/qzjobdbcombo.h"
#include "core/records/jobrecords.h"
#include "core/suite/qzpreferredjob.h"
#include "corrlog/view/PropertyTypeInfoCache.h"
#include "suite/jobcostdata/fixture.h"
#include "suite/vyDataConnection.h"
#include "suite/vyFactoryManager.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "suite/vyOrmoSuiteManager.h"
#include "testsupport/testenv.h"
#include "vycommon/datafile.h"
#include "vycommon/status.h"
#include "vyDataAccess.h"

#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QPushButton>

// The test program's own COM module.
CComModule theModule;

namespace logtest {

namespace {

using sharedtest::ErrorText;
using vyMiddleLayerBusiness::IPersistentObject;

QString Component(const char* name) {
  return QDir(vytest::ComponentFolder()).filePath(QString::fromLatin1(name) + QStringLiteral(".so"));
}

}  // namespace

void LogFolder::SetUp() {
  JobCostFolder::SetUp();
  // The rest needs the folder the base prepares, and an ASSERT that fails in the base does not
  // stop this function by itself.
  if (HasFatalFailure()) return;
  for (const char* server : {"vyAddressBook", "Letterview"}) ASSERT_EQ(S_OK, RegisterServerLibrary(Component(server)));
  const auto loaded = vysuite::jc::FixtureLoader(Folder()).LoadText(
      QStringLiteral("[contacts]\nID | Name | Type | SortAs\nOWNER-1 | Harbour Owner | 1 | OWNER\n"));
  ASSERT_TRUE(loaded.loaded) << loaded.error.toStdString();
  AddJob(kHarbour, "Harbour Offices");
  AddJob(kTunnel, "Harbour Tunnel");
  QFile lists(QDir(Folder()).filePath(QStringLiteral("lookuplists.ini")));
  ASSERT_TRUE(lists.open(QIODevice::WriteOnly));
  lists.write("[646]\n1=Open\n2=Answered\n[600]\n1=Normal\n2=Urgent\n[647]\n1=Letter\n2=Drawing\n[648]\n1=\n2=E-mail\n");
  // Closing writes out what QFile still buffers, so the lists are complete on disk before anything
  // reads them.
  lists.close();
  // The suite's object services, as the host's factory manager has them.
  CComPtr<IDataConnection> connection;
  ASSERT_EQ(S_OK, CoCreateInstance(vyDataConnection::CLSID_DataConnection, nullptr, CLSCTX_ALL, &connection));
  ASSERT_EQ(S_OK, connection->Connect(CComBSTR(Folder())));
  CComPtr<IObjectInitializer> initializer;
  ASSERT_EQ(S_OK, CoCreateInstance(vyOrmoObjInitializer::CLSID_ObjInitializer, nullptr, CLSCTX_ALL, &initializer));
  // The initializer gets its connection before it is handed to the factory manager, so it is never
  // in use there without one.
  ASSERT_EQ(S_OK, CComQIPtr<vyDataConnection::IRequireDataConnection>(initializer.p)->put_DataConnection(connection));
  ASSERT_EQ(S_OK, FactoryManager()->AddInitializer(CComBSTR(QString::fromLatin1(vyOrmoObjInitializer::kObjInitializerProgId)),
                                                   initializer));
  // The sink is installed last, so the messages a test finds in it do not come from this
  // preparation.
  scopedSink_ = std::make_unique<hqmScopedMessageSink>(sink);
}

void LogFolder::TearDown() {
  // The sink comes out first, so the clearing that follows adds nothing to the messages recorded
  // for the test.
  scopedSink_.reset();
  PropertyTypeInfoCache::ReleaseEntryGrid();
  qzAddressBookInterface::Instance()->ClearCache();
  qzJobDBCombo::_ClearAllHandlers();
  qzPreferredJob::DeleteInstance();
  JobCostFolder::TearDown();
}

void LogFolder::AddJob(long id, const char* description, bool closed) {
  vyioDataFile file;
  ASSERT_EQ(vyioStatus::Success, file.OpenOrCreatePrenamed(QStringLiteral("QZM")));
  Job cursor(file, 0);
  cursor.Initialize();
  cursor.Data().JID = id;
  // The number is derived from the id, so different ids give different numbers: id 7 becomes
  // 100007.
  cursor.Data().JNUM = QString::number(100000 + id);
  cursor.Data().JDESC = QString::fromLatin1(description);
  // The name is built from the description and number, so both must be set before this line.
  cursor.Data().JNAME = qzJobDBCombo::GenerateJobName(cursor.Data().JDESC, cursor.Data().JNUM);
  if (closed) cursor.Data().JSTATUS = JobData::JobStatusClosed;
  ASSERT_EQ(vyioStatus::Success, cursor.Insert(nullptr));
}

long LogFolder::SavedEntry(long job, const char* subject, DATE date, const QString& link) {
  CComPtr<ICorrLogEntry> entry = NewObject<ICorrLogEntry>(CLSID_CorrLogEntry);
  EXPECT_TRUE(entry);
  // ASSERT cannot be used in a function that returns a value, so the failure is recorded and 0
  // returned, which is no entry's ID.
  if (!entry) return 0;
  EXPECT_EQ(S_OK, CComQIPtr<IPersistentObject>(entry.p)->New()) << ErrorText();
  EXPECT_EQ(S_OK, entry->put_JobID(job));
  EXPECT_EQ(S_OK, entry->put_Date(date));
  EXPECT_EQ(S_OK, entry->put_Subject(CComBSTR(QString::fromUtf8(subject))));
  EXPECT_EQ(S_OK, entry->put_From(CComBSTR(QString::fromLatin1(kOwner))));
  // Without a link the entry's file links are left as New made them, rather than set to an empty
  // collection.
  if (!link.isEmpty()) {
    CComPtr<vyComUtils::IStringCollection> links;
    EXPECT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &links));
    long index = -1;
    EXPECT_EQ(S_OK, links->Add(CComBSTR(link), &index));
    EXPECT_EQ(S_OK, entry->put_FileLinks(links));
  }
  EXPECT_EQ(S_OK, CComQIPtr<IPersistentObject>(entry.p)->Save()) << ErrorText();
  // The ID is read only after Save, since the entry is new until then.
  LONG id = 0;
  EXPECT_EQ(S_OK, entry->get_ID(&id));
  return id;
}

CComPtr<ICorrLogEntry> LogFolder::LoadedEntry(long id) {
  CComPtr<ICorrLogEntry> entry = NewObject<ICorrLogEntry>(CLSID_CorrLogEntry);
  // A failed Load is recorded as a test failure but the object is still returned; a null result
  // means that it could not be created.
  if (entry) EXPECT_EQ(S_OK, CComQIPtr<IPersistentObject>(entry.p)->Load(sharedtest::ObjectId(id))) << ErrorText();
  return entry;
}

QStringList LogFolder::PeerReads(long id) { return corrlogtest::PeerReads(Folder(), id); }

}  // namespace logtest
