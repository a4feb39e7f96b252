// Local servers with a real server program: creation across processes, the
// automation types on the wire, one object for all clients, the server's end
// with its last client, and every way a server can fail a client without
// hanging it.
#include "com/errorinfo.h"
#include "com/exemodule.h"
#include "com/localserver.h"
#include "com/runtime.h"
#include "com/tests/server/localtestserver.h"
#include "testsupport/heldfiles.h"
#include "testsupport/ordinaryusers.h"
#include "testsupport/serverprocesses.h"
#include "testsupport/sigtermwhile.h"
#include "win/module.h"
#include "win/registry.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <chrono>
#include <optional>
#include <set>
#include <thread>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr CLSID CLSID_Unstartable = MakeGuid("9E2B7C41-3F58-4A06-8D1E-5B7C9A2F4E63");
constexpr int kServerEndMs = 10000;

int RunProgram(const char* name, const QStringList& arguments, QString* output = nullptr) {
  return vytest::RunBuiltProgram(QString::fromLatin1(name), arguments, output);
}

using vytest::WaitUntilGone;

class LocalServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(S_OK, CoInitialize(nullptr));
    ASSERT_EQ(S_OK, CoRegisterInterfaceProxy(IIDOf<ITestCounter>, &TestCounterProxy::Make));
    ASSERT_EQ(0, RunProgram(kLocalServerProgram, {QStringLiteral("/RegServer")}));
  }

  void TearDown() override {
    SetLocalServerWaits({});
    for (long pid : servers_) {
      if (!WaitUntilGone(pid, kServerEndMs)) ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
    RunProgram(kLocalServerProgram, {QStringLiteral("/UnregServer")});
    RegDeleteTree(HKEY_CLASSES_ROOT, QStringLiteral("CLSID\\") + GuidToString(CLSID_Unstartable));
    CoUninitialize();
  }

  CComPtr<ITestCounter> Create() {
    CComPtr<ITestCounter> counter;
    EXPECT_EQ(S_OK, CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_LOCAL_SERVER, &counter));
    if (counter) servers_.insert(ServerOf(counter));
    return counter;
  }

  static long ServerOf(ITestCounter* counter) {
    long pid = 0;
    EXPECT_EQ(S_OK, counter->get_ProcessId(&pid));
    return pid;
  }

  std::set<long> servers_;
};

TEST_F(LocalServerTest, AutomationTypesCrossTheProcessBoundaryExactly) {
  struct Case {
    VARIANT_BOOL flag;
    const char16_t* text;  // null: a null BSTR
    long number;
  };
  const Case cases[] = {{VARIANT_TRUE, u"hello", 42},
                        {VARIANT_FALSE, nullptr, -7},
                        {VARIANT_TRUE, u"", 0},
                        {VARIANT_FALSE, u"Gr\u00FC\u00DFe \u20AC\U0001F600", 2147483647}};
  CComPtr<ITestCounter> counter = Create();
  ASSERT_TRUE(counter);
  EXPECT_NE(static_cast<long>(::getpid()), ServerOf(counter));
  for (const Case& c : cases) {
    CComBSTR text(c.text);
    ASSERT_EQ(S_OK, counter->Remember(c.flag, text, c.number));
    VARIANT_BOOL flag = 1;
    CComBSTR back(u"stale");
    long number = 0;
    ASSERT_EQ(S_OK, counter->Recall(&flag, &back, &number));
    EXPECT_EQ(c.flag, flag);
    EXPECT_EQ(c.text == nullptr, back.m_str == nullptr);
    EXPECT_EQ(text.ToQString(), back.ToQString());
    EXPECT_EQ(c.number, number);
  }
}

TEST_F(LocalServerTest, CallsByNameCarryOutArgumentsAndFailures) {
  CComPtr<ITestCounter> counter = Create();
  ASSERT_TRUE(counter);
  CComPtr<IDispatch> dispatch;
  ASSERT_EQ(S_OK, counter->QueryInterface(IIDOf<IDispatch>, reinterpret_cast<void**>(&dispatch)));
  ASSERT_EQ(S_OK, counter->Remember(VARIANT_TRUE, CComBSTR(u"by name"), 5));

  std::u16string name = u"recall";
  LPOLESTR names[] = {name.data()};
  DISPID id = 0;
  ASSERT_EQ(S_OK, dispatch->GetIDsOfNames(GUID_NULL, names, 1, 0, &id));
  EXPECT_EQ(2, id);
  std::u16string unknown = u"NoSuchMember";
  names[0] = unknown.data();
  EXPECT_EQ(DISP_E_UNKNOWNNAME, dispatch->GetIDsOfNames(GUID_NULL, names, 1, 0, &id));

  // Out arguments through by-reference VARIANTs; rgvarg holds them last first.
  CComVariant flag, text;
  VARIANT arguments[2];
  VariantInit(&arguments[0]);
  VariantInit(&arguments[1]);
  arguments[1].vt = arguments[0].vt = VT_BYREF | VT_VARIANT;
  arguments[1].pvarVal = &flag;
  arguments[0].pvarVal = &text;
  DISPPARAMS params{arguments, nullptr, 2, 0};
  CComVariant result;
  ASSERT_EQ(S_OK, dispatch->Invoke(2, GUID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr));
  EXPECT_EQ(VT_I4, result.vt);
  EXPECT_EQ(5, result.lVal);
  EXPECT_EQ(VT_I2, flag.vt);  // a VARIANT_BOOL parameter travels as the short it is
  EXPECT_EQ(VARIANT_TRUE, flag.iVal);
  ASSERT_EQ(VT_BSTR, text.vt);
  EXPECT_EQ(QStringLiteral("by name"), QStringFromBSTR(text.bstrVal));

  // The member's failure and its description reach the caller.
  EXPECT_EQ(E_INVALIDARG, counter->Fail());
  CComPtr<IErrorInfo> error;
  ASSERT_EQ(S_OK, GetErrorInfo(0, &error));
  CComBSTR description;
  error->GetDescription(&description);
  EXPECT_EQ(QStringLiteral("no such thing"), description.ToQString());

  EXPECT_EQ(DISP_E_MEMBERNOTFOUND, dispatch->Invoke(99, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr));
  // An object cannot travel as an argument; the call is refused before it leaves.
  CComVariant object(static_cast<IUnknown*>(counter.p));
  DISPPARAMS withObject{&object, nullptr, 1, 0};
  UINT argErr = 9;
  EXPECT_EQ(DISP_E_BADVARTYPE, dispatch->Invoke(4, GUID_NULL, 0, DISPATCH_METHOD, &withObject, nullptr, nullptr, &argErr));
  EXPECT_EQ(0u, argErr);
}

TEST_F(LocalServerTest, TwoClientProcessesShareOneObjectAndOneServer) {
  CComPtr<ITestCounter> counter = Create();
  ASSERT_TRUE(counter);
  ASSERT_EQ(S_OK, counter->Remember(VARIANT_FALSE, CComBSTR(u"from the test"), 1));
  QString output;
  ASSERT_EQ(0, RunProgram(kLocalClientProgram, {QStringLiteral("recall")}, &output));
  EXPECT_EQ(QStringLiteral("from the test"), output);

  ASSERT_EQ(0, RunProgram(kLocalClientProgram, {QStringLiteral("remember"), QStringLiteral("from the client")}));
  VARIANT_BOOL flag = VARIANT_FALSE;
  CComBSTR text;
  long number = 0;
  ASSERT_EQ(S_OK, counter->Recall(&flag, &text, &number));
  EXPECT_EQ(QStringLiteral("from the client"), text.ToQString());
  EXPECT_EQ(VARIANT_TRUE, flag);
  EXPECT_EQ(7, number);

  // A second creation in this process reaches the same server.
  CComPtr<ITestCounter> again = Create();
  ASSERT_TRUE(again);
  EXPECT_EQ(ServerOf(counter), ServerOf(again));
  EXPECT_EQ(1u, servers_.size());
}

TEST_F(LocalServerTest, ServerEndsWhenTheLastClientLetsGoAndForgets) {
  long first = 0;
  {
    CComPtr<ITestCounter> counter = Create();
    ASSERT_TRUE(counter);
    first = ServerOf(counter);
    ASSERT_EQ(S_OK, counter->Remember(VARIANT_TRUE, CComBSTR(u"kept"), 3));
  }
  EXPECT_TRUE(WaitUntilGone(first, kServerEndMs));
  EXPECT_FALSE(QFile::exists(LocalServerSocketPath(CLSID_TestCounter)));

  CComPtr<ITestCounter> counter = Create();
  ASSERT_TRUE(counter);
  EXPECT_NE(first, ServerOf(counter));
  VARIANT_BOOL flag = VARIANT_TRUE;
  CComBSTR text(u"stale");
  long number = 1;
  ASSERT_EQ(S_OK, counter->Recall(&flag, &text, &number));
  EXPECT_EQ(VARIANT_FALSE, flag);
  EXPECT_EQ(nullptr, text.m_str);
}

TEST_F(LocalServerTest, ServerLockKeepsTheServerUntilUnlocked) {
  CComPtr<IClassFactory> factory;
  ASSERT_EQ(S_OK, CoGetClassObject(CLSID_TestCounter, CLSCTX_LOCAL_SERVER, nullptr, IIDOf<IClassFactory>,
                                   reinterpret_cast<void**>(&factory)));
  ASSERT_EQ(S_OK, factory->LockServer(TRUE));
  long pid = 0;
  {
    CComPtr<ITestCounter> counter = Create();
    ASSERT_TRUE(counter);
    pid = ServerOf(counter);
  }
  EXPECT_FALSE(WaitUntilGone(pid, 2 * CAtlExeModule::kPauseMs));
  EXPECT_EQ(S_OK, factory->LockServer(FALSE));
  EXPECT_TRUE(WaitUntilGone(pid, kServerEndMs));
}

TEST_F(LocalServerTest, KilledServerFailsTheNextCallAtOnce) {
  CComPtr<ITestCounter> counter = Create();
  ASSERT_TRUE(counter);
  const long pid = ServerOf(counter);
  ASSERT_EQ(0, ::kill(static_cast<pid_t>(pid), SIGKILL));
  ASSERT_TRUE(WaitUntilGone(pid, kServerEndMs));
  QElapsedTimer timer;
  timer.start();
  long number = 0;
  VARIANT_BOOL flag = 0;
  CComBSTR text;
  EXPECT_EQ(RPC_E_DISCONNECTED, counter->Recall(&flag, &text, &number));
  EXPECT_LT(timer.elapsed(), LocalServerWaits().callMs);
  EXPECT_EQ(RPC_E_DISCONNECTED, counter->Remember(VARIANT_TRUE, nullptr, 1));

  // The next creation starts a new server.
  CComPtr<ITestCounter> fresh = Create();
  ASSERT_TRUE(fresh);
  EXPECT_NE(pid, ServerOf(fresh));
}

TEST_F(LocalServerTest, UnansweredCallTimesOutAndTheConnectionStaysBroken) {
  CComPtr<ITestCounter> counter = Create();
  ASSERT_TRUE(counter);
  SetLocalServerWaits({LocalServerTimeouts{}.startMs, 300});
  EXPECT_EQ(RPC_E_TIMEOUT, counter->Pause(3000));
  EXPECT_EQ(RPC_E_DISCONNECTED, counter->Remember(VARIANT_TRUE, nullptr, 1));
}

// A wait for the server that ends "at once" on a loaded machine: the real
// waits are 15 seconds for a start, 30 for a call's answer.
constexpr std::chrono::milliseconds kAtOnce{3000};

// Makes `program` the server of CLSID_Unstartable.
void RegisterUnstartable(const QString& program) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_CLASSES_ROOT,
                                          QStringLiteral("CLSID\\") + GuidToString(CLSID_Unstartable) +
                                              QStringLiteral("\\LocalServer32"),
                                          &key));
  RegSetValueEx(key, QString(), program);
  RegCloseKey(key);
}

// Makes the program that starts and never listens the server of
// CLSID_Unstartable.
void RegisterSilentServer() {
  RegisterUnstartable(QFileInfo(GetModuleFileName(nullptr)).dir().filePath(QStringLiteral("vy_silentprogram")));
}

// The lock file that one start at a time holds among the user's processes.
QString StartLockOf(REFCLSID clsid) { return LocalServerSocketPath(clsid) + QStringLiteral(".lock"); }

HRESULT CreateUnstartable() {
  CComPtr<IUnknown> object;
  return CoCreateInstance(CLSID_Unstartable, nullptr, CLSCTX_LOCAL_SERVER, IIDOf<IUnknown>,
                          reinterpret_cast<void**>(&object));
}

// A start is one wait, for its turn and for the server in all: a start
// that waited for another's turn (which gave up on a server that never
// came up) has only what is left of it for the server.
TEST_F(LocalServerTest, AStartWaitsForItsTurnAndForTheServerOnceInAll) {
  RegisterSilentServer();
  constexpr int kStartMs = 3000;
  SetLocalServerWaits({kStartMs, LocalServerTimeouts{}.callMs});
  const vytest::OtherProcessHoldsLockFile otherStart(StartLockOf(CLSID_Unstartable),
                                                     std::chrono::milliseconds(kStartMs / 2));
  ASSERT_TRUE(otherStart.Holds());
  QElapsedTimer timer;
  timer.start();
  EXPECT_EQ(CO_E_SERVER_EXEC_FAILURE, CreateUnstartable());
  EXPECT_LT(timer.elapsed(), kStartMs + 1000) << "the start waited for the server anew once its turn came";
}

// Asked to end (a SIGTERM) while it waits for its turn or for the server to
// listen, at the real wait, a start gives up at once: the server it started
// is ended, and its turn is let go.  An act has folders of its own: the
// other start holds the turn there.
VYTEST_ACT_F(LocalServerTest, StartsTillASigterm) {
  RegisterSilentServer();
  std::optional<vytest::OtherProcessHoldsLockFile> otherStart;
  if (vytest::ActValue("turn") == QLatin1String("held"))
    ASSERT_TRUE(otherStart.emplace(StartLockOf(CLSID_Unstartable)).Holds());
  HRESULT hr = S_OK;
  EXPECT_LT(vytest::TimeUntilSigterm([&hr] { hr = CreateUnstartable(); }), kAtOnce)
      << "the start went on once the program was asked to end";
  EXPECT_EQ(CO_E_SERVER_EXEC_FAILURE, hr);
  otherStart.reset();
  EXPECT_FALSE(QFile::exists(StartLockOf(CLSID_Unstartable))) << "a start's turn was left held";
  vytest::internal::ActDone();
}

TEST_F(LocalServerTest, AStartEndsAtOnceWhenTheProgramIsAskedToEnd) {
  for (const char* turn : {"held", "free"}) {
    SCOPED_TRACE(turn);
    EXPECT_TRUE(vytest::PassesAs(std::nullopt, "StartsTillASigterm", {{"turn", QString::fromLatin1(turn)}}));
  }
}

// Asked to end while it waits for a call's answer, at the real wait, a
// client gives up the call at once, and the connection stays broken.
VYTEST_ACT_F(LocalServerTest, CallsTillASigterm) {
  CComPtr<ITestCounter> counter = Create();
  ASSERT_TRUE(counter);
  HRESULT hr = S_OK;
  constexpr long kLongerThanAtOnce = 10000;
  EXPECT_LT(vytest::TimeUntilSigterm([&] { hr = counter->Pause(kLongerThanAtOnce); }), kAtOnce)
      << "the call went on once the program was asked to end";
  EXPECT_EQ(RPC_E_CALL_CANCELED, hr);
  EXPECT_EQ(RPC_E_DISCONNECTED, counter->Remember(VARIANT_TRUE, nullptr, 1));
  // The server is still in its pause: it need not be waited for.
  for (const long pid : servers_) ::kill(static_cast<pid_t>(pid), SIGKILL);
  vytest::internal::ActDone();
}

TEST_F(LocalServerTest, ACallEndsAtOnceWhenTheProgramIsAskedToEnd) {
  EXPECT_TRUE(vytest::PassesAs(std::nullopt, "CallsTillASigterm"));
}

TEST_F(LocalServerTest, AProxyAnswersOnlyOnTheThreadThatMadeIt) {
  CComPtr<ITestCounter> counter = Create();
  ASSERT_TRUE(counter);
  HRESULT elsewhere = S_OK;
  std::thread([&] { elsewhere = counter->Remember(VARIANT_TRUE, nullptr, 1); }).join();
  EXPECT_EQ(RPC_E_WRONG_THREAD, elsewhere);
  EXPECT_EQ(S_OK, counter->Remember(VARIANT_TRUE, nullptr, 2));
}

TEST_F(LocalServerTest, ProgramThatCannotServeGivesAnErrorInTime) {
  const QString neverThere = QDir(QDir::tempPath()).filePath(QStringLiteral("no-such-program-%1").arg(::getpid()));
  const QString endsAtOnce = QStringLiteral("/bin/true");
  SetLocalServerWaits({3000, 3000});
  for (const QString& program : {neverThere, endsAtOnce}) {
    SCOPED_TRACE(program.toStdString());
    RegisterUnstartable(program);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(CO_E_SERVER_EXEC_FAILURE, CreateUnstartable());
    EXPECT_LT(timer.elapsed(), 3000 + 1000);
  }
  CComPtr<IUnknown> object;
  EXPECT_EQ(REGDB_E_CLASSNOTREG, CoCreateInstance(MakeGuid("00000000-1111-2222-3333-444444444444"), nullptr,
                                                  CLSCTX_LOCAL_SERVER, IIDOf<IUnknown>, reinterpret_cast<void**>(&object)));
}

// A process of user `uid` connects to the socket at `path` and holds the
// connection for a moment; its exit code says whether it connected.
pid_t ConnectAs(uid_t uid, const QByteArray& path) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  if (uid != ::geteuid() && (::setgid(uid) != 0 || ::setuid(uid) != 0)) ::_exit(3);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (connected) ::usleep(500000);
  ::_exit(connected ? 0 : 1);
}

// The next connection to `listener`; -1 when none came within 10 s (its
// process could not reach the socket).
int AcceptWithin(int listener) {
  pollfd waiting{listener, POLLIN, 0};
  return ::poll(&waiting, 1, 10000) == 1 ? ::accept(listener, nullptr, nullptr) : -1;
}

int ExitCodeOf(pid_t child) {
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(LocalServerTest, ProcessesOfAnotherUserAreRefused) {
  constexpr uid_t kOtherUser = 65534;
  // The peer check itself, on a socket that every user may reach.
  const QByteArray path =
      QFile::encodeName(QDir(vytest::MakeSharedTestFolder(QStringLiteral("open socket"))).filePath(QStringLiteral("s")));
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
  ASSERT_EQ(0, ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address));
  ::chmod(path.constData(), 0777);
  ASSERT_EQ(0, ::listen(listener, 4));

  const pid_t mine = ConnectAs(::geteuid(), path);
  const int own = AcceptWithin(listener);
  EXPECT_TRUE(LocalPeerIsSameUser(own));
  ::close(own);
  EXPECT_EQ(0, ExitCodeOf(mine));

  if (::geteuid() != 0) {
    ::close(listener);
    GTEST_SKIP() << "a second user id needs root here";
  }
  const pid_t other = ConnectAs(kOtherUser, path);
  const int foreign = AcceptWithin(listener);
  EXPECT_FALSE(LocalPeerIsSameUser(foreign));
  ::close(foreign);
  EXPECT_EQ(0, ExitCodeOf(other));
  ::close(listener);

  // The real server: another user cannot reach its socket, and it goes on
  // serving its own user.
  CComPtr<ITestCounter> counter = Create();
  ASSERT_TRUE(counter);
  EXPECT_EQ(1, ExitCodeOf(ConnectAs(kOtherUser, QFile::encodeName(LocalServerSocketPath(CLSID_TestCounter)))));
  EXPECT_EQ(S_OK, counter->Remember(VARIANT_TRUE, nullptr, 2));
}

TEST(LocalServerCommandLine, FirstMatchingSwitchDecidesWithoutRegardToCase) {
  using Command = CAtlExeModule::Command;
  const std::pair<QStringList, Command> cases[] = {
      {{}, Command::Serve},
      {{"-Embedding"}, Command::Serve},
      {{"/regserver"}, Command::RegServer},
      {{"-UNREGSERVER"}, Command::UnregServer},
      {{"/RegServerPerUser"}, Command::RegServerPerUser},
      {{"-unregserverperuser"}, Command::UnregServerPerUser},
      {{"/Foo", "-RegServer"}, Command::RegServer},
      {{"/RegServer", "/UnregServer"}, Command::RegServer},
      {{"RegServer"}, Command::Serve},
      {{"/RegServerNow"}, Command::Serve},
      {{"/RegServer extra words"}, Command::RegServer},
  };
  for (const auto& [arguments, expected] : cases) {
    EXPECT_EQ(expected, CAtlExeModule::ParseCommandLine(arguments)) << arguments.join(' ').toStdString();
  }
}

TEST_F(LocalServerTest, PerUserRegistrationServesFromTheUsersClasses) {
  const QString classKey = QStringLiteral("CLSID\\") + GuidToString(CLSID_TestCounter);
  ASSERT_EQ(0, RunProgram(kLocalServerProgram, {QStringLiteral("/UnregServer")}));
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, classKey));
  ASSERT_EQ(0, RunProgram(kLocalServerProgram, {QStringLiteral("-RegServerPerUser")}));
  EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, QStringLiteral("Software\\Classes\\") + classKey + QStringLiteral("\\LocalServer32")));
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, classKey));
  CLSID byProgId{};
  EXPECT_EQ(S_OK, CLSIDFromProgID(QStringLiteral("VyComTest.Counter.1"), &byProgId));
  EXPECT_EQ(CLSID_TestCounter, byProgId);
  {
    CComPtr<ITestCounter> counter = Create();
    EXPECT_TRUE(counter);
  }
  ASSERT_EQ(0, RunProgram(kLocalServerProgram, {QStringLiteral("-UnregServerPerUser")}));
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, QStringLiteral("Software\\Classes\\") + classKey));
}

}  // namespace
