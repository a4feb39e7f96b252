// The registrar: scripts add their keys and take exactly those away again.
#include "com/bstr.h"
#include "com/errorinfo.h"
#include "com/ptr.h"
#include "com/registrar.h"
#include "win/registry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>
#include <string>

#include <sys/stat.h>

namespace {

// Nested braces make the key path, "= s" after a key sets its default value, and "val" sets a
// named one. CLSID is shared with other classes, so NoRemove keeps it; the class key below it
// belongs to this script alone, so ForceRemove makes it afresh. The quoted 'TypeLib' is an
// ordinary key name.
constexpr char kClassScript[] = R"(
HKCR
{
  Sample.Thing.1 = s 'Sample Thing'
  {
    CLSID = s '{7BB007AE-4E3C-48E6-B345-205DEA45E2E3}'
  }
  Sample.Thing = s 'Sample Thing'
  {
    CLSID = s '{7BB007AE-4E3C-48E6-B345-205DEA45E2E3}'
    CurVer = s 'Sample.Thing.1'
  }
  NoRemove CLSID
  {
    ForceRemove {7BB007AE-4E3C-48E6-B345-205DEA45E2E3} = s 'Sample Thing'
    {
      ProgID = s 'Sample.Thing.1'
      InprocServer32 = s '%MODULE%'
      {
        val ThreadingModel = s 'Apartment'
      }
      'TypeLib' = s '{7406A2FC-6993-4A4C-B04F-50E414DDB4F2}'
    }
  }
}
)";

// Without the hive, which the registry calls take as a separate root. It must match the class id
// in the script above.
const QString kClassKey = QStringLiteral("CLSID\\{7BB007AE-4E3C-48E6-B345-205DEA45E2E3}");

QString Script(const char* text) { return QString::fromUtf8(text); }

// An empty name sets the key's default value. The helper returns void because the ASSERT macros
// need that, and a failed one leaves only the helper, not the test that called it.
void SetText(HKEY root, const QString& path, const QString& name, const QString& text) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(root, path, &key));
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueEx(key, name, text));
  RegCloseKey(key);
}

class RegistrarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fills %MODULE% in the script, which would otherwise be a syntax error.
    registrar_.AddReplacement(QStringLiteral("MODULE"), QStringLiteral("/opt/vy/Sample.so"));
    // What another product registered before: it must survive.
    SetText(HKEY_CLASSES_ROOT, QStringLiteral("CLSID\\{00000000-1111-2222-3333-444444444444}"), {},
            QStringLiteral("Neighbour"));
    // A second neighbour outside CLSID, at the level where the script adds its program ids.
    SetText(HKEY_CLASSES_ROOT, QStringLiteral("Neighbour.Class"), {}, QStringLiteral("Neighbour"));
  }

  CRegObject registrar_;
};

TEST_F(RegistrarTest, UnregisterLeavesTheRegistryAsItWas) {
  // Taken after SetUp, so it holds the neighbours, and comparing whole dumps shows both what was
  // left behind and what was wrongly taken.
  const QStringList before = RegDumpTree(HKEY_CLASSES_ROOT);
  ASSERT_EQ(S_OK, registrar_.StringRegister(Script(kClassScript)));

  EXPECT_EQ(QStringLiteral("Sample Thing"), RegGetString(HKEY_CLASSES_ROOT, kClassKey, {}));
  EXPECT_EQ(QStringLiteral("/opt/vy/Sample.so"),
            RegGetString(HKEY_CLASSES_ROOT, kClassKey + QStringLiteral("\\InprocServer32"), {}));
  EXPECT_EQ(QStringLiteral("Apartment"), RegGetString(HKEY_CLASSES_ROOT, kClassKey + QStringLiteral("\\InprocServer32"),
                                                      QStringLiteral("ThreadingModel")));
  EXPECT_EQ(QStringLiteral("{7406A2FC-6993-4A4C-B04F-50E414DDB4F2}"),
            RegGetString(HKEY_CLASSES_ROOT, kClassKey + QStringLiteral("\\TypeLib"), {}));
  EXPECT_EQ(QStringLiteral("Sample.Thing.1"), RegGetString(HKEY_CLASSES_ROOT, QStringLiteral("Sample.Thing\\CurVer"), {}));

  // Removal works from the same script as registration, so both must be given the same text.
  ASSERT_EQ(S_OK, registrar_.StringUnregister(Script(kClassScript)));
  EXPECT_EQ(before, RegDumpTree(HKEY_CLASSES_ROOT));
  // Unregistering what is gone already is no failure.
  EXPECT_EQ(S_OK, registrar_.StringUnregister(Script(kClassScript)));
  EXPECT_EQ(before, RegDumpTree(HKEY_CLASSES_ROOT));
}

TEST_F(RegistrarTest, ForceRemoveReplacesTheClassKeyWhole) {
  // Not named in the script, as if left from an earlier registration. ForceRemove has to clear it,
  // while the extra key below sits under a plain key and stays.
  SetText(HKEY_CLASSES_ROOT, kClassKey + QStringLiteral("\\LocalServer32"), {}, QStringLiteral("stale.exe"));
  SetText(HKEY_CLASSES_ROOT, QStringLiteral("Sample.Thing.1\\Extra"), {}, QStringLiteral("kept"));
  ASSERT_EQ(S_OK, registrar_.StringRegister(Script(kClassScript)));
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, kClassKey + QStringLiteral("\\LocalServer32")));
  // A key without ForceRemove is written over, not replaced.
  EXPECT_TRUE(RegKeyExists(HKEY_CLASSES_ROOT, QStringLiteral("Sample.Thing.1\\Extra")));

  // Unregistration removes every key the script names, whole.
  ASSERT_EQ(S_OK, registrar_.StringUnregister(Script(kClassScript)));
  // Extra goes along with it: registering left it alone, but removing a plain key takes the whole
  // tree under it.
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, QStringLiteral("Sample.Thing.1")));
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, kClassKey));
  // NoRemove keeps the shared parent even though the class key in it is gone.
  EXPECT_TRUE(RegKeyExists(HKEY_CLASSES_ROOT, QStringLiteral("CLSID")));
}

// The classes hive's file as it is on disk: a write replaces it.
std::string ClassesFileVersion() {
  struct stat info {};
  const QString path = QDir(qEnvironmentVariable("VY_REGISTRY_ROOT")).filePath(QStringLiteral("HKCR.json"));
  if (stat(QFile::encodeName(path).constData(), &info) != 0) return "missing";
  // A file written anew and put in place of the old one gets another inode. The change time is
  // added because a freed inode number can be used again.
  return std::to_string(info.st_ino) + ' ' + std::to_string(info.st_ctim.tv_nsec);
}

TEST_F(RegistrarTest, RegisteringAgainWritesNothingUnlessTheReplacedKeyDiffers) {
  ASSERT_EQ(S_OK, registrar_.StringRegister(Script(kClassScript)));
  // The second registration must leave this unchanged, although ForceRemove taken literally would
  // delete and rebuild the class key.
  const std::string registered = ClassesFileVersion();
  ASSERT_EQ(S_OK, registrar_.StringRegister(Script(kClassScript)));
  EXPECT_EQ(registered, ClassesFileVersion());

  // Anything else under the replaced key, or another value in it, and it is made again whole.
  const std::function<void()> changes[] = {
      [] { SetText(HKEY_CLASSES_ROOT, kClassKey, QStringLiteral("Stale"), QStringLiteral("x")); },
      [] { SetText(HKEY_CLASSES_ROOT, kClassKey + QStringLiteral("\\InprocServer32"), {}, QStringLiteral("/old.so")); },
      [] { SetText(HKEY_CLASSES_ROOT, kClassKey + QStringLiteral("\\Control"), {}, QStringLiteral("")); },
  };
  // The state after a clean registration. Each change below adds a value, alters one or adds a
  // subkey, and registering again must bring back exactly this.
  const QStringList expected = RegDumpTree(HKEY_CLASSES_ROOT);
  for (const auto& change : changes) {
    change();
    ASSERT_EQ(S_OK, registrar_.StringRegister(Script(kClassScript)));
    EXPECT_EQ(expected, RegDumpTree(HKEY_CLASSES_ROOT));
  }
  EXPECT_EQ(S_OK, registrar_.StringUnregister(Script(kClassScript)));
}

TEST_F(RegistrarTest, NoRemoveKeysKeepTheirOwnContentButLoseTheScriptsValues) {
  SetText(HKEY_CLASSES_ROOT, QStringLiteral("Shared\\Own"), {}, QStringLiteral("theirs"));
  // Doubled quotes stand for one, so the value is named It's, and the number may be hexadecimal.
  // The long hive name means the same as HKCR, line breaks are optional, and one script may write
  // to two hives.
  const QString script = Script(R"(
    HKEY_CLASSES_ROOT
    {
      NoRemove Shared
      {
        val 'It''s' = s 'mine'
        val Count = d '0x10'
        Mine { NoRemove Inner = d 5 }
      }
    }
    HKCU { Software { Sample = s 'user' } }
  )");
  ASSERT_EQ(S_OK, registrar_.StringRegister(script));
  EXPECT_EQ(QStringLiteral("mine"), RegGetString(HKEY_CLASSES_ROOT, QStringLiteral("Shared"), QStringLiteral("It's")));
  // '0x10' is read as hexadecimal: 16, not 10.
  EXPECT_EQ(16u, RegGetNumber(HKEY_CLASSES_ROOT, QStringLiteral("Shared"), QStringLiteral("Count")));
  EXPECT_EQ(5u, RegGetNumber(HKEY_CLASSES_ROOT, QStringLiteral("Shared\\Mine\\Inner"), {}));
  EXPECT_EQ(QStringLiteral("user"), RegGetString(HKEY_CURRENT_USER, QStringLiteral("Software\\Sample"), {}));

  ASSERT_EQ(S_OK, registrar_.StringUnregister(script));
  // The key is kept, but the value the script put into it is taken out, while Own, which the
  // script does not name, stays.
  EXPECT_FALSE(RegGetString(HKEY_CLASSES_ROOT, QStringLiteral("Shared"), QStringLiteral("It's")));
  EXPECT_EQ(QStringLiteral("theirs"), RegGetString(HKEY_CLASSES_ROOT, QStringLiteral("Shared\\Own"), {}));
  // A key kept by NoRemove keeps the keys above it.
  EXPECT_TRUE(RegKeyExists(HKEY_CLASSES_ROOT, QStringLiteral("Shared\\Mine\\Inner")));
  // Nothing under HKCU is marked NoRemove, so the sample key is removed there as usual.
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, QStringLiteral("Software\\Sample")));
}

TEST_F(RegistrarTest, DeleteRemovesAKeyOnRegistrationOnly) {
  // Given a subkey, to show that Delete takes the tree and not just an empty key.
  SetText(HKEY_CLASSES_ROOT, QStringLiteral("Old.Thing\\CLSID"), {}, QStringLiteral("{...}"));
  const QString script = Script("HKCR { Delete Old.Thing  New.Thing = s 'new' }");
  ASSERT_EQ(S_OK, registrar_.StringRegister(script));
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, QStringLiteral("Old.Thing")));
  EXPECT_TRUE(RegKeyExists(HKEY_CLASSES_ROOT, QStringLiteral("New.Thing")));
  // Put back so that unregistering has something it could wrongly delete. Delete clears out old
  // leftovers and is no key of the script's own, so it is passed over then.
  SetText(HKEY_CLASSES_ROOT, QStringLiteral("Old.Thing"), {}, QStringLiteral("back"));
  ASSERT_EQ(S_OK, registrar_.StringUnregister(script));
  EXPECT_TRUE(RegKeyExists(HKEY_CLASSES_ROOT, QStringLiteral("Old.Thing")));
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, QStringLiteral("New.Thing")));
}

TEST_F(RegistrarTest, ReplacementsFillNamesAndValues) {
  // Added in small letters and used as %PROGID%, as MODULE is used as %Module%: names match
  // whatever their case. A doubled percent sign gives a plain one, so '100%%' becomes 100%.
  registrar_.AddReplacement(QStringLiteral("progid"), QStringLiteral("Sample.Named"));
  ASSERT_EQ(S_OK, registrar_.StringRegister(Script("HKCR { %PROGID% = s '100%% at %Module%' }")));
  EXPECT_EQ(QStringLiteral("100% at /opt/vy/Sample.so"),
            RegGetString(HKEY_CLASSES_ROOT, QStringLiteral("Sample.Named"), {}));
}

TEST_F(RegistrarTest, SyntaxErrorsChangeNothingAndSayWhere) {
  const struct {
    const char* script;
    const char* reason;
  } cases[] = {
      {"HKCR { A = s 'a' { B = s 'b' }", "'}' is missing"},
      {"HKXX { A = s 'a' }", "not a hive"},
      {"HKCR A = s 'a' }", "'{' after the hive"},
      {"HKCR { A = x 'a' }", "not a value type"},
      {"HKCR { A = d 'ten' }", "not a 32-bit number"},
      {"HKCR { A = s 'open }", "not closed"},
      {"HKCR { val A = s 'a' }", "inside a key"},
      {"HKCR { A = s '%UNKNOWN%' }", "no replacement for %UNKNOWN%"},
      {"HKCR { A\\B = s 'a' }", "nest the keys"},
      {"HKCR { A = s }", "value is missing"},
  };
  const QStringList before = RegDumpTree(HKEY_CLASSES_ROOT);
  for (const auto& test : cases) {
    SCOPED_TRACE(test.script);
    const QString script = QStringLiteral("HKCR { Written = s 'first' }\n") + QString::fromUtf8(test.script);
    EXPECT_EQ(REGISTRAR_E_SYNTAX, registrar_.StringRegister(script));
    EXPECT_TRUE(registrar_.ErrorText().contains(QLatin1String(test.reason))) << registrar_.ErrorText().toStdString();
    EXPECT_TRUE(registrar_.ErrorText().contains(QLatin1String("line 2"))) << registrar_.ErrorText().toStdString();
    EXPECT_EQ(before, RegDumpTree(HKEY_CLASSES_ROOT));

    CComPtr<IErrorInfo> info;
    // Asked for in each round, since GetErrorInfo hands over the pending error and clears it.
    ASSERT_EQ(S_OK, GetErrorInfo(0, &info));
    BSTR description = nullptr;
    info->GetDescription(&description);
    EXPECT_EQ(registrar_.ErrorText(), QStringFromBSTR(description));
    // The caller owns the string that GetDescription gives out and has to free it.
    SysFreeString(description);
  }
}

TEST_F(RegistrarTest, KeysNestedDeeperThanAHiveHoldsAreASyntaxErrorNotACrash) {
  // A depth of 2 gives HKCR { Deep { Deep { } } }: the hive's own braces are not counted as a
  // level.
  auto nested = [](int depth) {
    return QStringLiteral("HKCR\n{\n") + QStringLiteral("Deep {\n").repeated(depth) +
           QStringLiteral("}\n").repeated(depth) + QStringLiteral("}\n");
  };
  const QStringList before = RegDumpTree(HKEY_CLASSES_ROOT);
  // Far beyond the limit, so the depth must be checked on the way down; a parser that calls itself
  // for each level could otherwise run out of stack.
  EXPECT_EQ(REGISTRAR_E_SYNTAX, registrar_.StringRegister(nested(15000)));
  EXPECT_TRUE(registrar_.ErrorText().contains(QStringLiteral("nested more than %1 levels").arg(kRegMaxKeyDepth)))
      << registrar_.ErrorText().toStdString();
  EXPECT_EQ(before, RegDumpTree(HKEY_CLASSES_ROOT));

  // The deepest a hive holds is written, and taken away again.
  ASSERT_EQ(S_OK, registrar_.StringRegister(nested(kRegMaxKeyDepth)));
  // The first key has no backslash before it, so the rest is repeated one time less: a depth of 3
  // would be Deep\Deep\Deep.
  EXPECT_TRUE(RegKeyExists(HKEY_CLASSES_ROOT, QStringLiteral("Deep") + QStringLiteral("\\Deep").repeated(kRegMaxKeyDepth - 1)));
  ASSERT_EQ(S_OK, registrar_.StringUnregister(nested(kRegMaxKeyDepth)));
  EXPECT_EQ(before, RegDumpTree(HKEY_CLASSES_ROOT));
}

}  // namespace
