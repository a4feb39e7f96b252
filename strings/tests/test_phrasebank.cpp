// The string library as its callers use it: created through COM, asked for
// texts by id through the string-source interface and through dispatch by
// name, registered and unregistered, and read by name as a module.

#include "Phrasebank_i.h"
#include "com/bstr.h"
#include "com/dispatch.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "com/variant.h"
#include "suite/vyComUtils.h"
#include "testsupport/testenv.h"
#include "win/module.h"
#include "win/registry.h"
#include "win/resources.h"
#include "win/stringtablefile.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

using vyComUtils::ILoadString;

QString libraryPath() { return QDir(vytest::ComponentFolder()).filePath(QStringLiteral("Phrasebank.so")); }

// The catalogue as the project stores it.
const StringTableFile& storedCatalogue() {
  // Read once, on first use, and shared by the tests. A failed read is recorded against the test
  // that asked first and leaves an empty table.
  static const StringTableFile table = [] {
    QString error;
    auto read = ReadStringTableFile(QDir(vytest::SourceFolder()).filePath(QStringLiteral("strings/Phrasebank.strings")),
                                    &error);
    if (!read) ADD_FAILURE() << error.toStdString();
    return read.value_or(StringTableFile{});
  }();
  return table;
}

// Gives each test an initialised COM runtime and a registered library. TearDown does not
// unregister, so the entries outlast the test.
class Phrasebank : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitialize(nullptr);
    ASSERT_EQ(RegisterServerLibrary(libraryPath()), S_OK);
  }
  // The test body's smart pointers are gone by now, so no loader is still held. Unused libraries
  // are freed while the runtime is still up, hence before CoUninitialize.
  void TearDown() override {
    CoFreeUnusedLibraries();
    CoUninitialize();
  }

  // Goes from ProgID to class id to object, as a client would. ASSERT macros need a void function,
  // so failures are only recorded here and the result may be null; callers check it before use.
  static CComPtr<ILoadString> createLoader(const char* progId) {
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(QString::fromLatin1(progId), &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_PhrasebankLoader);
    CComPtr<ILoadString> loader;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IIDOf<ILoadString>,
                               reinterpret_cast<void**>(&loader)),
              S_OK);
    return loader;
  }

  // The CComBSTR owns the string handed out and frees it on return, after the copy into a QString
  // is made.
  static QString text(ILoadString* loader, long id) {
    CComBSTR result;
    EXPECT_EQ(loader->GetString(id, &result), S_OK) << "id " << id;
    return QStringFromBSTR(result);
  }
};

TEST_F(Phrasebank, EveryStoredTextComesBackThroughEachProgId) {
  // Pins the size of the catalogue; with an empty table the loops below would pass without
  // comparing anything.
  ASSERT_EQ(storedCatalogue().size(), 336u);
  for (const char* progId : {kPhrasebankProgId, kPhrasebankVersionIndependentProgId}) {
    SCOPED_TRACE(progId);
    CComPtr<ILoadString> loader = createLoader(progId);
    ASSERT_TRUE(loader);
    for (const auto& [id, stored] : storedCatalogue())
      ASSERT_EQ(text(loader, static_cast<long>(id)), QString::fromStdU16String(stored)) << "id " << id;
  }
}

// Takes the late-bound path of a script client: the method name is turned into a DISPID once, and
// each text is then fetched through Invoke.
TEST_F(Phrasebank, EveryStoredTextComesBackThroughDispatchByName) {
  CComPtr<ILoadString> loader = createLoader(kPhrasebankProgId);
  ASSERT_TRUE(loader);
  OLECHAR name[] = u"GetString";
  OLECHAR* names[] = {name};
  DISPID dispid = 0;
  ASSERT_EQ(loader->GetIDsOfNames(IID_NULL, names, 1, 0x0409, &dispid), S_OK);
  for (const auto& [id, stored] : storedCatalogue()) {
    // A VT_I4 variant owns no memory, so it needs no VariantClear.
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_I4;
    argument.lVal = static_cast<LONG>(id);
    // One positional argument and no named ones.
    DISPPARAMS params{&argument, nullptr, 1, 0};
    // Declared inside the loop so that each returned string is freed before the next call.
    CComVariant result;
    ASSERT_EQ(loader->Invoke(dispid, IID_NULL, 0x0409, DISPATCH_METHOD, &params, &result, nullptr, nullptr), S_OK);
    ASSERT_EQ(result.vt, VT_BSTR);
    ASSERT_EQ(QStringFromBSTR(result.bstrVal), QString::fromStdU16String(stored)) << "id " << id;
  }
}

TEST_F(Phrasebank, NoOtherIdHoldsATextAndAMissOrABadPointerLeavesTheTextAlone) {
  CComPtr<ILoadString> loader = createLoader(kPhrasebankProgId);
  ASSERT_TRUE(loader);
  // This is a plain array and not an allocated BSTR, which is fine because it only serves as an
  // address to compare and is never freed.
  OLECHAR sentinelText[] = u"as set";
  BSTR sentinel = sentinelText;
  // Covers the whole 16-bit range and its edges: -1, 0x10000 and 0x10001 would become 0xFFFF, 0
  // and 1 if the id were cut to 16 bits instead of refused.
  for (long id = -1; id <= 0x10001; ++id) {
    if (id >= 0 && storedCatalogue().count(static_cast<unsigned>(id))) continue;
    BSTR out = sentinel;
    ASSERT_EQ(loader->GetString(id, &out), E_FAIL) << "id " << id;
    // Compares pointers, not characters: a miss must not even replace the string with an equal
    // one.
    ASSERT_EQ(out, sentinel);
  }
  // 404 is an id that does hold a text, so the null pointer alone causes the error.
  EXPECT_EQ(loader->GetString(404, nullptr), E_POINTER);
}

TEST_F(Phrasebank, TextsComeBackCharacterForCharacter) {
  CComPtr<ILoadString> loader = createLoader(kPhrasebankProgId);
  ASSERT_TRUE(loader);
  struct Case {
    long id;
    QString text;
  };
  // Marks such as #...# and <...> must come back as stored; the loader fills nothing in.
  const Case cases[] = {
      {404, QStringLiteral("The Corvell files are being used by #task_that_is_locked#.\n\nPlease wait until "
                           "#task_that_is_locked# is finished before attempting to start "
                           "#task_trying_to_be_executed#.  (QZ0404)")},
      {407, QStringLiteral("Move <16IP>")},
      {8043, QStringLiteral("<16F> not found.")},
  };
  for (const Case& c : cases) EXPECT_EQ(text(loader, c.id), c.text) << "id " << c.id;

  // These endings would be lost to trimming or quote stripping: a final newline, a final space and
  // a lone closing quote.
  EXPECT_TRUE(text(loader, 1606).endsWith(QStringLiteral("( QZ1606 )\n")));
  EXPECT_TRUE(text(loader, 101).endsWith(QStringLiteral("(QZ0101) ")));
  EXPECT_TRUE(text(loader, 1954).endsWith(QStringLiteral("(QZ1954)\"")));
  // U+00A0 is the no-break space; it must not be turned into an ordinary one.
  EXPECT_EQ(text(loader, 1903).count(QChar(0x00A0)), 2);
  EXPECT_TRUE(text(loader, 1903).contains(QStringLiteral("billing\u00A0type")));
  // Unusual line ends are kept too: LF before CR here, and two bare CRs in text 1722. Normalising
  // them would change the texts.
  EXPECT_TRUE(text(loader, 1817).contains(QStringLiteral("\n\r\n\r")));
  EXPECT_TRUE(text(loader, 1722).contains(QStringLiteral("\r\r")));
  // The typographic apostrophe U+2019 lies outside Latin-1, so this fails if the text passes
  // through an 8-bit Latin-1 step.
  EXPECT_TRUE(text(loader, 1722).contains(QChar(0x2019)));
  // No space follows the %s in the stored text, and none may be added.
  EXPECT_TRUE(text(loader, 1939).contains(QStringLiteral("%sopen")));
  EXPECT_TRUE(text(loader, 1939).contains(QStringLiteral("%suntil")));
  EXPECT_TRUE(text(loader, 1802).contains(QStringLiteral("<650P>:#UNSENT#")));
  // The number printed in a text need not match its id: text 8000 ends with QZ0624 and text 8051
  // with QZ1802.
  EXPECT_TRUE(text(loader, 8000).endsWith(QStringLiteral("(QZ0624)")));
  EXPECT_TRUE(text(loader, 8051).endsWith(QStringLiteral("(QZ1802)")));
}

TEST_F(Phrasebank, EachCallHandsOutItsOwnString) {
  CComPtr<ILoadString> loader = createLoader(kPhrasebankProgId);
  ASSERT_TRUE(loader);
  CComBSTR first, second;
  ASSERT_EQ(loader->GetString(404, &first), S_OK);
  ASSERT_EQ(loader->GetString(404, &second), S_OK);
  // The addresses must differ because each CComBSTR frees its own string; a shared one would be
  // freed twice.
  EXPECT_NE(static_cast<BSTR>(first), static_cast<BSTR>(second));
  EXPECT_EQ(QStringFromBSTR(first), QStringFromBSTR(second));
}

// Checks the COM identity rule: whichever interface is asked, the answer for IUnknown is the same
// pointer.
TEST_F(Phrasebank, AnswersItsTwoInterfacesAndNotIDispatch) {
  CComPtr<ILoadString> loader = createLoader(kPhrasebankProgId);
  ASSERT_TRUE(loader);
  CComPtr<IUnknown> viaLoadString, viaOwn;
  CComPtr<IPhrasebankLoader> own;
  CComPtr<IDispatch> dispatch;
  // ILoadString derives from IDispatch and its dispatch methods work, yet the class's interface
  // map lists only its two own interfaces, so a query for plain IDispatch is refused.
  EXPECT_EQ(loader->QueryInterface(IIDOf<IDispatch>, reinterpret_cast<void**>(&dispatch)), E_NOINTERFACE);
  EXPECT_EQ(dispatch, nullptr);
  ASSERT_EQ(loader->QueryInterface(IIDOf<IPhrasebankLoader>, reinterpret_cast<void**>(&own)), S_OK);
  ASSERT_EQ(loader->QueryInterface(IIDOf<IUnknown>, reinterpret_cast<void**>(&viaLoadString)), S_OK);
  ASSERT_EQ(own->QueryInterface(IIDOf<IUnknown>, reinterpret_cast<void**>(&viaOwn)), S_OK);
  EXPECT_EQ(static_cast<IUnknown*>(viaLoadString), static_cast<IUnknown*>(viaOwn));
  // IUnknown is the first interface of the class, its own.
  EXPECT_EQ(static_cast<IUnknown*>(viaOwn), static_cast<IUnknown*>(static_cast<IPhrasebankLoader*>(own)));

  UINT count = 0;
  EXPECT_EQ(loader->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  ITypeInfo* info = nullptr;
  // With a count of 1 the only valid index is 0, so index 1 is the first one out of range.
  EXPECT_EQ(loader->GetTypeInfo(1, 0x0409, &info), DISP_E_BADINDEX);
}

// An outer object that aggregates the loader.
class Outer final : public IUnknown {
 public:
  // Answers IUnknown itself, which makes it the identity of the whole aggregate, and passes every
  // other interface on to the inner object.
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (iid == IIDOf<IUnknown>) {
      *out = this;
      AddRef();
      return S_OK;
    }
    return inner ? inner->QueryInterface(iid, out) : E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++count; }
  // Only counts and never deletes, since the object lives on the test's stack.
  ULONG Release() override { return --count; }

  // A raw pointer that holds one reference; the test releases it by hand.
  IUnknown* inner = nullptr;
  ULONG count = 1;
};

TEST_F(Phrasebank, CanBeAggregated) {
  Outer outer;
  CComPtr<ILoadString> none;
  // While being aggregated, an object may only be created through IUnknown, because the outer
  // object needs the inner one's own IUnknown. Asking for ILoadString must therefore fail.
  EXPECT_EQ(CoCreateInstance(CLSID_PhrasebankLoader, &outer, CLSCTX_INPROC_SERVER, IIDOf<ILoadString>,
                             reinterpret_cast<void**>(&none)),
            CLASS_E_NOAGGREGATION);
  ASSERT_EQ(CoCreateInstance(CLSID_PhrasebankLoader, &outer, CLSCTX_INPROC_SERVER, IIDOf<IUnknown>,
                             reinterpret_cast<void**>(&outer.inner)),
            S_OK);
  {
    // The scope lets both pointers go before the inner object is released below.
    CComPtr<ILoadString> loader;
    ASSERT_EQ(outer.QueryInterface(IIDOf<ILoadString>, reinterpret_cast<void**>(&loader)), S_OK);
    CComPtr<IUnknown> identity;
    ASSERT_EQ(loader->QueryInterface(IIDOf<IUnknown>, reinterpret_cast<void**>(&identity)), S_OK);
    // The inner object's interfaces hand the query for IUnknown to the outer object, so a client
    // cannot tell that there are two.
    EXPECT_EQ(static_cast<IUnknown*>(identity), static_cast<IUnknown*>(&outer));
    EXPECT_EQ(text(loader, 8043), QStringLiteral("<16F> not found."));
  }
  // The reference held in `inner` is the last one, so the count falls to 0.
  EXPECT_EQ(outer.inner->Release(), 0u);
  // Back to the initial 1: references taken through the aggregated interfaces were counted on the
  // outer object and all given back.
  EXPECT_EQ(outer.count, 1u);
}

TEST_F(Phrasebank, RegistersItsEntriesAndRemovesThemAgain) {
  const QString clsidKey = QStringLiteral("CLSID\\{7BB007AE-4E3C-48e6-B345-205DEA45E2E3}");
  struct Entry {
    QString key;
    QString name;
    QString value;
  };
  // An empty name stands for the key's default value. Only ThreadingModel is a named value, so
  // InprocServer32 appears twice.
  const Entry entries[] = {
      {QStringLiteral("Brackwater.Phrasebank.PhrasebankLoader.1"), {}, QStringLiteral("Brackwater PhrasebankLoader Class")},
      {QStringLiteral("Brackwater.Phrasebank.PhrasebankLoader.1\\CLSID"), {}, QStringLiteral("{7BB007AE-4E3C-48e6-B345-205DEA45E2E3}")},
      {QStringLiteral("Brackwater.Phrasebank.PhrasebankLoader"), {}, QStringLiteral("Brackwater PhrasebankLoader Class")},
      {QStringLiteral("Brackwater.Phrasebank.PhrasebankLoader\\CurVer"), {}, QStringLiteral("Brackwater.Phrasebank.PhrasebankLoader.1")},
      {clsidKey, {}, QStringLiteral("Brackwater PhrasebankLoader Class")},
      {clsidKey + QStringLiteral("\\ProgID"), {}, QStringLiteral("Brackwater.Phrasebank.PhrasebankLoader.1")},
      {clsidKey + QStringLiteral("\\VersionIndependentProgID"), {}, QStringLiteral("Brackwater.Phrasebank.PhrasebankLoader")},
      {clsidKey + QStringLiteral("\\InprocServer32"), {}, libraryPath()},
      {clsidKey + QStringLiteral("\\InprocServer32"), QStringLiteral("ThreadingModel"), QStringLiteral("Apartment")},
      {clsidKey + QStringLiteral("\\TypeLib"), {}, QStringLiteral("{7406A2FC-6993-4a4c-B04F-50E414DDB4F2}")},
  };
  for (const Entry& e : entries)
    EXPECT_EQ(RegGetString(HKEY_CLASSES_ROOT, e.key, e.name), e.value) << e.key.toStdString();

  ASSERT_EQ(UnregisterServerLibrary(libraryPath()), S_OK);
  for (const Entry& e : entries) EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, e.key)) << e.key.toStdString();
  // The CLSID root is shared with other classes and must outlive the removal.
  EXPECT_TRUE(RegKeyExists(HKEY_CLASSES_ROOT, QStringLiteral("CLSID")));
}

// Uses no fixture, because SetUp would register the library before the first snapshot is taken.
TEST(PhrasebankRegistration, LeavesTheRegistryAsItWasBefore) {
  // A registry as a machine has it: the class and type-library roots exist,
  // with another class beside ours.
  HKEY typeLibRoot = nullptr;
  // The root is made beforehand so that it is part of the first snapshot and is not counted as
  // something registration left behind.
  ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, QStringLiteral("TypeLib"), &typeLibRoot), ERROR_SUCCESS);
  RegCloseKey(typeLibRoot);
  HKEY sibling = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, QStringLiteral("CLSID\\{00000000-1111-2222-3333-444444444444}"), &sibling),
            ERROR_SUCCESS);
  RegCloseKey(sibling);
  // Not registered yet, also when the tests before registered it.
  (void)UnregisterServerLibrary(libraryPath());
  const QStringList before = RegDumpTree(HKEY_CLASSES_ROOT);
  ASSERT_EQ(RegisterServerLibrary(libraryPath()), S_OK);
  // Shows that registration did write something; otherwise the final comparison would prove
  // nothing.
  EXPECT_NE(RegDumpTree(HKEY_CLASSES_ROOT), before);
  ASSERT_EQ(UnregisterServerLibrary(libraryPath()), S_OK);
  EXPECT_EQ(RegDumpTree(HKEY_CLASSES_ROOT), before);
}

TEST_F(Phrasebank, StaysLoadedWhileAnObjectOrALockLives) {
  using CanUnloadFn = HRESULT (*)();
  // This reference of the test's own keeps the function pointer below valid until FreeLibrary.
  HMODULE module = LoadLibraryA("Phrasebank");
  ASSERT_NE(module, nullptr);
  auto canUnload = reinterpret_cast<CanUnloadFn>(GetProcAddress(module, "DllCanUnloadNow"));
  ASSERT_NE(canUnload, nullptr);
  EXPECT_EQ(canUnload(), S_OK);
  {
    // The loader lives only in this scope, so the answer goes from S_FALSE back to S_OK when it is
    // released.
    CComPtr<ILoadString> loader = createLoader(kPhrasebankProgId);
    EXPECT_EQ(canUnload(), S_FALSE);
  }
  EXPECT_EQ(canUnload(), S_OK);
  CComPtr<IClassFactory> factory;
  ASSERT_EQ(CoGetClassObject(CLSID_PhrasebankLoader, CLSCTX_INPROC_SERVER, nullptr, IIDOf<IClassFactory>,
                             reinterpret_cast<void**>(&factory)),
            S_OK);
  ASSERT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(canUnload(), S_FALSE);
  ASSERT_EQ(factory->LockServer(FALSE), S_OK);
  // The factory pointer is still held here, so what kept the library loaded was the lock and not
  // the pointer to the factory.
  EXPECT_EQ(canUnload(), S_OK);
  FreeLibrary(module);
}

// Runs without COM or registration: the module is found by name alone and its resources are read
// directly.
TEST(PhrasebankModule, IsLoadableByItsBaseNameAndCarriesItsVersion) {
  HMODULE module = LoadLibraryA("Phrasebank");
  ASSERT_NE(module, nullptr);
  const auto version = GetModuleVersionInfo(module);
  ASSERT_TRUE(version.has_value());
  EXPECT_EQ(version->productName, QStringLiteral("Corvell (QZ)"));
  EXPECT_EQ(version->fileDescription, QStringLiteral("Corvell (QZ)"));
  EXPECT_EQ(version->internalName, QStringLiteral("PHRASEBANK"));
  EXPECT_EQ(version->originalFilename, QStringLiteral("PHRASEBANK.DLL"));
  // All four parts are compared; the first three match the 20.3.1 given to the application object.
  const WORD expected[4] = {20, 3, 1, 49};
  EXPECT_TRUE(std::equal(expected, expected + 4, version->fileVersion));
  EXPECT_TRUE(std::equal(expected, expected + 4, version->productVersion));
  EXPECT_EQ(version->language, 0x0409);
  // Read by id straight from the module, as the message display does.
  EXPECT_EQ(FindString(module, 8043).value_or(u""), std::u16string_view(u"<16F> not found."));
  FreeLibrary(module);
}

}  // namespace
