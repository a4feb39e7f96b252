/*
 * Tests loading, finding and freeing modules, with a test module whose DllMain writes each call to
 * the event log. The tests read those entries back to see when the module was attached and
 * detached, which the loader's return values alone would not show. The fixture notes the length of
 * the log at the start, and the helpers look only at what came later. Each successful load must be
 * matched by a free, or the module stays loaded and the next test misses its attach call.
 */
#include "win/eventlog.h"
#include "win/module.h"
#include "win/resources.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <thread>
#include <vector>

namespace {

constexpr char kTestModule[] = "vywin_testmodule";

// The event-log entries written since the test began (a test program run
// whole shares one log between its tests).
qsizetype logMark = 0;
// Entries before the mark belong to earlier tests and are skipped; the fixture must have set the
// mark first.
QList<EventLogEntry> newLogEntries() { return ReadEventLog().mid(logMark); }

// DllMain calls of the test module in this test, as it logs them: event id = reason.
QList<DWORD> dllMainCalls() {
  QList<DWORD> reasons;
  for (const EventLogEntry& entry : newLogEntries()) {
    // Filtered by source, so entries that others write to the same log do not count as DllMain
    // calls.
    if (entry.source == QLatin1String(kTestModule)) reasons << entry.eventId;
  }
  return reasons;
}

class ModuleLoader : public ::testing::Test {
 protected:
  void SetUp() override { logMark = ReadEventLog().size(); }
};

using Answer = int (*)();

TEST_F(ModuleLoader, CountsLoadsAndCallsDllMainOnFirstLoadAndLastFree) {
  HMODULE first = LoadLibraryA(kTestModule);
  ASSERT_NE(first, nullptr) << GetLastModuleError().toStdString();
  // Another spelling of the same name must give the same handle and add to its count, without a
  // second attach.
  HMODULE second = LoadLibraryA("vywin_testmodule.so");
  EXPECT_EQ(second, first);
  EXPECT_EQ(dllMainCalls(), QList<DWORD>{DLL_PROCESS_ATTACH});
  // DllMain got the handle of its own module.
  EXPECT_EQ(newLogEntries().first().text, GetModuleFileName(first));

  EXPECT_TRUE(FreeLibrary(first));
  // Two loads and one free leave a count of one, so no detach may be logged yet.
  EXPECT_EQ(dllMainCalls(), QList<DWORD>{DLL_PROCESS_ATTACH});
  EXPECT_TRUE(FreeLibrary(second));
  EXPECT_EQ(dllMainCalls(), (QList<DWORD>{DLL_PROCESS_ATTACH, DLL_PROCESS_DETACH}));
  // The count is already zero, so a further free is refused.
  EXPECT_FALSE(FreeLibrary(first));
}

TEST_F(ModuleLoader, FindsOneModuleUnderEveryFormOfItsName) {
  HMODULE module = LoadLibraryA(kTestModule);
  ASSERT_NE(module, nullptr) << GetLastModuleError().toStdString();
  const QString path = GetModuleFileName(module);
  EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("vywin_testmodule.so"));
  EXPECT_TRUE(QFileInfo(path).isAbsolute());
  // Asking for a handle adds no load, so these lookups need no FreeLibrary, unlike the load by
  // path that follows.
  for (const QString& name : {QStringLiteral("vywin_testmodule"), QStringLiteral("vywin_testmodule.so"),
                              QStringLiteral("vywin_testmodule.dll"), path})
    EXPECT_EQ(GetModuleHandleA(name.toUtf8().constData()), module) << name.toStdString();
  HMODULE byPath = LoadLibraryW(path);
  EXPECT_EQ(byPath, module);
  FreeLibrary(byPath);
  FreeLibrary(module);
}

TEST_F(ModuleLoader, ResolvesOnlyTheModulesOwnExports) {
  HMODULE module = LoadLibraryA(kTestModule);
  ASSERT_NE(module, nullptr) << GetLastModuleError().toStdString();
  auto answer = reinterpret_cast<Answer>(GetProcAddress(module, "vyTestModuleAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(GetProcAddress(module, "noSuchExport"), nullptr);
  // The way back, from an address inside the module to its handle.
  EXPECT_EQ(GetModuleHandleFromAddress(reinterpret_cast<const void*>(answer)), module);
  FreeLibrary(module);

  // The dependent module links the test module: the test module's DllMain,
  // resources and exports are not the dependent's.
  HMODULE dependent = LoadLibraryA("vywin_testdependent");
  ASSERT_NE(dependent, nullptr) << GetLastModuleError().toStdString();
  EXPECT_NE(GetProcAddress(dependent, "vyTestDependentAnswer"), nullptr);
  EXPECT_EQ(GetProcAddress(dependent, "vyTestModuleAnswer"), nullptr);
  EXPECT_EQ(GetProcAddress(dependent, "DllMain"), nullptr);
  EXPECT_FALSE(FindString(dependent, 0).has_value());
  EXPECT_FALSE(GetModuleVersionInfo(dependent).has_value());
  // Both calls come from the load and free at the top of the test. Loading the dependent module
  // brings the test module in through the dynamic linker, which adds no DllMain call.
  EXPECT_EQ(dllMainCalls(), (QList<DWORD>{DLL_PROCESS_ATTACH, DLL_PROCESS_DETACH}));
  // Loaded by the dynamic linker, the test module is found without a load.
  EXPECT_NE(GetModuleHandleA(kTestModule), nullptr);
  FreeLibrary(dependent);
}

TEST_F(ModuleLoader, FindsTheFileOfANameWithoutLoadingIt) {
  // Compared with the state before, not with "not loaded", as the result depends on which tests
  // ran earlier.
  const bool loadedBefore = GetModuleHandleA("vywin_testmodule") != nullptr;
  const QString path = FindModuleFile(QStringLiteral("vywin_testmodule"));
  EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("vywin_testmodule.so"));
  EXPECT_EQ(FindModuleFile(QStringLiteral("vywin_testmodule.dll")), path);
  // Not loaded by the search (the dynamic linker may keep it from an
  // earlier test that loaded a module depending on it).
  EXPECT_EQ(GetModuleHandleA("vywin_testmodule") != nullptr, loadedBefore);
  EXPECT_TRUE(FindModuleFile(QStringLiteral("no_such_module")).isEmpty());
}

TEST_F(ModuleLoader, FindsLibrariesTheDynamicLinkerLoaded) {
  HMODULE platform = GetModuleHandleA("libvywin.so");
  ASSERT_NE(platform, nullptr);
  EXPECT_EQ(QFileInfo(GetModuleFileName(platform)).fileName(), QStringLiteral("libvywin.so"));
  // The address of a function that the platform library exports must lead to that library, not to
  // the program calling it.
  EXPECT_EQ(GetModuleHandleFromAddress(reinterpret_cast<const void*>(&RegisterEventSource)), platform);
  EXPECT_TRUE(ModuleSearchPath().contains(QFileInfo(GetModuleFileName(platform)).path()));

  HMODULE program = GetModuleHandleA(nullptr);
  ASSERT_NE(program, nullptr);
  // dllMainCalls is compiled into the test program itself, so its address stands for the program.
  EXPECT_EQ(GetModuleHandleFromAddress(reinterpret_cast<const void*>(&dllMainCalls)), program);
  EXPECT_EQ(GetModuleFileName(program), GetModuleFileName(nullptr));
  // The program is found under its name with ".exe" too, although the file carries no such ending
  // here.
  EXPECT_EQ(GetModuleHandleA("vywin_tests.exe"), program);
}

TEST_F(ModuleLoader, ReportsModulesItCannotLoad) {
  EXPECT_EQ(LoadLibraryA("vywin_nosuchmodule"), nullptr);
  EXPECT_TRUE(GetLastModuleError().contains(QLatin1String("vywin_nosuchmodule")));
  EXPECT_EQ(GetModuleHandleA("vywin_nosuchmodule"), nullptr);
  EXPECT_EQ(LoadLibraryA(""), nullptr);
  EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST_F(ModuleLoader, FailsTheLoadWhenDllMainRefuses) {
  // Read by the test module, whose DllMain then refuses the attach. It must be unset before the
  // second load below.
  qputenv("VYWIN_TESTMODULE_REFUSE", "1");
  EXPECT_EQ(LoadLibraryA(kTestModule), nullptr);
  EXPECT_TRUE(GetLastModuleError().contains(QLatin1String("DllMain")));
  qunsetenv("VYWIN_TESTMODULE_REFUSE");
  // The refused load logged its attach but no detach: a module that never attached is not
  // detached.
  EXPECT_EQ(dllMainCalls(), QList<DWORD>{DLL_PROCESS_ATTACH});

  HMODULE module = LoadLibraryA(kTestModule);
  ASSERT_NE(module, nullptr);
  // The second attach shows that the failed load left nothing counted; otherwise this load would
  // only have raised the count.
  EXPECT_EQ(dllMainCalls(), (QList<DWORD>{DLL_PROCESS_ATTACH, DLL_PROCESS_ATTACH}));
  FreeLibrary(module);
}

// The threads share one count, so how often it reaches zero depends on timing. The test therefore
// checks not the number of calls but that they alternate, beginning with an attach and ending with
// a detach.
TEST_F(ModuleLoader, AttachesAndDetachesInTurnUnderConcurrentLoads) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 20; ++i) {
        HMODULE module = LoadLibraryA(kTestModule);
        ASSERT_NE(module, nullptr);
        ASSERT_NE(GetProcAddress(module, "vyTestModuleAnswer"), nullptr);
        ASSERT_TRUE(FreeLibrary(module));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  const QList<DWORD> calls = dllMainCalls();
  ASSERT_FALSE(calls.isEmpty());
  for (qsizetype i = 0; i < calls.size(); ++i)
    EXPECT_EQ(calls[i], i % 2 == 0 ? DLL_PROCESS_ATTACH : DLL_PROCESS_DETACH) << "call " << i;
  // An even number means that the last call was a detach, so no load was left over.
  EXPECT_EQ(calls.size() % 2, 0);
}

}  // namespace
