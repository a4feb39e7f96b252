// Every class the business library serves, from a clean registration: its
// registry keys and ProgIDs, its creation by CLSID and by ProgID (or its
// refusal, for a class registered without a class object), and the host's
// list of the library with its version.  A class joins by one line of the
// table.
#include "com/ptr.h"
#include "com/runtime.h"
#include "testsupport/componenttest.h"
#include "testsupport/testenv.h"
#include "win/module.h"
#include "win/registry.h"

#include <QDir>
#include <QProcess>
#include <algorithm>
#include <cstring>

namespace {

// Describes one class as the registry and the host should show it, and is the row type of the
// table that drives nearly all the tests here. The tests walk the table and compare registry keys,
// creation results and the host's listing with what a row says or derives. The library is
// registered anew before each test. A row normally gives name, CLSID, description and whether a
// class object exists; ProgIDs are spelled out where the usual pattern does not hold.
struct ServedClass {
  const char* coclass;
  const char* clsid;
  const char* description;
  // False for a class that is registered but cannot be created from outside, such as
  // AddonMemoryIterator: asking for it answers CLASS_E_CLASSNOTAVAILABLE.
  bool classObject;
  // Versioned and version-independent ProgIDs; empty: derived from the coclass.
  const char* progId = "";
  const char* versionIndependentProgId = "";
  // The description of the versioned ProgID's key; empty: the description.
  const char* versionedDescription = "";

  QString ProgId() const {
    // In the pattern "%1.1" the "%1" is Qt's place marker and the ".1" after it is literal text,
    // the version: Addon becomes "...ChangeManagement.Addon.1".
    return *progId ? QString::fromLatin1(progId)
                   : QStringLiteral("Brackwater.ChangeManagement.%1.1").arg(QString::fromLatin1(coclass));
  }
  QString VersionIndependentProgId() const {
    // Needed where dropping the version does not give the right name: for
    // LightCEDetailMemoryContainer the cut ProgID would lead to "...MemoryContain".
    if (*versionIndependentProgId) return QString::fromLatin1(versionIndependentProgId);
    QString independent = ProgId();
    // Takes off exactly two characters, so a ProgID in the table has to end in a dot and a single
    // digit unless its independent form is given too.
    independent.chop(2);  // ".1"
    return independent;
  }
  QString VersionedDescription() const {
    // Applies to the key of the versioned ProgID alone; the CLSID key and the version-independent
    // key are checked against the plain description.
    return QString::fromLatin1(*versionedDescription ? versionedDescription : description);
  }
  GUID Clsid() const { return ParseGuid(QString::fromLatin1(clsid)).value_or(GUID{}); }
};

// In the library's order of registration.
const ServedClass kServed[] = {
    {"Addon", "{AD98F69A-898B-4427-AC7D-1C744081726E}", "Brackwater Change Management Addon Class", true},
    {"CETotaller", "{7EFC16C5-6374-4AA4-A4C7-BECEF42E4A8C}", "Brackwater Change Management CETotaller Class", true},
    {"AddonMemoryContainer", "{B98A7F65-86A1-4595-AAD6-9643CC7771A6}",
     "Brackwater Change Management AddonMemoryContainer Class", true},
    {"AddonMemoryIterator", "{FA31C13D-3F11-4A77-8108-57DD23FFCB75}",
     "Brackwater Change Management AddonMemoryIterator Class", false},
    {"Batch", "{C2C9E2B3-A749-46A3-A1DE-12A3436587AC}", "Brackwater Change Management Batch Class", true},
    {"CCOTransactionHandler", "{AA575CA5-31F4-40C3-9F92-17F7E2B6E168}",
     "Brackwater Change Management CCOTransactionHandler Class", true},
    {"CEDetailMemoryContainer", "{FCBAD2AA-0BE7-4DB3-85B5-9D28DA336865}",
     "Brackwater Change Management CEDetailMemoryContainer Class", true},
    {"ChangeEventDetail", "{67730100-9787-4245-B416-847C05239B18}",
     "Brackwater Change Management ChangeEventDetail Class", true},
    {"CEDetailMemoryIterator", "{ECE4325E-3A4B-4AE2-8A38-A16B5D17CE6A}",
     "Brackwater Change Management CEDetailMemoryIterator Class", false},
    {"CEDtoCCODMapper", "{3A5DFC13-CB16-4984-8334-B654882802D9}", "CEDtoCCODMapper Class", true},
    {"CEPricingView", "{12F5442A-30C0-429F-A31F-3F65202DF722}", "CEPricingView Class", true},
    {"CEPricingViewIterator", "{5B8FC369-1F47-4E5A-994A-5E63C1D3C86D}", "CEPricingViewIterator Class", true},
    {"CEPricingViewContainer", "{3ED6BBDF-3FD9-4C00-96ED-EAF4DD0F5F6D}", "CEPricingViewContainer Class", true},
    {"CETransactionHandler", "{EA4315A8-5D07-4406-8481-CBA75F38D277}",
     "Brackwater Change Management CETransactionHandler Class", true},
    {"ChangeEvent", "{3B9152E7-DBE2-4A9F-A0F6-C06A6AA3FC60}", "Brackwater Change Management ChangeEvent Class", true},
    {"ChangeEventIterator", "{FDA3F4C8-47D1-4B12-B3D1-DDC9F3799D60}",
     "Brackwater Change Management ChangeEventIterator Class", false},
    {"ChangeEventContainer", "{F9C044B9-5946-4511-B0D0-AEAC7D5025AE}",
     "Brackwater Change Management ChangeEventContainer Class", true},
    {"ChangeEventMemoryContainer", "{7FCA7BB6-7C67-432F-8741-8DC50BE378F6}",
     "Brackwater Change Management ChangeEventMemoryContainer Class", true},
    {"ChangeEventMemoryIterator", "{0EB479C0-CDF2-4DC7-95D2-ACB7545E0715}",
     "Brackwater Change Management ChangeEventMemoryIterator Class", false},
    {"ChangeManagementFamilySharedObject", "{071D6681-B760-47E3-B2D5-CDF7A1505061}",
     "ChangeManagementFamilySharedObject Class", true},
    {"ChangeOrder", "{132960A8-F454-4695-B59C-6FBB2D8ED8A8}", "Brackwater Change Management ChangeOrder Class", true},
    {"ChangeOrderContainer", "{A2135B64-5DA2-43B1-9C2E-2A37028A0530}",
     "Brackwater Change Management ChangeOrderContainer Class", true},
    {"ChangeOrderIterator", "{D042791A-2407-40BE-B348-7BA0F61D0EFB}",
     "Brackwater Change Management ChangeOrderIterator Class", false},
    {"CItoCCODMapper", "{7EE061A4-6325-4AD4-A7BD-155E8957E843}", "CItoCCODMapper Class", true},
    {"CommitmentCO", "{A77ECAC3-5B39-4578-AE34-79820D250361}", "CommitmentCO Class", true},
    {"CommitmentCOIterator", "{9BABEFCD-BB22-46B0-9E9D-9B1206FBA5A4}", "CommitmentCOIterator Class", true},
    {"CommitmentCOContainer", "{0EE43453-4151-45E6-A2A6-8F472959E41D}", "CommitmentCOContainer Class", true},
    {"CommitmentCODetail", "{8DB6AEAA-C1C2-4821-9EFF-BBD41106FBF6}", "CommitmentCODetail Class", true},
    {"CommitmentCODetailMemoryContainer", "{D24452B2-FFE4-4F8C-B86A-32013BB9B1A0}",
     "CommitmentCODetailMemoryContainer Class", true},
    {"CommitmentCODetailMemoryIterator", "{9F8C7214-E831-438D-BE54-4433AF9A95FD}",
     "CommitmentCODetailMemoryIterator Class", true},
    {"CorrLogEntry", "{71370478-672F-4D7B-A358-4310568BDF52}", "Brackwater Correspondence Log Entry Class", true},
    {"CorrLogEntryIterator", "{4E0CBA0A-5047-4A32-A4B8-A8CA0AA3D3C7}",
     "Brackwater Correspondence Log Entry Iterator Class", true},
    {"CorrLogEntryContainer", "{B5F4C31E-1037-4E3A-9344-2269C5B2D4D6}",
     "Brackwater Correspondence Log Entry Container Class", true},
    {"JCAndCNValidationHelper", "{DD098D12-35C1-4FB0-97C4-D662B06AB1A7}",
     "Brackwater Change Management JCAndCNValidationHelper Class", true},
    {"LightCEDetail", "{D3F96190-F40F-4E12-8200-DBACD8C86250}", "Brackwater LightCEDetail Class", true,
     "Brackwater.LightCEDetail.1"},
    // Its versioned ProgID is cut to "Contain"; the version-independent one is not.
    {"LightCEDetailMemoryContainer", "{362D8ADD-A7E2-468A-BFA1-A813482B61D2}",
     "Brackwater LightCEDetailMemoryContainer Class", true, "Brackwater.LightCEDetailMemoryContain.1",
     "Brackwater.LightCEDetailMemoryContainer"},
    {"LightChangeEvent", "{778CC9C1-AE34-441D-A682-6013C0BF804B}", "Brackwater LightChangeEvent Class", true,
     "Brackwater.LightChangeEvent.1"},
    {"LightCEMemoryContainer", "{D2C044B5-2108-451B-85CA-ABEC47520EF0}", "Brackwater LightCEMemoryContainer Class",
     true, "Brackwater.LightCEMemoryContainer.1"},
    {"LightChangeOrder", "{3342F66E-5F27-45B3-8988-1B7751EC5CC2}", "Brackwater LightChangeOrder Class", true,
     "Brackwater.LightChangeOrder.1"},
    // The versioned key alone carries the longer description.
    {"LightCommitmentCODetailMemoryContainer", "{9C94231D-8160-4A6B-8C88-4B26003464B4}",
     "LightCommitmentCODetailMemoryContainer Class", true, "", "",
     "Brackwater LightCommitmentCODetailMemoryContainer Class"},
    {"ReportTotals", "{A0AAF7A6-7B85-4492-8998-EA7ED1DD1DDB}", "Brackwater Change Management ReportTotals Class", true},
};

// The path is relative to HKEY_CLASSES_ROOT and keeps the braces of the CLSID, as the registry
// does.
QString ClassKey(const ServedClass& served) { return QStringLiteral("CLSID\\") + QString::fromLatin1(served.clsid); }

QString Read(const QString& key, const QString& name = {}) {
  // With no name given, the key's default value is read. A missing key or value answers
  // "<missing>", which no row of the table expects, so it shows up plainly in a failed comparison.
  return RegGetString(HKEY_CLASSES_ROOT, key, name).value_or(QStringLiteral("<missing>"));
}

class ServedClasses : public vytest::ComponentTest {
 protected:
  ServedClasses() : ComponentTest("Alterwise") {}
  void SetUp() override {
    ComponentTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so it has to be asked
    // for here before the library is used.
    if (HasFatalFailure()) return;
    // Registration comes before every test of this fixture, since the tests look classes up by
    // ProgID or create them through COM.
    ASSERT_EQ(S_OK, RegisterServerLibrary(LibraryPath()));
  }
  HRESULT ClassObject(const GUID& clsid, IUnknown** out) const {
    // Asks the library's own export, past the COM runtime, so that a test can tell what the
    // library answers from what CoCreateInstance makes of it.
    auto get = reinterpret_cast<DllGetClassObjectFunction>(GetProcAddress(Library(), "DllGetClassObject"));
    // A missing export becomes E_FAIL, which the callers report as a wrong result instead of
    // calling a null pointer. On success the caller owns the reference in out.
    return get ? get(clsid, IIDOf<IClassFactory>, reinterpret_cast<void**>(out)) : E_FAIL;
  }
};

TEST_F(ServedClasses, EveryClassIsRegisteredUnderItsProgIdsAsAnApartmentServer) {
  for (const ServedClass& served : kServed) {
    // Adds the class name to each failure in the loop body; the checks are EXPECTs, so one wrong
    // class does not hide the others.
    SCOPED_TRACE(served.coclass);
    const QString key = ClassKey(served);
    const QString description = QString::fromLatin1(served.description);
    EXPECT_EQ(description, Read(key));
    EXPECT_EQ(served.ProgId(), Read(key + QStringLiteral("\\ProgID")));
    EXPECT_EQ(served.VersionIndependentProgId(), Read(key + QStringLiteral("\\VersionIndependentProgID")));
    // This key carries no value to compare; that it exists is the whole statement.
    EXPECT_TRUE(RegKeyExists(HKEY_CLASSES_ROOT, key + QStringLiteral("\\Programmable")));
    EXPECT_EQ(QStringLiteral("Apartment"), Read(key + QStringLiteral("\\InprocServer32"), QStringLiteral("ThreadingModel")));
    EXPECT_EQ(QStringLiteral("{A7E660EE-DC6F-4B0C-A671-CA7963CC7B63}"), Read(key, QStringLiteral("AppID")));
    EXPECT_EQ(QStringLiteral("{F7376270-03B0-4FDA-9F12-8026431E8EBB}"), Read(key + QStringLiteral("\\TypeLib")));
    // The versioned ProgID has a description of its own, which for
    // LightCommitmentCODetailMemoryContainer is longer than the one under its CLSID.
    EXPECT_EQ(served.VersionedDescription(), Read(served.ProgId()));
    EXPECT_EQ(description, Read(served.VersionIndependentProgId()));
    // CurVer leads from the version-independent name to the current versioned one.
    EXPECT_EQ(served.ProgId(), Read(served.VersionIndependentProgId() + QStringLiteral("\\CurVer")));
    for (const QString& progId : {served.ProgId(), served.VersionIndependentProgId()}) {
      // Cleared for each ProgID, so that a lookup which writes nothing cannot pass on the result
      // of the one before.
      CLSID found{};
      EXPECT_EQ(S_OK, CLSIDFromProgID(progId, &found)) << progId.toStdString();
      // Both names have to lead back to the CLSID in the table, which closes the circle from CLSID
      // to ProgID and back.
      EXPECT_EQ(served.Clsid(), found) << progId.toStdString();
    }
  }
  // The type library is registered once for the whole library, so it is checked outside the loop.
  EXPECT_TRUE(RegKeyExists(HKEY_CLASSES_ROOT, QStringLiteral("TypeLib\\{F7376270-03B0-4FDA-9F12-8026431E8EBB}\\1.0")));
}

// A class with a class object is made by CLSID and by ProgID, and its class
// object is made once; one without answers CLASS_E_CLASSNOTAVAILABLE
// although it is registered.
TEST_F(ServedClasses, EveryClassIsMadeByClsidAndProgIdOrRefusedWithoutAClassObject) {
  for (const ServedClass& served : kServed) {
    SCOPED_TRACE(served.coclass);
    CComPtr<IUnknown> byClsid, byProgId, first, second;
    CLSID found{};
    // The CLSID comes from the registry here and not from the table. ASSERT stops the test on a
    // failed lookup, as the creation by ProgID below would have nothing to work with.
    ASSERT_EQ(S_OK, CLSIDFromProgID(served.ProgId(), &found));
    if (!served.classObject) {
      // The refusal is checked on both ways in, through the COM runtime and at the library's
      // export, and the code must be this one and not just any failure.
      EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, CoCreateInstance(served.Clsid(), nullptr, CLSCTX_ALL, IIDOf<IUnknown>,
                                                            reinterpret_cast<void**>(&byClsid)));
      EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, ClassObject(served.Clsid(), &first));
      EXPECT_EQ(nullptr, first.p);
      // The checks that follow create objects and would all fail for such a class.
      continue;
    }
    EXPECT_EQ(S_OK, CoCreateInstance(served.Clsid(), nullptr, CLSCTX_ALL, IIDOf<IUnknown>,
                                     reinterpret_cast<void**>(&byClsid)));
    // CoCreateInstance takes no ProgID, so creation by name means looking up the CLSID first and
    // then creating from what was found.
    EXPECT_EQ(S_OK, CoCreateInstance(found, nullptr, CLSCTX_ALL, IIDOf<IUnknown>, reinterpret_cast<void**>(&byProgId)));
    EXPECT_NE(nullptr, byClsid.p);
    EXPECT_NE(nullptr, byProgId.p);
    ASSERT_EQ(S_OK, ClassObject(served.Clsid(), &first));
    ASSERT_EQ(S_OK, ClassObject(served.Clsid(), &second));
    // The first class object is still held while the second is fetched, so equal addresses mean
    // the same object and not memory used again.
    EXPECT_EQ(first.p, second.p);
  }
}

TEST_F(ServedClasses, TheLibraryStaysWhileAnyOfItsObjectsLives) {
  // Called directly because the answer wanted is the library's own count of what is still in use.
  auto canUnload = reinterpret_cast<HRESULT (*)()>(GetProcAddress(Library(), "DllCanUnloadNow"));
  ASSERT_NE(nullptr, canUnload);
  const auto batchClass = std::find_if(std::begin(kServed), std::end(kServed),
                                       [](const ServedClass& c) { return std::strcmp(c.coclass, "Batch") == 0; });
  // The end of the array must not be dereferenced, so a renamed or removed row stops the test
  // here.
  ASSERT_NE(std::end(kServed), batchClass);
  CComPtr<IUnknown> batch;
  ASSERT_EQ(S_OK, CoCreateInstance(batchClass->Clsid(), nullptr, CLSCTX_ALL, IIDOf<IUnknown>,
                                   reinterpret_cast<void**>(&batch)));
  // S_FALSE means "not now": one living object is enough to keep the library loaded.
  EXPECT_EQ(S_FALSE, canUnload());
  // Released by hand and not at the end of the scope, because the second question has to come
  // after the object is gone.
  batch.Release();
  EXPECT_EQ(S_OK, canUnload());
}

// A caller's buffer that is too small gets as much of the text as fits,
// ended, and nothing written beyond it.
TEST_F(ServedClasses, TheVersionEntryCutsItsTextsToTheCallersBuffers) {
  // The type is written out because GetProcAddress knows none; it must match the export, two pairs
  // of buffer and short size, or the call goes wrong without a compiler error.
  auto entry = reinterpret_cast<void (*)(char*, short, char*, short)>(GetProcAddress(Library(), "x_dll_version"));
  ASSERT_NE(nullptr, entry);
  char product[8];
  char version[8];
  // The fill character occurs in neither text, so any place that no longer holds it has been
  // written to.
  std::memset(product, '#', sizeof product);
  std::memset(version, '#', sizeof version);
  // The sizes include the ending zero: 4 leaves room for three characters at 0 to 2 and the zero
  // at 3, and 3 leaves room for two and the zero at 2. The first untouched places are therefore
  // product[4] and version[3].
  entry(product, 4, version, 3);
  EXPECT_STREQ("Cor", product);
  EXPECT_EQ('#', product[4]);
  EXPECT_STREQ("20", version);
  EXPECT_EQ('#', version[3]);
  entry(nullptr, 4, version, 0);  // nothing to write into: nothing written
  // Still the text of the call before: a size of 0 must not even write an ending zero.
  EXPECT_STREQ("20", version);
}

// The host registers what it finds, lists the library with its version and
// every class with what making one answered.
TEST_F(ServedClasses, TheHostListsEveryClassWithTheLibrarysVersion) {
  // The host runs as a process of its own with a fresh data folder, so the registration made in
  // SetUp is not what it lists from.
  QProcess host;
  host.start(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("qzhost")),
             {QStringLiteral("--list"), QStringLiteral("--data-folder"),
              vytest::MakeTestFolder(QStringLiteral("module-host"))});
  // The limit is in milliseconds, three minutes, as the host makes an object of every class it can
  // before it ends.
  ASSERT_TRUE(host.waitForFinished(180000));
  const QString output = QString::fromUtf8(host.readAllStandardOutput());
  // A host that failed has no complete list, so the test stops here and shows what was printed
  // instead of reporting each class as missing.
  ASSERT_EQ(0, host.exitCode()) << output.toStdString();
  EXPECT_TRUE(output.contains(QStringLiteral("Alterwise 20.3.1.49 (Corvell (QZ))"))) << output.toStdString();
  for (const ServedClass& served : kServed) {
    // A class registered without a class object reads as such, not as a failure.
    const QString line = QStringLiteral("  class %1 %2 \"%3\": %4")
                             .arg(QString::fromLatin1(served.clsid), served.ProgId(),
                                  QString::fromLatin1(served.description),
                                  served.classObject ? QStringLiteral("create ok")
                                                     : QStringLiteral("registered without a class object"));
    // The line is searched for anywhere in the output, so the order of the classes and other lines
    // between them do not matter, but spaces and quotes have to match exactly.
    EXPECT_TRUE(output.contains(line)) << line.toStdString();
  }
}

}  // namespace
