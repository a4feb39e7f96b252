// The correspondence log of a group's company: an entry with an attachment
// that a member saves in the company another member made, the others see
// and change.  Each member runs the host in a process of his own
// (testsupport/ordinaryusers.h).

#include "desktopsession.h"

#include "business/corrlog/ICorrLogEntry.h"
#include "com/bstr.h"
#include "com/errorinfo.h"
#include "com/runtime.h"
#include "core/suite/qzsuitemanager.h"
#include "host/defaultdata.h"
#include "suite/jobcostdata/fixture.h"
#include "suite/rightsstore.h"
#include "suite/dataaccess/vyStringCollection.h"
#include "suite/vyComUtils.h"
#include "suite/vyFactoryManager.h"
#include "vyDataAccess.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "testsupport/ordinaryusers.h"

#include <gtest/gtest.h>

#include <QFile>
#include <sys/stat.h>

namespace {

using vytest::DesktopSession;
using vyMiddleLayerBusiness::IPersistentObject;

constexpr long kJob = 1;  // the sample company's J-100

QString ErrorText() {
  CComPtr<IErrorInfo> info;
  CComBSTR text;
  if (GetErrorInfo(0, &info) == S_OK && info) (void)info->GetDescription(&text);
  return text.ToQString();
}

CComPtr<vyComUtils::IStringCollection> Texts(const QStringList& texts) {
  CComPtr<vyComUtils::IStringCollection> collection;
  EXPECT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &collection));
  long index = -1;
  for (const QString& text : texts)
    if (collection) EXPECT_EQ(S_OK, collection->Add(CComBSTR(text), &index));
  return collection;
}

QStringList TextsOf(vyComUtils::IStringCollection* collection) {
  QStringList texts;
  long count = 0;
  if (!collection || FAILED(collection->get_Count(&count))) return texts;
  for (long at = 0; at < count; ++at) {
    CComBSTR text;
    if (SUCCEEDED(collection->Item(at, &text))) texts << text.ToQString();
  }
  return texts;
}

// Gives an object of the log the suite's factory manager, as the log's
// windows give each object they make or walk to; false when it cannot be.
bool Adopt(IUnknown* object) {
  CComQIPtr<vyFactoryManager::IRequireFactoryManager> needs(object);
  CComQIPtr<IFactoryManager> manager(qzVYOrmoSuiteManager::GetFactory().p);
  return !needs || (manager && SUCCEEDED(needs->SetFactoryManager(manager)));
}

// An object of the log made through the suite's object factory; null when
// it is not.
template <class I>
CComPtr<I> LogObject(const CLSID& clsid) {
  CComPtr<IObjectFactory> factory = qzVYOrmoSuiteManager::GetFactory();
  CComPtr<I> made;
  if (!factory || FAILED(factory->CreateObject(clsid, IIDOf<I>, reinterpret_cast<void**>(&made))) || !made ||
      !Adopt(made))
    return {};
  return made;
}

// The entry whose subject is `subject`, walked to as the log window walks
// the entries; null when there is none.
CComPtr<ICorrLogEntry> EntryWithSubject(const QString& subject) {
  const auto set = LogObject<vyMiddleLayerBusiness::IPersistentObjectSet>(CLSID_CorrLogEntryContainer);
  if (!set) return {};
  long status = -1;
  CComPtr<vyMiddleLayerBusiness::IPersistentObjectIterator> at;
  if (FAILED(set->Begin(&status, &at)) || status != 0) return {};
  for (VARIANT_BOOL moved = VARIANT_TRUE; moved == VARIANT_TRUE;) {
    CComPtr<IPersistentObject> object;
    if (FAILED(at->get_Object(&object))) return {};
    CComQIPtr<ICorrLogEntry> entry(object.p);
    CComBSTR shown;
    if (entry && SUCCEEDED(entry->get_Subject(&shown)) && shown.ToQString() == subject && Adopt(entry))
      return CComPtr<ICorrLogEntry>(entry);
    if (FAILED(at->Next(&moved))) return {};
  }
  return {};
}

// Starts the host on the empty company the test names as the member who
// makes it, with umask 002: the host makes it a data folder, it takes the
// sample company's jobs and contacts, and the other member is given every
// right.
VYTEST_ACT(MakesTheCompany) {
  ::umask(002);
  const QString folder = vytest::ActValue("folder");
  DesktopSession session{DesktopSession::AsTheHost{folder}};
  ASSERT_TRUE(session.Started()) << session.Error().toStdString();
  const vysuite::jc::FixtureResult loaded = vysuite::jc::FixtureLoader(folder).LoadText(SampleCompanyFixture());
  ASSERT_TRUE(loaded.loaded) << loaded.error.toStdString();
  EXPECT_TRUE(vysuite::RightsStore(folder).GrantEveryRight(vytest::ActValue("member")));
}

// Saves a new entry of the job with the subject and the attachment the
// test names.
VYTEST_ACT(SavesAnEntryWithAnAttachment) {
  ::umask(002);
  DesktopSession session{DesktopSession::AsTheHost{vytest::ActValue("folder")}};
  ASSERT_TRUE(session.Started()) << session.Error().toStdString();
  CComPtr<ICorrLogEntry> entry = LogObject<ICorrLogEntry>(CLSID_CorrLogEntry);
  ASSERT_TRUE(entry);
  CComQIPtr<IPersistentObject> persistent(entry.p);
  ASSERT_EQ(S_OK, persistent->New()) << ErrorText().toStdString();
  EXPECT_EQ(S_OK, entry->put_JobID(kJob));
  EXPECT_EQ(S_OK, entry->put_Date(46000.0));
  EXPECT_EQ(S_OK, entry->put_Subject(CComBSTR(vytest::ActValue("subject"))));
  EXPECT_EQ(S_OK, entry->put_FileLinks(Texts({vytest::ActValue("attachment")})));
  EXPECT_EQ(S_OK, persistent->Save()) << ErrorText().toStdString();
}

// Finds the entry with the subject the test names and its attachments
// ("|" between two), then gives it another subject and one attachment more.
VYTEST_ACT(ChangesTheEntry) {
  ::umask(002);
  DesktopSession session{DesktopSession::AsTheHost{vytest::ActValue("folder")}};
  ASSERT_TRUE(session.Started()) << session.Error().toStdString();
  CComPtr<ICorrLogEntry> entry = EntryWithSubject(vytest::ActValue("subject"));
  ASSERT_TRUE(entry) << "no entry \"" << vytest::ActValue("subject").toStdString() << "\"";
  CComPtr<vyComUtils::IStringCollection> links;
  ASSERT_EQ(S_OK, entry->get_FileLinks(&links));
  QStringList attached = TextsOf(links);
  EXPECT_EQ(attached, vytest::ActValue("attachments").split(u'|'));
  ASSERT_EQ(S_OK, entry->BeginEdit()) << ErrorText().toStdString();
  EXPECT_EQ(S_OK, entry->put_Subject(CComBSTR(vytest::ActValue("changed"))));
  attached << vytest::ActValue("another");
  EXPECT_EQ(S_OK, entry->put_FileLinks(Texts(attached)));
  EXPECT_EQ(S_OK, CComQIPtr<IPersistentObject>(entry.p)->Save()) << ErrorText().toStdString();
}

TEST(SharedCompany, AnEntryOneMemberSavesWithAnAttachmentTheOthersSeeAndChange) {
  if (!vytest::CanActAs(vytest::OrdinaryUser::Second))
    GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  for (const mode_t mode : {02775, 03775}) {
    SCOPED_TRACE(QString::number(mode, 8).toStdString());
    const QString company = vytest::MakeGroupFolder(QStringLiteral("group company"), mode);
    ASSERT_TRUE(vytest::GiveTo(vytest::OrdinaryUser::First, company));
    ASSERT_EQ(::chmod(QFile::encodeName(company).constData(), mode), 0);
    ASSERT_TRUE(vytest::PassesAs(vytest::OrdinaryUser::First, "MakesTheCompany",
                                 {{"folder", company}, {"member", vytest::AccountNameOf(vytest::OrdinaryUser::Second)}}));
    const QString first = QStringLiteral("/jobs/harbour/pour-schedule.pdf");
    const QString second = QStringLiteral("/jobs/harbour/pour-schedule-2.pdf");
    ASSERT_TRUE(vytest::PassesAs(vytest::OrdinaryUser::Second, "SavesAnEntryWithAnAttachment",
                                 {{"folder", company}, {"subject", "Pour schedule"}, {"attachment", first}}));
    EXPECT_TRUE(vytest::PassesAs(vytest::OrdinaryUser::First, "ChangesTheEntry",
                                 {{"folder", company},
                                  {"subject", "Pour schedule"},
                                  {"attachments", first},
                                  {"changed", "Pour schedule, second week"},
                                  {"another", second}}));
    EXPECT_TRUE(vytest::PassesAs(vytest::OrdinaryUser::Second, "ChangesTheEntry",
                                 {{"folder", company},
                                  {"subject", "Pour schedule, second week"},
                                  {"attachments", first + u'|' + second},
                                  {"changed", "Pour schedule, agreed"},
                                  {"another", "/jobs/harbour/pour-agreed.pdf"}}));
  }
}

}  // namespace
