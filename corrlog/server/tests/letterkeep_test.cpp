// The login holder as its own program: its registration switches, one login
// shared by every client process, its end with the last client, and the
// password kept in its memory only.
#include "corrlog/server/Letterkeep_i.h"
#include "corrlog/server/qzCorrLogPassport.h"

#include "com/localserver.h"
#include "com/localwire.h"
#include "com/runtime.h"
#include "testsupport/serverprocesses.h"
#include "testsupport/testenv.h"
#include "win/eventlog.h"
#include "win/module.h"
#include "win/registry.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>

#include <signal.h>
#include <unistd.h>

CComModule theModule;

namespace {

// Upper limit in milliseconds for the holder to appear, accept a connection or end.
constexpr int kServerEndMs = 10000;
const QString kProgram = QStringLiteral("Letterkeep");
const QString kClassKey = QStringLiteral("CLSID\\{46132CEE-6DD8-4C60-A40A-1120C12D3363}");

int Letterkeep(const QStringList& arguments) { return vytest::RunBuiltProgram(kProgram, arguments); }

// Every test begins with the class registered for the machine and the proxy known to this process.
// SetUp starts no serving holder; a test gets one through Create, and the holder ends once the
// test has released its pointers.
class LetterkeepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(S_OK, CoInitialize(nullptr));
    // The holder lives in another process, so its interface is reached through this proxy, which
    // has to be known before Create runs.
    ASSERT_EQ(S_OK, RegisterPassportProxy());
    ASSERT_EQ(0, Letterkeep({QStringLiteral("/RegServer")}));
  }

  void TearDown() override {
    // The test's own pointers are gone by now, so a holder still listed is expected to end by
    // itself. One that outlasts the limit is killed, or it would carry its login into the next
    // test. A process id of 0 means that none is running.
    if (const qint64 pid = vytest::LocalServerProcessId(CLSID_qzCorrLogPassport)) {
      if (!vytest::WaitUntilGone(pid, kServerEndMs)) ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
    // The exit code is left unchecked, because the registration test has by then already
    // unregistered the class itself.
    Letterkeep({QStringLiteral("/UnregServer")});
    CoUninitialize();
  }

  // Goes from the ProgID to the class and asks for a local server only, so the object comes from
  // the holder's process. ASSERT macros need a void function, so failures are recorded with EXPECT
  // and the caller asserts that the pointer is not null.
  static CComPtr<IqzCorrLogPassport> Create() {
    CLSID clsid{};
    EXPECT_EQ(S_OK, CLSIDFromProgID(QString::fromLatin1(kPassportProgId), &clsid));
    CComPtr<IqzCorrLogPassport> passport;
    EXPECT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, &passport));
    return passport;
  }

  struct Info {
    HRESULT hr;
    VARIANT_BOOL useSecurity;
    CComBSTR user, password, folder;
  };
  static Info InfoOf(IqzCorrLogPassport* passport) {
    // The 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a flag that the call left
    // unwritten fails either comparison. The texts start out null because GetLoginInfo overwrites
    // the pointers without freeing them; afterwards the CComBSTR members own the copies.
    Info info{E_FAIL, 7, {}, {}, {}};
    info.hr = passport->GetLoginInfo(&info.useSecurity, &info.user, &info.password, &info.folder);
    return info;
  }
};

TEST_F(LetterkeepTest, RegistrationWritesTheClassAppIdAndTypeLibraryAndTakesThemAway) {
  // A missing key gives an empty path, which fails the check below with a readable message.
  const QString path = RegGetString(HKEY_CLASSES_ROOT, kClassKey + QStringLiteral("\\LocalServer32"), {}).value_or(QString());
  EXPECT_TRUE(path.endsWith(QStringLiteral("/Letterkeep"))) << path.toStdString();
  EXPECT_EQ(QStringLiteral("Brackwater qzCorrLogPassport Class"), RegGetString(HKEY_CLASSES_ROOT, kClassKey, {}));
  EXPECT_EQ(QStringLiteral("{D31C2D35-E980-46E0-837A-718BC9E9E5D4}"),
            RegGetString(HKEY_CLASSES_ROOT, kClassKey, QStringLiteral("AppID")));
  EXPECT_TRUE(RegKeyExists(HKEY_CLASSES_ROOT, kClassKey + QStringLiteral("\\Programmable")));
  EXPECT_EQ(QStringLiteral("Brackwater.Letterkeep.qzCorrLogPassport.1"),
            RegGetString(HKEY_CLASSES_ROOT, QStringLiteral("Brackwater.Letterkeep.qzCorrLogPassport\\CurVer"), {}));
  EXPECT_EQ(QStringLiteral("Letterkeep"),
            RegGetString(HKEY_CLASSES_ROOT, QStringLiteral("AppID\\{D31C2D35-E980-46E0-837A-718BC9E9E5D4}"), {}));
  EXPECT_EQ(QStringLiteral("{D31C2D35-E980-46E0-837A-718BC9E9E5D4}"),
            RegGetString(HKEY_CLASSES_ROOT, QStringLiteral("AppID\\Letterkeep.EXE"), QStringLiteral("AppID")));
  // The 1.0 is the major and minor version that main passes to SetTypeLibInfo.
  EXPECT_TRUE(RegKeyExists(HKEY_CLASSES_ROOT, QStringLiteral("TypeLib\\{E879C6C3-5360-4519-9CA7-1E6A59D1F0F0}\\1.0")));
  // Registration only registers: nothing serves afterwards.
  EXPECT_EQ(0, vytest::LocalServerProcessId(CLSID_qzCorrLogPassport));

  // A dash with small letters here, a slash with capitals further down: both spellings have to be
  // accepted.
  ASSERT_EQ(0, Letterkeep({QStringLiteral("-unregserver")}));
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, kClassKey));
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, QStringLiteral("Brackwater.Letterkeep.qzCorrLogPassport")));
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, QStringLiteral("AppID\\Letterkeep.EXE")));
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, QStringLiteral("TypeLib\\{E879C6C3-5360-4519-9CA7-1E6A59D1F0F0}")));

  // For the current user only: the user's classes, not the machine's.
  ASSERT_EQ(0, Letterkeep({QStringLiteral("/REGSERVERPERUSER")}));
  // The per-user classes do not show through HKEY_CLASSES_ROOT here, so the key has to be absent
  // there and present under HKEY_CURRENT_USER.
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, kClassKey));
  EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, QStringLiteral("Software\\Classes\\") + kClassKey));
  ASSERT_EQ(0, Letterkeep({QStringLiteral("/UnregServerPerUser")}));
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, QStringLiteral("Software\\Classes\\") + kClassKey));
}

TEST_F(LetterkeepTest, AnUnknownSwitchServes) {
  QProcess holder;
  // The holder is started directly, not through COM, from the folder that also contains the test
  // program.
  holder.start(QFileInfo(GetModuleFileName(nullptr)).dir().filePath(kProgram), {QStringLiteral("/Whatever")});
  ASSERT_TRUE(holder.waitForStarted());
  QElapsedTimer timer;
  timer.start();
  qint64 pid = 0;
  // Looks every 20 ms until the holder is listed. If the time runs out, pid stays 0 and cannot
  // equal the started process's id.
  while (!(pid = vytest::LocalServerProcessId(CLSID_qzCorrLogPassport)) && timer.elapsed() < kServerEndMs)
    QThread::msleep(20);
  EXPECT_EQ(holder.processId(), pid);
  // No client ever connected, so there is no last client whose going would end this holder.
  holder.kill();
  holder.waitForFinished();
}

TEST_F(LetterkeepTest, GetLoginInfoBeforeAnyLoginAndWithNullPointers) {
  CComPtr<IqzCorrLogPassport> passport = Create();
  ASSERT_TRUE(passport);
  // Starts as the opposite of the expected answer, so the check passes only if the call really
  // wrote the value.
  VARIANT_BOOL loggedIn = VARIANT_TRUE;
  ASSERT_EQ(S_OK, passport->get_LoggedIn(&loggedIn));
  EXPECT_EQ(VARIANT_FALSE, loggedIn);
  Info info = InfoOf(passport);
  EXPECT_EQ(S_OK, info.hr);
  EXPECT_EQ(VARIANT_FALSE, info.useSecurity);
  // Before any login the texts are null, not empty strings.
  EXPECT_EQ(nullptr, info.user.m_str);
  EXPECT_EQ(nullptr, info.password.m_str);
  EXPECT_EQ(nullptr, info.folder.m_str);

  // The holder itself and its proxy refuse a null pointer and write nothing.
  CComPtr<IqzCorrLogPassport> local;
  // This object lives in the test process and is called without a proxy. It gets a login first, so
  // that a call which wrote before checking its pointers would have something to write.
  ASSERT_EQ(S_OK, qzCorrLogPassport::CreateInstance(&local));
  ASSERT_EQ(S_OK, local->Login(VARIANT_TRUE, CComBSTR(u"u"), CComBSTR(u"p"), CComBSTR(u"f")));
  // Runs the same calls against the object itself and against the proxy, which makes its own null
  // check before it sends anything.
  for (IqzCorrLogPassport* holder : {local.p, passport.p}) {
    VARIANT_BOOL security = 7;
    BSTR user = nullptr, password = nullptr, folder = nullptr;
    EXPECT_EQ(E_POINTER, holder->GetLoginInfo(nullptr, &user, &password, &folder));
    EXPECT_EQ(E_POINTER, holder->GetLoginInfo(&security, nullptr, &password, &folder));
    EXPECT_EQ(E_POINTER, holder->GetLoginInfo(&security, &user, nullptr, &folder));
    EXPECT_EQ(E_POINTER, holder->GetLoginInfo(&security, &user, &password, nullptr));
    // The starting values must survive all four refused calls, including those where only a later
    // pointer was null.
    EXPECT_EQ(7, security);
    EXPECT_EQ(nullptr, user);
    EXPECT_EQ(nullptr, password);
    EXPECT_EQ(nullptr, folder);
    EXPECT_EQ(E_POINTER, holder->get_LoggedIn(nullptr));
  }
}

TEST_F(LetterkeepTest, TwoClientProcessesShareOneLogin) {
  CComPtr<IqzCorrLogPassport> passport = Create();
  ASSERT_TRUE(passport);
  ASSERT_EQ(S_OK, passport->Login(VARIANT_TRUE, CComBSTR(u"anna"), CComBSTR(u"s3cret"), CComBSTR(u"/data/main")));
  QString output;
  ASSERT_EQ(0, vytest::RunBuiltProgram(QStringLiteral("passportclient"), {QStringLiteral("info")}, &output));
  // VARIANT_TRUE prints as -1, so this reads: logged in, security on, user anna, folder
  // /data/main. The client leaves the password out of its output.
  EXPECT_EQ(QStringLiteral("-1|-1|anna|/data/main"), output);

  // Now the other way round: the second process replaces the login, and this one must read the new
  // values through the pointer it already holds.
  ASSERT_EQ(0, vytest::RunBuiltProgram(QStringLiteral("passportclient"),
                                       {QStringLiteral("login"), QStringLiteral("bob"), QStringLiteral("pw2"),
                                        QStringLiteral("/data/other")}));
  Info info = InfoOf(passport);
  ASSERT_EQ(S_OK, info.hr);
  EXPECT_EQ(VARIANT_TRUE, info.useSecurity);
  EXPECT_EQ(QStringLiteral("bob"), info.user.ToQString());
  EXPECT_EQ(QStringLiteral("pw2"), info.password.ToQString());
  EXPECT_EQ(QStringLiteral("/data/other"), info.folder.ToQString());

  // A null user name stays null and still logs in; the holder keeps no
  // check of its own.
  ASSERT_EQ(S_OK, passport->Login(VARIANT_FALSE, nullptr, CComBSTR(u""), nullptr));
  VARIANT_BOOL loggedIn = VARIANT_FALSE;
  ASSERT_EQ(S_OK, passport->get_LoggedIn(&loggedIn));
  EXPECT_EQ(VARIANT_TRUE, loggedIn);
  info = InfoOf(passport);
  EXPECT_EQ(VARIANT_FALSE, info.useSecurity);
  EXPECT_EQ(nullptr, info.user.m_str);
  // The empty password must come back as an allocated string of length 0, distinct from the null
  // user name and folder.
  ASSERT_NE(nullptr, info.password.m_str);
  EXPECT_EQ(0u, info.password.Length());
  EXPECT_EQ(nullptr, info.folder.m_str);
}

TEST_F(LetterkeepTest, HolderEndsAfterTheLastClientAndTheLoginGoesWithIt) {
  qint64 first = 0;
  {
    // The inner block releases the only client pointer at its end, which is what lets the holder
    // finish.
    CComPtr<IqzCorrLogPassport> passport = Create();
    ASSERT_TRUE(passport);
    ASSERT_EQ(S_OK, passport->Login(VARIANT_TRUE, CComBSTR(u"anna"), CComBSTR(u"s3cret"), CComBSTR(u"/data")));
    first = vytest::LocalServerProcessId(CLSID_qzCorrLogPassport);
    ASSERT_NE(0, first);
  }
  EXPECT_TRUE(vytest::WaitUntilGone(first, kServerEndMs));

  CComPtr<IqzCorrLogPassport> passport = Create();
  ASSERT_TRUE(passport);
  // A different process id shows that a new holder was started, so the missing login below is not
  // just a cleared one.
  EXPECT_NE(first, vytest::LocalServerProcessId(CLSID_qzCorrLogPassport));
  VARIANT_BOOL loggedIn = VARIANT_TRUE;
  ASSERT_EQ(S_OK, passport->get_LoggedIn(&loggedIn));
  EXPECT_EQ(VARIANT_FALSE, loggedIn);
}

TEST_F(LetterkeepTest, KilledHolderFailsTheNextCallWithinTheTimeOut) {
  CComPtr<IqzCorrLogPassport> passport = Create();
  ASSERT_TRUE(passport);
  const qint64 pid = vytest::LocalServerProcessId(CLSID_qzCorrLogPassport);
  ASSERT_NE(0, pid);
  ASSERT_EQ(0, ::kill(static_cast<pid_t>(pid), SIGKILL));
  // Waiting for the process to be gone makes sure that the call below meets a dead holder, not one
  // still being taken down.
  ASSERT_TRUE(vytest::WaitUntilGone(pid, kServerEndMs));
  QElapsedTimer timer;
  timer.start();
  VARIANT_BOOL loggedIn = VARIANT_FALSE;
  EXPECT_EQ(RPC_E_DISCONNECTED, passport->get_LoggedIn(&loggedIn));
  // The call has to fail because the connection is lost, not because it waited out its full time
  // limit.
  EXPECT_LT(timer.elapsed(), LocalServerWaits().callMs);
}

TEST_F(LetterkeepTest, ASecondHolderOfTheUserFailsAndReportsIt) {
  CComPtr<IqzCorrLogPassport> passport = Create();
  ASSERT_TRUE(passport);
  const qsizetype entries = ReadEventLog().size();
  // COM passes -Embedding when it starts a local server, so this run counts as serving and not as
  // registration. That matters because main writes a failure to the event log only for a serving
  // run.
  EXPECT_NE(0, Letterkeep({QStringLiteral("-Embedding")}));
  const QList<EventLogEntry> log = ReadEventLog();
  // Exactly one new entry: the failed holder reports once, and the running one adds nothing.
  ASSERT_EQ(entries + 1, log.size());
  EXPECT_EQ(QStringLiteral("Message Source: Letterkeep.exe\n\n_AtlModule.WinMain failed."), log.last().text);
  // The category 4 and the event id 100 are kEventCategory and kEventId in the holder's main.
  EXPECT_EQ(4, log.last().category);
  EXPECT_EQ(DWORD{100}, log.last().eventId);
  // The first holder goes on serving.
  VARIANT_BOOL loggedIn = VARIANT_TRUE;
  EXPECT_EQ(S_OK, passport->get_LoggedIn(&loggedIn));
}

TEST_F(LetterkeepTest, PasswordReachesNoFileAndNoLog) {
  const QString secret = QStringLiteral("Zq8-unlikely-secret");
  {
    CComPtr<IqzCorrLogPassport> passport = Create();
    ASSERT_TRUE(passport);
    ASSERT_EQ(S_OK, passport->Login(VARIANT_TRUE, CComBSTR(u"anna"), CComBSTR(secret), CComBSTR(u"/data")));
    Info info = InfoOf(passport);
    // Proves that the password really reached the holder and came back; otherwise finding it
    // nowhere would mean nothing.
    EXPECT_EQ(secret, info.password.ToQString());
  }
  // The holder may be gone already, which gives 0. Otherwise the search waits for its end, so that
  // anything written on the way out is searched too.
  const qint64 pid = vytest::LocalServerProcessId(CLSID_qzCorrLogPassport);
  if (pid) vytest::WaitUntilGone(pid, kServerEndMs);
  // Nothing the test's user folders hold (registry, state and event log,
  // runtime folder, home) carries the password, in either encoding.
  QDirIterator files(vytest::TestRoot(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    QFile file(files.next());
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QByteArray content = file.readAll();
    EXPECT_FALSE(content.contains(secret.toUtf8())) << file.fileName().toStdString();
    // Each UTF-16 unit takes two bytes, so the byte count is twice the text's size.
    EXPECT_FALSE(content.contains(QByteArray(reinterpret_cast<const char*>(secret.utf16()), secret.size() * 2)))
        << file.fileName().toStdString();
  }
  for (const EventLogEntry& entry : ReadEventLog()) EXPECT_FALSE(entry.text.contains(secret));
}

// One request, as a client would frame it, built by `write`.
template <class Writer>
QByteArray RequestOf(vycom::wire::Request kind, Writer write) {
  // The payload opens with one byte for the kind of request; `write` then appends the fields,
  // whose types and order must be those the holder reads. Frame wraps the finished payload for
  // sending.
  QByteArray payload;
  QDataStream out(&payload, QIODevice::WriteOnly);
  out << static_cast<quint8>(kind);
  write(out);
  return vycom::wire::Frame(payload);
}

// Sends `frame` to the holder on a connection of its own; whether the holder
// closed that connection.
bool HolderDrops(const QByteArray& frame) {
  QLocalSocket socket;
  socket.connectToServer(LocalServerSocketPath(CLSID_qzCorrLogPassport));
  // Failing to connect counts as not dropped, so a holder that is no longer there fails the test
  // instead of passing it.
  if (!socket.waitForConnected(kServerEndMs)) return false;
  socket.write(frame);
  socket.flush();
  // The holder may have closed the connection during the flush already. The state is looked at
  // first because waitForDisconnected does not succeed on a socket that is already unconnected.
  return socket.state() == QLocalSocket::UnconnectedState || socket.waitForDisconnected(60000);
}

TEST_F(LetterkeepTest, ARequestWithImpossibleCountsClosesItsConnectionAndTheLoginIsStillServed) {
  using vycom::wire::Request;
  CComPtr<IqzCorrLogPassport> passport = Create();
  ASSERT_TRUE(passport);
  ASSERT_EQ(S_OK, passport->Login(VARIANT_TRUE, CComBSTR(u"anna"), CComBSTR(u"s3cret"), CComBSTR(u"/data")));
  const qint64 pid = vytest::LocalServerProcessId(CLSID_qzCorrLogPassport);
  // 0x80000000 is 2147483648, one more than a signed 32-bit integer can hold.
  constexpr quint32 kHuge = 0x80000000u;
  // Each frame is well formed up to one count or length that its remaining bytes cannot satisfy,
  // so the holder gets as far as reading that value. The fifth case uses small numbers that
  // contradict each other: no arguments, but one named argument.
  const struct {
    const char* what;
    QByteArray frame;
  } requests[] = {
      {"names", RequestOf(Request::GetIDsOfNames, [](QDataStream& o) { o << quint32(1) << kHuge; })},
      {"a name's length", RequestOf(Request::GetIDsOfNames, [](QDataStream& o) { o << quint32(1) << quint32(1) << 0x7FFFFFF0u; })},
      {"arguments", RequestOf(Request::Invoke,
                              [](QDataStream& o) { o << quint32(1) << qint32(1) << WORD(1) << false << kHuge; })},
      {"named arguments", RequestOf(Request::Invoke,
                                    [](QDataStream& o) { o << quint32(1) << qint32(1) << WORD(1) << false << quint32(0) << kHuge; })},
      {"more named arguments than arguments",
       RequestOf(Request::Invoke,
                 [](QDataStream& o) { o << quint32(1) << qint32(1) << WORD(1) << false << quint32(0) << quint32(1) << qint32(7); })},
      {"a text's length",
       RequestOf(Request::Invoke, [](QDataStream& o) {
         // 16 << 20 announces a text length of 16777216, yet no text follows.
         o << quint32(1) << qint32(1) << WORD(1) << false << quint32(1) << quint16(VT_BSTR) << qint32(16 << 20);
       })},
  };
  // Every frame travels on its own connection, so a drop leaves the one behind `passport` alone.
  // `what` names the failing case.
  for (const auto& request : requests) EXPECT_TRUE(HolderDrops(request.frame)) << request.what;

  // The same holder, with the same login, goes on serving its clients.
  EXPECT_EQ(pid, vytest::LocalServerProcessId(CLSID_qzCorrLogPassport));
  Info info = InfoOf(passport);
  ASSERT_EQ(S_OK, info.hr);
  EXPECT_EQ(QStringLiteral("anna"), info.user.ToQString());
  EXPECT_EQ(QStringLiteral("s3cret"), info.password.ToQString());
}

// How often `needle` is in the writable memory of process `pid`; -1 when
// that memory cannot be read.
int OccurrencesInMemory(qint64 pid, const QByteArray& needle) {
  QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
  QFile memory(QStringLiteral("/proc/%1/mem").arg(pid));
  // The holder makes itself undumpable at its start, which on Linux closes these files to an
  // ordinary user. The -1 keeps that apart from a search that found nothing.
  if (!maps.open(QIODevice::ReadOnly) || !memory.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return -1;
  int found = 0;
  for (const QByteArray& line : maps.readAll().split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    // The second field holds the permissions, such as rw-p. The size check also passes over the
    // empty piece after the last line break.
    if (fields.size() < 2 || !fields[1].startsWith("rw")) continue;
    const QList<QByteArray> range = fields[0].split('-');
    bool ok = false;
    // The first field is a pair of hexadecimal addresses with the end excluded: 1000-3000 gives
    // 4096 and 12288, a region of 8192 bytes. The offset in the mem file is the address itself.
    const qulonglong from = range.value(0).toULongLong(&ok, 16);
    const qulonglong to = range.value(1).toULongLong(&ok, 16);
    // The sanitizer's shadow and reserve are huge and never hold data.
    if (!ok || to - from > (qulonglong(1) << 32) || !memory.seek(static_cast<qint64>(from))) continue;
    const QByteArray region = memory.read(static_cast<qint64>(to - from));
    // Searching on from at + 1 counts overlapping matches too: "aa" is found twice in "aaa".
    for (qsizetype at = region.indexOf(needle); at >= 0; at = region.indexOf(needle, at + 1)) ++found;
  }
  return found;
}

QByteArray Utf16Of(const QString& text) {
  // The bytes stay in the machine's own order, as they lie in the holder's memory, and the closing
  // null is left out.
  return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

TEST_F(LetterkeepTest, NoCopyOfAPasswordLingersInTheHoldersMemory) {
  // Made at run time, so that the test program's own text does not hold it.
  const QString first = QStringLiteral("Qv7-%1-first").arg(QString::number(::getpid() * 7919));
  // The different endings keep either password from matching where the other one lies.
  const QString second = QStringLiteral("Qv7-%1-second").arg(QString::number(::getpid() * 7919));
  CComPtr<IqzCorrLogPassport> passport = Create();
  ASSERT_TRUE(passport);
  ASSERT_EQ(S_OK, passport->Login(VARIANT_TRUE, CComBSTR(u"anna"), CComBSTR(first), CComBSTR(u"/data")));
  // Each read makes the holder copy the password for its reply, so repeating it gives a forgotten
  // copy many chances to be left behind.
  for (int read = 0; read < 25; ++read) ASSERT_EQ(first, InfoOf(passport).password.ToQString());
  ASSERT_EQ(S_OK, passport->Login(VARIANT_TRUE, CComBSTR(u"anna"), CComBSTR(second), CComBSTR(u"/data")));
  for (int read = 0; read < 5; ++read) ASSERT_EQ(second, InfoOf(passport).password.ToQString());

  const qint64 pid = vytest::LocalServerProcessId(CLSID_qzCorrLogPassport);
  const int replaced = OccurrencesInMemory(pid, Utf16Of(first));
  if (replaced < 0) GTEST_SKIP() << "the holder's memory cannot be read here";
  EXPECT_EQ(0, replaced) << "the replaced password";
  // Looks for the UTF-8 form as well, in case a conversion on the way left one behind.
  EXPECT_EQ(0, OccurrencesInMemory(pid, first.toUtf8()));
  // The one match is the password the holder still keeps. It also shows that the search finds what
  // is there, which gives the zeros around it their meaning.
  EXPECT_EQ(1, OccurrencesInMemory(pid, Utf16Of(second))) << "the held password, once";
  EXPECT_EQ(0, OccurrencesInMemory(pid, second.toUtf8()));
}

}  // namespace
