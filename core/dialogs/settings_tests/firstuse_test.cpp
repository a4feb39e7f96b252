// The first use of the module's data files from the settings dialog: a new
// document file registers the address-book subscriptions and fills the
// custom-description defaults; a refused registration shows "Cannot launch"
// and leaves no document file; a new master file's first save updates the
// old default wording of nine custom descriptions.

#include "settingstest.h"

#include "suite/jobcostdata/store.h"
#include "suite/jobcostdata/tables.h"
#include "suite/vyAddressBook.h"
#include "vycommon/controlfile.h"

#include <QDir>
#include <QFileInfo>

namespace {

using settingstest::SettingsTest;
using settingstest::TestSettingsDlg;
using settingstest::WriteControlFile;

// A subscription that a test scripts: it can refuse the pair collection or
// the save, and it records what it was given.
struct Script {
  // Makes LoadFromPairs answer E_NOTIMPL, which drives the caller to set the values one by one.
  bool refusePairs = false;
  // Makes Save answer E_ACCESSDENIED, so the registration as a whole fails.
  bool refuseSave = false;
  // The calls in the order they came, with their value where there is one, for example "Owner=QZ".
  std::vector<QString> calls;
};
// One shared script, because the subscription objects are made through the class factory and a
// test never holds one itself. It outlives each test, so it has to be reset before use.
Script& TheScript() {
  static Script script;
  return script;
}

// Takes the place of the address book's subscription class. It stores nothing: each call is noted
// in the shared script and succeeds unless the script says otherwise.
class CScriptedSubscription : public CComObjectRootEx<CComSingleThreadModel>,
                              public CComCoClass<CScriptedSubscription, &vyAddressBook::CLSID_ABSubscription>,
                              public IDispatchImpl<vyAddressBook::IABSubscription> {
 public:
  VY_COM_INTERFACES(CScriptedSubscription, VY_COM_ENTRY(vyAddressBook::IABSubscription),
                    VY_COM_ENTRY2(IDispatch, vyAddressBook::IABSubscription))

  HRESULT NewObject() override { return Record("NewObject"); }
  HRESULT LoadFromPairs(VARIANT pairs) override {
    // Notes whether the pairs came as an object, and does so before any refusal, so a refused
    // attempt also shows in the list.
    Record(pairs.vt == VT_DISPATCH ? "LoadFromPairs(dispatch)" : "LoadFromPairs(other)");
    return TheScript().refusePairs ? E_NOTIMPL : S_OK;
  }
  HRESULT Save() override {
    Record("Save");
    return TheScript().refuseSave ? E_ACCESSDENIED : S_OK;
  }
  HRESULT put_PublishingApplicationID(BSTR id) override { return Record("PublishingApplicationID", id); }
  HRESULT put_InterfaceID(BSTR id) override { return Record("InterfaceID", id); }
  HRESULT put_ClassID(BSTR id) override { return Record("ClassID", id); }
  HRESULT put_Owner(BSTR owner) override { return Record("Owner", owner); }
  HRESULT put_Description(BSTR description) override { return Record("Description", description); }
  // The number is turned into text so that it can go through the same recorder as the string
  // values.
  HRESULT put_Enabled(long enabled) override { return Record("Enabled", CComBSTR(QString::number(enabled))); }

 private:
  static HRESULT Record(const char* call, BSTR value = nullptr) {
    // Both parts go into one arg call, so a percent sign in a value is not taken for another place
    // marker.
    TheScript().calls.push_back(value ? QStringLiteral("%1=%2").arg(QString::fromLatin1(call), QStringFromBSTR(value))
                                      : QString::fromLatin1(call));
    return S_OK;
  }
};

// Built on SettingsTest directly: SettingsDialog would already have made the data files whose
// first creation is tested here.
class FirstUse : public SettingsTest {
 protected:
  void UseScriptedSubscription() {
    // Clears what an earlier test left behind. Set any refusal after this call, or it is wiped
    // out.
    TheScript() = Script();
    CComObjectNoLock<CComClassFactory>* factory = nullptr;
    ASSERT_EQ(S_OK, CComObjectNoLock<CComClassFactory>::CreateInstance(&factory));
    // Keeps the factory alive until the registration has taken its own reference.
    CComPtr<IUnknown> held(factory->GetUnknown());
    factory->SetCreator(&CScriptedSubscription::CreateInstance, &theModule);
    ASSERT_EQ(S_OK, CoRegisterClassObject(vyAddressBook::CLSID_ABSubscription, held, CLSCTX_ALL, 0, &cookie_));
  }
  void UseRealSubscription() {
    // A zero cookie means nothing is registered, so calling this twice, once in a test and again
    // in TearDown, does no harm.
    if (cookie_) CoRevokeClassObject(cookie_);
    cookie_ = 0;
  }
  void TearDown() override {
    // Revoked before the base cleans up; otherwise the next test would still be given the scripted
    // class.
    UseRealSubscription();
    SettingsTest::TearDown();
  }

  std::vector<vysuite::jc::Row> Subscriptions() const {
    return vysuite::jc::TableStore(Folder(), vysuite::jc::TableNamed(vysuite::jc::kABSubscriptions)).Select({});
  }

  DWORD cookie_ = 0;
};

TEST_F(FirstUse, OpeningWithoutTheDocumentFileMakesItSubscribesAndFillsTheDefaults) {
  {
    // The inner block ends the dialog before the files and tables are looked at.
    TestSettingsDlg dialog;
    ASSERT_TRUE(dialog.OpenFiles());
    EXPECT_TRUE(dialog.MasterFileCreated());
    ASSERT_TRUE(dialog.ReadSettings());
  }
  EXPECT_TRUE(QFileInfo::exists(DocumentPath()));
  EXPECT_TRUE(QFileInfo::exists(MasterPath()));
  EXPECT_TRUE(sink.shown.empty());

  const auto rows = Subscriptions();
  ASSERT_EQ(rows.size(), 2u);
  // Collected by interface id, so the check does not depend on the order of the two rows.
  std::map<QString, QString> descriptions;
  for (const auto& row : rows) {
    descriptions[row.Text("InterfaceID")] = row.Text("Description");
    // The table holds the id in capitals, "4F97", while the dialog hands it over as "4f97".
    EXPECT_EQ(row.Text("PublishingApplicationID"), "{5E986E7E-85A2-4F97-A009-C9A517516C2B}");
    EXPECT_EQ(row.Text("PublishingApplicationCategory"), "");
    EXPECT_EQ(row.Text("ClassID"), "{90B1FEDC-1EA7-4CB9-A344-117663D441AC}");
    EXPECT_EQ(row.Text("Owner"), "QZ");
    EXPECT_EQ(row.Integer("Enabled"), 1);
  }
  EXPECT_EQ(descriptions["{26CF969E-80D1-49A9-A17A-20EDD2C44ADF}"], "QZ Contact Existence check");
  EXPECT_EQ(descriptions["{97184771-0B72-49ED-9A70-8E4FDF52B782}"], "QZ AB Compatibility check");

  ASSERT_EQ(xc_open_control_file(0), 0);
  xc_section_def def;
  ASSERT_EQ(xc_get_section_def(607, 0, def), 0);
  EXPECT_EQ(def.description, "revision");
  ASSERT_EQ(xc_get_section_def(463, 0, def), 0);
  EXPECT_EQ(def.description, "custom number");
  xc_close_control_file();

  // The files exist now: a second opening sets nothing up again.
  TestSettingsDlg again;
  ASSERT_TRUE(again.OpenFiles());
  EXPECT_FALSE(again.MasterFileCreated());
  // Still two rows: the second opening did not register the subscriptions again.
  EXPECT_EQ(Subscriptions().size(), 2u);
}

TEST_F(FirstUse, ARefusedSubscriptionShowsCannotLaunchAndIsTriedAgainNextTime) {
  UseScriptedSubscription();
  TheScript().refuseSave = true;
  {
    TestSettingsDlg dialog;
    EXPECT_FALSE(dialog.OpenFiles());
  }
  ASSERT_EQ(sink.shown.size(), 1u);
  EXPECT_TRUE(sink.shown[0].text.startsWith("Cannot launch QZ Settings.")) << sink.shown[0].text.toStdString();
  // The new document file is gone, and nothing else was made.
  EXPECT_FALSE(QFileInfo::exists(DocumentPath()));
  // The subscriptions come before the master file and the custom descriptions, so a refusal leaves
  // neither a master file nor a text for section 607.
  EXPECT_FALSE(QFileInfo::exists(MasterPath()));
  ASSERT_EQ(xc_open_control_file(0), 0);
  xc_section_def def;
  ASSERT_EQ(xc_get_section_def(607, 0, def), 0);
  EXPECT_TRUE(def.description.isEmpty());
  xc_close_control_file();

  // With the scripted class revoked, the retry reaches the real one. It can start over because the
  // failed attempt removed its document file.
  UseRealSubscription();
  TestSettingsDlg retry;
  EXPECT_TRUE(retry.OpenFiles());
  EXPECT_EQ(Subscriptions().size(), 2u);
}

TEST_F(FirstUse, ASubscriptionThatRefusesThePairsGetsTheValuesOneByOne) {
  UseScriptedSubscription();
  TheScript().refusePairs = true;
  TestSettingsDlg dialog;
  // Runs one registration step by itself, without opening any data files.
  ASSERT_TRUE(dialog.RunSubscribeCanDelete());
  // After the refused pairs the caller starts a new object, sets all six values and saves, so the
  // refusal costs no data and shows no message.
  const std::vector<QString> expected{"LoadFromPairs(dispatch)",
                                      "NewObject",
                                      "PublishingApplicationID={5E986E7E-85A2-4f97-A009-C9A517516C2B}",
                                      "InterfaceID={26CF969E-80D1-49A9-A17A-20EDD2C44ADF}",
                                      "ClassID={90B1FEDC-1EA7-4CB9-A344-117663D441AC}",
                                      "Owner=QZ",
                                      "Description=QZ Contact Existence check",
                                      "Enabled=1",
                                      "Save"};
  EXPECT_EQ(TheScript().calls, expected);

  // Taking the pairs, it gets only the owner, description and flag set.
  TheScript() = Script();
  ASSERT_TRUE(dialog.RunSubscribeCompatibility());
  EXPECT_EQ(TheScript().calls, (std::vector<QString>{"LoadFromPairs(dispatch)", "Owner=QZ",
                                                      "Description=QZ AB Compatibility check", "Enabled=1", "Save"}));
  EXPECT_TRUE(sink.shown.empty());
}

TEST_F(FirstUse, TheOldDefaultWordingGivesWayButTheCompanysOwnStays) {
  WriteControlFile(Folder(),
                   {{QStringLiteral("section536/description"), QStringLiteral("POTENTIAL co")},  // the old wording
                    {QStringLiteral("section536/width"), 12},                                   // in another case
                    {QStringLiteral("section537/description"), QStringLiteral("Pending")},     // the company's own
                    {QStringLiteral("section537/width"), 9},
                    {QStringLiteral("keyformat684/width"), 18},  // 684 has no text: the suite's defaults
                    {QStringLiteral("keyformat684/capitals"), true}});
  TestSettingsDlg dialog;
  dialog.RunUpdateCustomDescriptions();

  ASSERT_EQ(xc_open_control_file(0), 0);
  struct Expected {
    short field;
    const char* text;
    short width;
    bool capitals;
  };
  // The trace: 536 matches the old wording whatever its case, so it becomes "potential" and keeps
  // width 12. 537 differs and stays "Pending". 684 had a width and capitals but no text, so it
  // gets the default text and keeps 18 and true. 594 and 599 were not in the file and come out
  // with their default texts and width 25.
  for (const Expected& expected : {Expected{536, "potential", 12, false}, Expected{537, "Pending", 9, false},
                                   Expected{684, "misc. text", 18, true}, Expected{594, "back charge", 25, false},
                                   Expected{599, "misc. amount", 25, false}}) {
    // A new definition for each field, so nothing read for one can pass for the next.
    xc_section_def def;
    ASSERT_EQ(xc_get_section_def(expected.field, 0, def), 0);
    EXPECT_EQ(def.description, expected.text) << expected.field;
    EXPECT_EQ(def.width, expected.width) << expected.field;
    EXPECT_EQ(def.capitals, expected.capitals) << expected.field;
  }
  xc_close_control_file();
}

}  // namespace
