/*
 * Tests the registry, which keeps each root key as a JSON hive file in the folder named by
 * VY_REGISTRY_ROOT. The tests work through the public calls and, where it matters, look at the
 * hive file itself or run a helper program as a second process on the same root. The later ones
 * overwrite a hive with damaged text and check what can still be read, what is kept aside and what
 * the next write produces. All tests share one root, so most use key names of their own or compare
 * with counts taken at the start.
 */
#include "builtprogram.h"
#include "win/eventlog.h"
#include "win/registry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>

#include <memory>
#include <string>

#include <sys/stat.h>

namespace {

// Closes a key handle at the end of a scope.
struct KeyCloser {
  void operator()(VyRegKey* key) const { RegCloseKey(key); }
};
using Key = std::unique_ptr<VyRegKey, KeyCloser>;

// The helper returns a value, so it can use only EXPECT. When the call fails with no key set, the
// result is an empty Key, which closes nothing.
Key createKey(HKEY parent, const QString& path) {
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyEx(parent, path, &key), ERROR_SUCCESS) << path.toStdString();
  return Key(key);
}

QStringList subkeys(HKEY key) {
  QStringList names;
  QString name;
  // Any status but success ends the loop, so an invalid handle gives an empty list just as an
  // empty key does.
  for (DWORD i = 0; RegEnumKey(key, i, &name) == ERROR_SUCCESS; ++i) names << name;
  return names;
}

QStringList valueNames(HKEY key) {
  QStringList names;
  QString name;
  for (DWORD i = 0; RegEnumValue(key, i, &name) == ERROR_SUCCESS; ++i) names << name;
  return names;
}

// Runs the registry helper program (a second process on the same registry root).
QString runHelper(const QStringList& arguments) {
  QProcess process;
  // The child inherits this process's environment, and with it the registry root.
  process.start(BuiltProgram(QStringLiteral("vywin_reghelper")), arguments);
  EXPECT_TRUE(process.waitForFinished(60000));
  // The helper exits with 1 when a registry call fails and with 2 when its arguments are wrong.
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(Registry, NamesCompareWithoutCaseAndKeepTheirFirstSpelling) {
  Key settings = createKey(HKEY_CURRENT_USER, QStringLiteral("Software\\Brackwater\\Settings"));
  // Starts as true so that the call has to clear it: the key exists already, in another spelling.
  bool created = true;
  HKEY again = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, QStringLiteral("SOFTWARE\\brackwater\\SETTINGS"), &again, &created),
            ERROR_SUCCESS);
  Key againKey(again);
  EXPECT_FALSE(created);

  EXPECT_EQ(RegSetValueEx(settings.get(), QStringLiteral("Colour"), QStringLiteral("red")), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueEx(againKey.get(), QStringLiteral("COLOUR"), QStringLiteral("blue")), ERROR_SUCCESS);
  // The second write found the value in spite of its case: the name keeps its first spelling while
  // the text becomes the later one.
  EXPECT_EQ(valueNames(settings.get()), QStringList{QStringLiteral("Colour")});
  EXPECT_EQ(RegGetString(HKEY_CURRENT_USER, QStringLiteral("software\\BRACKWATER\\settings"), QStringLiteral("colour")),
            QStringLiteral("blue"));
  // A longer name that begins with another is a name of its own.
  EXPECT_EQ(RegSetValueEx(settings.get(), QStringLiteral("COLOURS"), QStringLiteral("green")), ERROR_SUCCESS);
  EXPECT_EQ(valueNames(settings.get()), (QStringList{QStringLiteral("Colour"), QStringLiteral("COLOURS")}));
  EXPECT_EQ(RegGetString(HKEY_CURRENT_USER, QStringLiteral("Software\\Brackwater\\Settings"), QStringLiteral("colour")),
            QStringLiteral("blue"));
  Key software = createKey(HKEY_CURRENT_USER, QStringLiteral("software"));
  // Other tests may leave keys of their own under "Software": only this one's spellings count.
  const QStringList spellings = subkeys(software.get()).filter(QStringLiteral("brackwater"), Qt::CaseInsensitive);
  EXPECT_EQ(spellings, QStringList{QStringLiteral("Brackwater")});
  // The roots are separate: a key made under the current user must not show up under the others.
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, QStringLiteral("Software")));
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, QStringLiteral("Software")));
}

TEST(Registry, KeepsDefaultNamedAndNumberValuesApart) {
  // An empty value name stands for the key's default value, which has to stay apart from the named
  // ones.
  Key key = createKey(HKEY_CLASSES_ROOT, QStringLiteral("CLSID\\{0}"));
  EXPECT_EQ(RegSetValueEx(key.get(), QString(), QStringLiteral("default text")), ERROR_SUCCESS);
  // The largest DWORD, which a signed 32-bit number on the way to the file and back would not
  // hold.
  EXPECT_EQ(RegSetValueEx(key.get(), QStringLiteral("Count"), DWORD{0xFFFFFFFF}), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueEx(key.get(), QStringLiteral("Name"), QString()), ERROR_SUCCESS);

  DWORD type = 0;
  QString text;
  DWORD number = 0;
  EXPECT_EQ(RegQueryValueEx(key.get(), QString(), &type, &text, &number), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(text, QStringLiteral("default text"));
  EXPECT_EQ(RegQueryValueEx(key.get(), QStringLiteral("count"), &type, &text, &number), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(number, 0xFFFFFFFFu);
  // A value with empty text is still a value: the result holds an empty string, whereas a missing
  // value or one of another type gives nullopt.
  EXPECT_EQ(RegGetString(key.get(), {}, QStringLiteral("Name")), QString());
  EXPECT_EQ(RegGetString(key.get(), {}, QStringLiteral("Count")), std::nullopt);
  EXPECT_EQ(RegGetNumber(key.get(), {}, QString()), std::nullopt);
  EXPECT_EQ(RegQueryValueEx(key.get(), QStringLiteral("Missing"), &type, &text, &number), ERROR_FILE_NOT_FOUND);

  // A value changes type when it is set again; deleting it leaves the others.
  EXPECT_EQ(RegSetValueEx(key.get(), QStringLiteral("Name"), DWORD{7}), ERROR_SUCCESS);
  EXPECT_EQ(RegGetNumber(key.get(), {}, QStringLiteral("NAME")), 7u);
  EXPECT_EQ(RegDeleteValue(key.get(), QString()), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValue(key.get(), QString()), ERROR_FILE_NOT_FOUND);
  // Setting Name again as a number kept its place after Count, and only the default value is gone.
  EXPECT_EQ(valueNames(key.get()), (QStringList{QStringLiteral("Count"), QStringLiteral("Name")}));
}

TEST(Registry, EnumeratesInCreationOrder) {
  Key parent = createKey(HKEY_LOCAL_MACHINE, QStringLiteral("Order"));
  // Neither an alphabetical order (alpha, Mike, Zulu) nor one by character code (Mike, Zulu,
  // alpha) matches the order of creation, so sorting of either kind would fail the test.
  for (const char* name : {"Zulu", "alpha", "Mike"}) {
    // The returned handle is closed at once; the key itself stays.
    createKey(parent.get(), QString::fromLatin1(name));
    RegSetValueEx(parent.get(), QString::fromLatin1(name), QStringLiteral("v"));
  }
  EXPECT_EQ(subkeys(parent.get()), (QStringList{"Zulu", "alpha", "Mike"}));
  EXPECT_EQ(valueNames(parent.get()), (QStringList{"Zulu", "alpha", "Mike"}));
  QString name;
  // Three entries have the indexes 0 to 2, so 3 is the first one past the end.
  EXPECT_EQ(RegEnumKey(parent.get(), 3, &name), ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(RegEnumValue(parent.get(), 3, &name), ERROR_NO_MORE_ITEMS);
}

TEST(Registry, DeletesOnlyLeafKeysUnlessAskedForTheTree) {
  // Creates Tree and Tree\A on the way. The handle refers to B, the innermost key, and is used
  // again after B is deleted.
  Key root = createKey(HKEY_CURRENT_USER, QStringLiteral("Tree\\A\\B"));
  RegSetValueEx(root.get(), QStringLiteral("v"), DWORD{1});
  // A still has the subkey B, so deleting it is refused and must leave B in place.
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, QStringLiteral("Tree\\A")), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, QStringLiteral("Tree\\A\\B")));
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, QStringLiteral("Tree\\A\\B")), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, QStringLiteral("Tree\\A\\B")), ERROR_FILE_NOT_FOUND);
  // A handle to a deleted key finds nothing and creates nothing.
  EXPECT_EQ(RegSetValueEx(root.get(), QStringLiteral("v"), DWORD{2}), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, QStringLiteral("Tree\\A\\B")));

  createKey(HKEY_CURRENT_USER, QStringLiteral("Tree\\A\\C\\D"));
  Key tree = createKey(HKEY_CURRENT_USER, QStringLiteral("Tree"));
  RegSetValueEx(tree.get(), QStringLiteral("kept?"), DWORD{1});
  EXPECT_EQ(RegDeleteTree(tree.get(), QString()), ERROR_SUCCESS);  // empties the key itself
  EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, QStringLiteral("Tree")));
  EXPECT_EQ(RegDumpTree(tree.get()), QStringList());
  // With a path, RegDeleteTree removes the named key as well as what is below it; with the empty
  // path above it kept the key.
  createKey(HKEY_CURRENT_USER, QStringLiteral("Tree\\A\\C"));
  EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, QStringLiteral("Tree")), ERROR_SUCCESS);
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, QStringLiteral("Tree")));
  // An empty path means the root key itself, which cannot be deleted.
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, QString()), ERROR_ACCESS_DENIED);
}

TEST(Registry, ChecksHandlesAndPaths) {
  // Starts as a value that is not null, to show that a failed open resets it.
  HKEY key = reinterpret_cast<HKEY>(0x1);
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, QStringLiteral("Missing"), &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  // A doubled or leading backslash would make a key with an empty name, so such paths are refused
  // rather than tidied.
  EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, QStringLiteral("A\\\\B"), &key), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, QStringLiteral("\\A"), &key), ERROR_INVALID_PARAMETER);

  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, QStringLiteral("Handles"), &key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // The closed handle is used again on purpose: both calls have to recognise it as no longer open.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegSetValueEx(key, QStringLiteral("x"), DWORD{1}), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);  // predefined: stays usable
  EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, QStringLiteral("Handles")));
  EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
}

TEST(Registry, DumpsTheTreeAsSortedLines) {
  Key key = createKey(HKEY_CURRENT_USER, QStringLiteral("Dump\\Inner"));
  // The line break in the text must come out as the two characters \n, or the dump would no longer
  // have one line for each value.
  RegSetValueEx(key.get(), QString(), QStringLiteral("two\nlines"));
  RegSetValueEx(key.get(), QStringLiteral("N"), DWORD{42});
  EXPECT_EQ(RegDumpTree(HKEY_CURRENT_USER, QStringLiteral("Dump")),
            (QStringList{"Inner", "Inner\\@ = \"two\\nlines\"", "Inner\\@N = dword:42"}));
}

TEST(Registry, TheGenerationStandsUntilTheHiveChangesHereOrElsewhere) {
  const quint64 first = RegGeneration(HKEY_CURRENT_USER);
  // Zero is what an invalid handle gives, as checked below, so a real hive must have another
  // number.
  EXPECT_NE(first, 0u);
  EXPECT_EQ(RegGeneration(HKEY_CURRENT_USER), first);
  EXPECT_EQ(RegGeneration(nullptr), 0u);

  Key key = createKey(HKEY_CURRENT_USER, QStringLiteral("Software\\Generation"));
  RegSetValueEx(key.get(), QStringLiteral("Here"), DWORD{1});
  // Creating the key and setting the value may each change the generation; the test asks only that
  // it differs from the first and then stands still.
  const quint64 afterWrite = RegGeneration(HKEY_CURRENT_USER);
  EXPECT_NE(afterWrite, first);
  EXPECT_EQ(RegGeneration(HKEY_CURRENT_USER), afterWrite);

  runHelper({"set", "Software\\Generation", "Elsewhere", "one"});
  // Nothing has been read since the helper ran, so asking for the generation must itself notice a
  // change made by another process.
  EXPECT_NE(RegGeneration(HKEY_CURRENT_USER), afterWrite);
}

TEST(Registry, ChangesAreSeenByOtherProcessesBothWays) {
  runHelper({"set", "Software\\Shared", "FromChild", "one"});
  EXPECT_EQ(RegGetString(HKEY_CURRENT_USER, QStringLiteral("Software\\Shared"), QStringLiteral("FromChild")),
            QStringLiteral("one"));
  // The parent has the hive cached now; another change from outside must show.
  runHelper({"set", "Software\\Shared", "FromChild", "two"});
  EXPECT_EQ(RegGetString(HKEY_CURRENT_USER, QStringLiteral("Software\\Shared"), QStringLiteral("FromChild")),
            QStringLiteral("two"));

  Key key = createKey(HKEY_CURRENT_USER, QStringLiteral("Software\\Shared"));
  RegSetValueEx(key.get(), QStringLiteral("FromParent"), DWORD{5});
  // The dump comes from the helper, so the value set here must have reached the file, not just
  // this process's copy of the hive.
  EXPECT_EQ(runHelper({"dump", "Software\\Shared"}),
            QStringLiteral("@FromChild = \"two\"\n@FromParent = dword:5\n"));
  EXPECT_TRUE(QFile::exists(QDir(qEnvironmentVariable("VY_REGISTRY_ROOT")).filePath(QStringLiteral("HKCU.json"))));
}

TEST(Registry, ConcurrentWritersLoseNoChange) {
  QProcess first, second;
  const QString helper = BuiltProgram(QStringLiteral("vywin_reghelper"));
  // With a count of 30 the helper sets a0 to a29, one change at a time, so that the writes of the
  // three writers interleave.
  first.start(helper, {"set", "Concurrent", "a", "x", "30"});
  second.start(helper, {"set", "Concurrent", "b", "x", "30"});
  for (int i = 0; i < 30; ++i) {
    Key key = createKey(HKEY_CURRENT_USER, QStringLiteral("Concurrent"));
    RegSetValueEx(key.get(), QStringLiteral("c%1").arg(i), QStringLiteral("x"));
  }
  // An exit code means something only once the process has finished, so both waits come first.
  ASSERT_TRUE(first.waitForFinished(60000) && second.waitForFinished(60000));
  EXPECT_EQ(first.exitCode() + second.exitCode(), 0);
  Key key = createKey(HKEY_CURRENT_USER, QStringLiteral("Concurrent"));
  // Three writers with 30 names each make 90. A writer that saved an older copy of the hive over
  // another's change would leave fewer.
  EXPECT_EQ(valueNames(key.get()).size(), 90);
}

TEST(Registry, KeepsADamagedHiveFileAsideAndCarriesOn) {
  const QDir root(qEnvironmentVariable("VY_REGISTRY_ROOT"));
  // The folder may not exist yet when this test runs first or alone.
  root.mkpath(QStringLiteral("."));
  QFile hive(root.filePath(QStringLiteral("HKLM.json")));
  ASSERT_TRUE(hive.open(QIODevice::WriteOnly));
  hive.write("{ damaged");
  hive.close();

  // Nothing can be read from this text, so the hive counts as empty instead of making the calls
  // fail.
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, QStringLiteral("Anything")));
  createKey(HKEY_LOCAL_MACHINE, QStringLiteral("Fresh"));
  EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, QStringLiteral("Fresh")));
  const QStringList aside = root.entryList({QStringLiteral("HKLM.json.damaged-*")});
  // An exact count works here because the other tests that damage a hive use HKCU, not HKLM.
  ASSERT_EQ(aside.size(), 1);
  QFile kept(root.filePath(aside.first()));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  // The copy holds the damaged bytes unchanged, so that something may still be recovered from them
  // by hand.
  EXPECT_EQ(kept.readAll(), QByteArray("{ damaged"));
}

// ---- batches, depth and damaged hives

QByteArray hiveText(const QString& hive) {
  // A file that is missing or cannot be read gives the same empty text as an empty one.
  QFile file(QDir(qEnvironmentVariable("VY_REGISTRY_ROOT")).filePath(hive));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeHive(const QString& hive, const QByteArray& text) {
  const QDir root(qEnvironmentVariable("VY_REGISTRY_ROOT"));
  root.mkpath(QStringLiteral("."));
  QFile file(root.filePath(hive));
  // A failed ASSERT leaves only this helper; the calling test goes on. The file is flushed and
  // closed when the function returns.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

TEST(Registry, ABatchWritesEachHiveOnceWhenItEnds) {
  // Makes sure that the hive has a file before the batch starts, so that the comparison below has
  // real content to compare.
  createKey(HKEY_CURRENT_USER, QStringLiteral("BeforeTheBatch"));
  const QByteArray before = hiveText(QStringLiteral("HKCU.json"));
  {
    // While the batch is open, changes stay in this process. The check after the inner block shows
    // that the end of a nested batch does not write them either.
    RegWriteBatch batch;
    Key key = createKey(HKEY_CURRENT_USER, QStringLiteral("Batched\\Component"));
    for (DWORD i = 0; i < 40; ++i)
      ASSERT_EQ(RegSetValueEx(key.get(), QStringLiteral("Value%1").arg(i), i), ERROR_SUCCESS);
    {
      RegWriteBatch inner;  // nested batches end with the outermost
      createKey(HKEY_CURRENT_USER, QStringLiteral("Batched\\Inner"));
    }
    EXPECT_EQ(hiveText(QStringLiteral("HKCU.json")), before);  // nothing written yet
    EXPECT_EQ(valueNames(key.get()).size(), 40);               // but seen in this process
    // Ended by hand rather than by leaving the scope, since only End returns the status of the
    // write.
    ASSERT_EQ(batch.End(), ERROR_SUCCESS);
  }
  const QByteArray after = hiveText(QStringLiteral("HKCU.json"));
  EXPECT_TRUE(after.contains("Value39"));
  EXPECT_TRUE(after.contains("Inner"));
  // Another process reads what the batch wrote.
  EXPECT_TRUE(runHelper({QStringLiteral("dump"), QStringLiteral("Batched\\Component")})
                  .contains(QStringLiteral("@Value7 = dword:7")));
}

// The file of a hive as it is on disk now: a write replaces the file, so a
// file not written keeps its inode and change time.
std::string hiveFileVersion(const QString& hive) {
  struct stat info {};
  const QString path = QDir(qEnvironmentVariable("VY_REGISTRY_ROOT")).filePath(hive);
  // A missing file has a version too, so it compares unequal to any file that exists.
  if (stat(QFile::encodeName(path).constData(), &info) != 0) return "missing";
  return std::to_string(info.st_ino) + ' ' + std::to_string(info.st_ctim.tv_sec) + '.' +
         std::to_string(info.st_ctim.tv_nsec);
}

TEST(Registry, WritingWhatTheHiveAlreadyHoldsLeavesItsFileAlone) {
  const QString path = QStringLiteral("Software\\Unchanged\\Server");
  // Run a second time, each step asks for what is already there: the keys exist, the values are
  // equal, and the emptied key has nothing in it.
  auto writeAll = [&] {
    Key key = createKey(HKEY_CURRENT_USER, path);
    EXPECT_EQ(RegSetValueEx(key.get(), QStringLiteral("Name"), QStringLiteral("Pump")), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueEx(key.get(), QStringLiteral("Count"), DWORD{3}), ERROR_SUCCESS);
    Key empty = createKey(HKEY_CURRENT_USER, path + QStringLiteral("\\Empty"));
    EXPECT_EQ(RegDeleteTree(empty.get(), {}), ERROR_SUCCESS);
  };
  // The first run brings the hive into its final state; the text and file version are taken only
  // after that.
  writeAll();
  const QByteArray text = hiveText(QStringLiteral("HKCU.json"));
  const std::string version = hiveFileVersion(QStringLiteral("HKCU.json"));

  writeAll();  // one write at a time
  {
    RegWriteBatch batch;  // and as a batch that takes the key away and makes it again
    // The key is the only one under its parent and its contents come back in the same order, so
    // the hive ends up the same as before. The batch has to compare the result, not merely note
    // that there were changes.
    ASSERT_EQ(RegDeleteTree(HKEY_CURRENT_USER, path), ERROR_SUCCESS);
    writeAll();
    ASSERT_EQ(batch.End(), ERROR_SUCCESS);
  }
  // The file version catches a rewrite with identical text, which the comparison of the text alone
  // would miss.
  EXPECT_EQ(hiveFileVersion(QStringLiteral("HKCU.json")), version);
  EXPECT_EQ(hiveText(QStringLiteral("HKCU.json")), text);

  // Another value of the same name, the same text as another type: written.
  const struct {
    DWORD type;
    QString text;
    DWORD number;
  } changes[] = {{REG_SZ, QStringLiteral("Valve"), 0}, {REG_SZ, QStringLiteral("3"), 0}, {REG_DWORD, {}, 0}};
  Key key = createKey(HKEY_CURRENT_USER, path);
  // Count goes from the number 3 to "Valve", then to the text "3", then to the number 0, so each
  // step differs from the one before and must reach the file.
  for (const auto& change : changes) {
    const QByteArray before = hiveText(QStringLiteral("HKCU.json"));
    const LONG status = change.type == REG_SZ ? RegSetValueEx(key.get(), QStringLiteral("Count"), change.text)
                                              : RegSetValueEx(key.get(), QStringLiteral("Count"), change.number);
    ASSERT_EQ(status, ERROR_SUCCESS);
    EXPECT_NE(hiveText(QStringLiteral("HKCU.json")), before) << change.text.toStdString();
  }
}

TEST(Registry, KeysDeeperThanAHiveHoldsAndBrokenTextAreRefusedAndNothingIsWritten) {
  QString path = QStringLiteral("Deep");
  // "Deep" is level 1 and the loop adds one key for each level from 2 on, so the path has exactly
  // kRegMaxKeyDepth keys.
  for (int level = 2; level <= kRegMaxKeyDepth; ++level) path += QStringLiteral("\\K");
  createKey(HKEY_CURRENT_USER, path);  // the deepest key a hive holds
  HKEY tooDeep = nullptr;
  EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path + QStringLiteral("\\K"), &tooDeep), ERROR_BADKEY);
  EXPECT_EQ(tooDeep, nullptr);

  Key key = createKey(HKEY_CURRENT_USER, QStringLiteral("Text"));
  // Half of a surrogate pair is not valid UTF-16 and has no UTF-8 form, so it could not be written
  // to the file and read back.
  const QString loneSurrogate(QChar(0xD800));
  EXPECT_EQ(RegSetValueEx(key.get(), QStringLiteral("Broken"), QStringLiteral("a") + loneSurrogate), ERROR_INVALID_DATA);
  EXPECT_EQ(RegSetValueEx(key.get(), loneSurrogate, QStringLiteral("b")), ERROR_INVALID_DATA);
  // Neither refused write left anything behind, not even a name without a value.
  EXPECT_TRUE(valueNames(key.get()).isEmpty());

  // What was written reads back whole.
  QJsonParseError error{};
  QJsonDocument::fromJson(hiveText(QStringLiteral("HKCU.json")), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
}

TEST(Registry, ADamagedHiveKeepsEveryKeyThatCanStillBeRead) {
  // One byte that is not UTF-8, and a branch nested deeper than a hive holds.
  QByteArray deep = R"({"name":"Deep","values":[],"keys":[)";
  QByteArray closing = "]}";
  // Builds 600 nested keys, each with the value v = 1, and collects the closing brackets
  // alongside, so the text is well-formed JSON apart from its depth.
  for (int level = 0; level < 600; ++level) {
    deep += R"({"name":"K","values":[{"name":"v","dword":1}],"keys":[)";
    closing += "]}";
  }
  // The stray byte stands in an ordinary literal between two raw ones, because a raw literal would
  // keep \xff as four characters.
  QByteArray text = R"({"name":"","values":[],"keys":[)"
                    R"({"name":"Good","values":[{"name":"Colour","sz":"red"}],"keys":[]},)"
                    R"({"name":"Odd)" "\xff" R"(","values":[],"keys":[]},)";
  // The last bracket pair closes the root key.
  text += deep + closing + "]}";
  const QDir root(qEnvironmentVariable("VY_REGISTRY_ROOT"));
  // Earlier tests may have left damaged copies of this hive, so only the increase is checked.
  const qsizetype asideBefore = root.entryList({QStringLiteral("HKCU.json.damaged-*")}).size();
  writeHive(QStringLiteral("HKCU.json"), text);

  EXPECT_EQ(RegGetString(HKEY_CURRENT_USER, QStringLiteral("Good"), QStringLiteral("Colour")),
            std::optional<QString>(QStringLiteral("red")));
  // The invalid byte is read as U+FFFD, the replacement character, and the key stays reachable
  // under that name.
  EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, QStringLiteral("Odd") + QChar(0xFFFD)));
  QString path = QStringLiteral("Deep");
  // Deep and kRegMaxKeyDepth - 1 keys below it reach the greatest depth allowed. That part of the
  // branch must survive with its values, although the text goes on deeper.
  for (int level = 1; level <= kRegMaxKeyDepth - 1; ++level) path += QStringLiteral("\\K");
  EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, path));
  EXPECT_EQ(RegGetNumber(HKEY_CURRENT_USER, path, QStringLiteral("v")), std::optional<DWORD>(1));

  // The next write keeps the damaged file aside and writes what was read.
  createKey(HKEY_CURRENT_USER, QStringLiteral("Fresh"));
  EXPECT_EQ(root.entryList({QStringLiteral("HKCU.json.damaged-*")}).size(), asideBefore + 1);
  EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, QStringLiteral("Good")));
}

// ---- salvaging a damaged hive

bool eventLogMentions(const QString& text) {
  for (const auto& entry : ReadEventLog())
    if (entry.text.contains(text)) return true;
  return false;
}

// A hive of 100 keys with a text and a number each.
void writeHundredKeys() {
  // In a batch, the 100 keys and 200 values go to the file in a single write.
  RegWriteBatch batch;
  for (int i = 0; i < 100; ++i) {
    Key key = createKey(HKEY_CURRENT_USER, QStringLiteral("Settings\\Key%1").arg(i));
    ASSERT_EQ(RegSetValueEx(key.get(), QStringLiteral("Text"), QStringLiteral("value %1").arg(i)), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key.get(), QStringLiteral("Number"), DWORD(i)), ERROR_SUCCESS);
  }
  ASSERT_EQ(batch.End(), ERROR_SUCCESS);
}

int keysReadBack() {
  int found = 0;
  for (int i = 0; i < 100; ++i) {
    const QString path = QStringLiteral("Settings\\Key%1").arg(i);
    // A key counts only if both its values are right, so one that was salvaged by half is not
    // counted.
    if (RegGetString(HKEY_CURRENT_USER, path, QStringLiteral("Text")) == QStringLiteral("value %1").arg(i) &&
        RegGetNumber(HKEY_CURRENT_USER, path, QStringLiteral("Number")) == std::optional<DWORD>(i))
      ++found;
  }
  return found;
}

TEST(Registry, ATruncatedOrMistypedHiveKeepsEveryKeyThatCanBeReadAndTheNextWriteKeepsThemToo) {
  const struct {
    // The least numbers leave some room: cutting 1% of the text costs about one key and three may
    // go, cutting 10% costs about ten and fifteen may go. The local errors in the middle may cost
    // two keys but not all that follow.
    const char* damage;
    int leastKept;
  } cases[] = {{"cut 1%", 97}, {"cut 10%", 85}, {"one syntax error", 98}, {"two stray bytes", 98}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.damage);
    // Removes the keys of the previous round, the one added after the damage included, so each
    // case starts without them.
    RegDeleteTree(HKEY_CURRENT_USER, QStringLiteral("Settings"));
    // Measured without the keys, so that the difference below is the share of the text that
    // belongs to them.
    const qsizetype before = hiveText(QStringLiteral("HKCU.json")).size();
    writeHundredKeys();
    QByteArray text = hiveText(QStringLiteral("HKCU.json"));
    // The keys are the hive's last: a cut takes a share of their text.
    const qsizetype keysText = text.size() - before;
    const QByteArray damage(c.damage);
    if (damage == "cut 1%") text.chop(keysText / 100);
    if (damage == "cut 10%") text.chop(keysText / 10);
    // Overwrites one character just before the key's name and keeps the length, while the next
    // case inserts two and moves the rest along.
    if (damage == "one syntax error") text[text.indexOf("\"Key50\"") - 3] = ';';
    if (damage == "two stray bytes") text.insert(text.indexOf("\"Key60\""), "x}");
    writeHive(QStringLiteral("HKCU.json"), text);

    const int kept = keysReadBack();
    EXPECT_GE(kept, c.leastKept);
    EXPECT_TRUE(eventLogMentions(QStringLiteral("is damaged")));
    // The next write adds its key to what was salvaged, never replaces it.
    createKey(HKEY_CURRENT_USER, QStringLiteral("Settings\\AfterTheDamage"));
    // Reads the same number again after the write, so the salvaged keys have survived being
    // written to a new file.
    EXPECT_EQ(keysReadBack(), kept);
    EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, QStringLiteral("Settings\\AfterTheDamage")));
    QJsonParseError error{};
    QJsonDocument::fromJson(hiveText(QStringLiteral("HKCU.json")), &error);
    // The new file is proper JSON again; the damage was not carried over into it.
    EXPECT_EQ(error.error, QJsonParseError::NoError);
  }
}

TEST(Registry, ValuesOfAnImpossibleRangeOrTypeAreRefusedAndReportedNotWrapped) {
  const QDir root(qEnvironmentVariable("VY_REGISTRY_ROOT"));
  const qsizetype asideBefore = root.entryList({QStringLiteral("HKCU.json.damaged-*")}).size();
  // Wrapped to 32 bits, -5 would read as 4294967291 and 4294967296 as 0, and 2.5 would be cut to
  // 2. The test wants such values refused, as well as a number given as text and a text given as a
  // number. 4294967295 is the largest DWORD and must still be accepted.
  writeHive(QStringLiteral("HKCU.json"),
            R"({"name":"","values":[],"keys":[{"name":"Odd","values":[)"
            R"({"name":"Negative","dword":-5},{"name":"Huge","dword":4294967296},{"name":"Half","dword":2.5},)"
            R"({"name":"Texty","dword":"7"},{"name":"Numbery","sz":12},{"name":"Largest","dword":4294967295},)"
            R"({"name":"Fine","sz":"yes"}],"keys":[]}]})");
  const QString odd = QStringLiteral("Odd");
  // The good values beside the refused ones stay readable: one bad value does not cost the whole
  // key.
  EXPECT_EQ(RegGetNumber(HKEY_CURRENT_USER, odd, QStringLiteral("Largest")), std::optional<DWORD>(4294967295u));
  EXPECT_EQ(RegGetString(HKEY_CURRENT_USER, odd, QStringLiteral("Fine")), std::optional<QString>(QStringLiteral("yes")));
  for (const char* name : {"Negative", "Huge", "Half", "Texty", "Numbery"}) {
    SCOPED_TRACE(name);
    DWORD type = 0;
    QString text;
    DWORD number = 0;
    // Opens the existing key once for each name, five times in all, yet only one new copy of the
    // damaged file is expected after the loop.
    Key key = createKey(HKEY_CURRENT_USER, odd);
    EXPECT_EQ(RegQueryValueEx(key.get(), QString::fromLatin1(name), &type, &text, &number), ERROR_FILE_NOT_FOUND);
    // The entry must name the full path of the value, so that a reader of the log can tell which
    // one was dropped.
    EXPECT_TRUE(eventLogMentions(QStringLiteral("HKCU\\Odd\\@%1").arg(QString::fromLatin1(name))));
  }
  // The file with the refused values is kept aside when the hive is written.
  EXPECT_EQ(root.entryList({QStringLiteral("HKCU.json.damaged-*")}).size(), asideBefore + 1);
}

}  // namespace
