// The data connection, the security manager and the data-file resolver.

#include "suitetest.h"

#include "com/errorinfo.h"
#include "suite/comerror.h"
#include "suite/datafolder.h"
#include "suite/rightsstore.h"
#include "suite/vyAuthInterfaces.h"
#include "suite/vyDataFileResolver.h"
#include "testsupport/ordinaryusers.h"
#include "testsupport/testenv.h"
#include "vycommon/dictionary.h"
#include "vycommon/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace suitetest;
using vyDataConnection::IConnectionEvents;
using vyDataConnection::IDataConnectionScope;

// A sink that records the events it hears.
class CEventRecorder : public CComObjectRootEx<CComSingleThreadModel>,
                       public IDispatchImpl<IConnectionEvents> {
 public:
  VY_COM_INTERFACES(CEventRecorder, VY_COM_ENTRY(IConnectionEvents))
  HRESULT OnConnected() override {
    events.append(QStringLiteral("connected"));
    return S_OK;
  }
  HRESULT OnDisconnected() override {
    events.append(QStringLiteral("disconnected"));
    return S_OK;
  }
  // Kept in the order heard, so a test can check the sequence as well as the number of events.
  QStringList events;
};

QString text(const CComBSTR& value) { return value.ToQString(); }

class DataConnection : public SuiteTest {
 protected:
  void SetUp() override {
    SuiteTest::SetUp();
    connection = Create<IDataConnection>(vyDataConnection::CLSID_DataConnection);
    ASSERT_TRUE(connection);
  }
  void TearDown() override {
    connection.Release();
    SuiteTest::TearDown();
  }

  CComPtr<IDataConnection> connection;
};

TEST_F(DataConnection, NamesItsFolderOnlyOnceConnected) {
  // Starts as true, so the false below must have been written by the call.
  VARIANT_BOOL connected = VARIANT_TRUE;
  CComBSTR folder, connectionString;
  EXPECT_EQ(S_OK, connection->get_IsConnected(&connected));
  EXPECT_EQ(connected, VARIANT_FALSE);
  // Asking for the folder without a connection succeeds and gives an empty string; it is no error.
  EXPECT_EQ(S_OK, connection->get_DataFolder(&folder));
  EXPECT_EQ(text(folder), "");

  // The added slash shows that the connection keeps the cleaned path, not the text it was given.
  ASSERT_EQ(S_OK, connection->Connect(CComBSTR(Folder() + QStringLiteral("/"))));
  connection->get_IsConnected(&connected);
  connection->get_DataFolder(&folder);
  connection->get_ConnectionString(&connectionString);
  EXPECT_EQ(connected, VARIANT_TRUE);
  EXPECT_EQ(text(folder), QDir::cleanPath(Folder()));
  EXPECT_EQ(text(connectionString), "Data Folder=" + QDir::cleanPath(Folder()));
}

TEST_F(DataConnection, RefusesMissingFoldersAndKeepsItsConnection) {
  ASSERT_EQ(S_OK, connection->Connect(CComBSTR(Folder())));
  EXPECT_EQ(E_INVALIDARG, connection->Connect(Text("  ")));
  // Win32 error 3 is "path not found". A blank name is refused earlier as a bad argument, and a
  // folder that does not exist gets this code and a description naming it.
  EXPECT_EQ(HRESULT_FROM_WIN32(3), connection->Connect(Text("/no/such/folder")));
  EXPECT_TRUE(vysuite::TakeErrorDescription().contains("/no/such/folder"));
  CComBSTR folder;
  connection->get_DataFolder(&folder);
  // Both failed attempts left the first connection in place.
  EXPECT_EQ(text(folder), QDir::cleanPath(Folder()));
}

TEST_F(DataConnection, TellsItsSinksWhenTheConnectionIsMadeAndEnds) {
  auto sink = Make<CEventRecorder>();
  DWORD cookie = 0;
  ASSERT_EQ(S_OK, connection->AdviseConnectionEvents(sink, &cookie));
  EXPECT_NE(cookie, 0u);
  connection->Connect(CComBSTR(Folder()));
  connection->Connect(CComBSTR(Folder()));  // the same folder: nothing happens
  // Moving to another folder ends the old connection before making the new one, so the sink hears
  // "disconnected" and then "connected". With the first Connect that makes three events.
  connection->Connect(CComBSTR(MakeDataFolder(QStringLiteral("other"))));
  EXPECT_EQ(sink->events, (QStringList{"connected", "disconnected", "connected"}));

  EXPECT_EQ(S_OK, connection->UnadviseConnectionEvents(cookie));
  // A cookie is good for one Unadvise; the second use is refused.
  EXPECT_EQ(E_INVALIDARG, connection->UnadviseConnectionEvents(cookie));
  connection->Connect(CComBSTR(Folder()));
  // This Connect changes the folder again and would have added two events, making five, had the
  // sink still been listening.
  EXPECT_EQ(sink->events.size(), 3);
}

TEST_F(DataConnection, ItsScopeMakesItsFolderTheProcesssDataFolderUntilTheLastLeave) {
  const QString other = MakeDataFolder(QStringLiteral("other"));
  connection->Connect(CComBSTR(other));
  auto scope = Query<IDataConnectionScope>(connection);
  ASSERT_EQ(S_OK, scope->Enter());
  EXPECT_EQ(vyPath::DataFolder(), QDir::cleanPath(other));
  // Enters are counted. After two, the first Leave keeps the connection's folder in force, the
  // second restores the folder that held before, and a third has no Enter to match and fails.
  ASSERT_EQ(S_OK, scope->Enter());
  ASSERT_EQ(S_OK, scope->Leave());
  EXPECT_EQ(vyPath::DataFolder(), QDir::cleanPath(other));
  ASSERT_EQ(S_OK, scope->Leave());
  EXPECT_EQ(vyPath::DataFolder(), Folder());
  EXPECT_EQ(E_UNEXPECTED, scope->Leave());
}

TEST_F(DataConnection, AScopeNeedsAConnectionAndEndsWithTheConnection) {
  auto scope = Query<IDataConnectionScope>(connection);
  EXPECT_EQ(E_UNEXPECTED, scope->Enter());
  connection->Connect(CComBSTR(MakeDataFolder(QStringLiteral("other"))));
  scope->Enter();
  // Both pointers refer to the same object, so both must go before it is destroyed. No Leave is
  // called: the end of the object itself has to restore the process's data folder.
  scope.Release();
  connection.Release();
  EXPECT_EQ(vyPath::DataFolder(), Folder());
}

class Security : public SuiteTest {
 protected:
  void SetUp() override {
    SuiteTest::SetUp();
    security = Create<ISecurity>(vyAuthInterfaces::CLSID_Security);
    ASSERT_TRUE(security);
  }
  void TearDown() override {
    security.Release();
    SuiteTest::TearDown();
  }

  VARIANT_BOOL allowed(const char* right, const char* kind = vyAuthInterfaces::kTaskRight) {
    // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so an answer left unwritten fails
    // whichever comparison the caller makes.
    VARIANT_BOOL answer = 7;
    EXPECT_EQ(S_OK, security->HasAccess(Text(right), Text(kind), &answer)) << right;
    return answer;
  }

  CComPtr<ISecurity> security;
};

TEST_F(Security, TheMakerOfADataFolderHoldsEveryRightUntilOneIsDenied) {
  EXPECT_EQ(allowed("QZ:4010"), VARIANT_TRUE);
  EXPECT_EQ(allowed("QZ:4100"), VARIANT_TRUE);
  // A denial outweighs the maker's hold on all rights, but just for this right of this kind:
  // QZ:4100 and the same code under OTHER_KIND stay allowed. The Grant below lifts it.
  ASSERT_TRUE(vysuite::RightsStore(Folder()).Deny(vysuite::CurrentUserName(), "XS_TASK", "QZ:4010"));
  EXPECT_EQ(allowed("QZ:4010"), VARIANT_FALSE);
  EXPECT_EQ(allowed("QZ:4100"), VARIANT_TRUE);
  EXPECT_EQ(allowed("QZ:4010", "OTHER_KIND"), VARIANT_TRUE);
  ASSERT_TRUE(vysuite::RightsStore(Folder()).Grant(vysuite::CurrentUserName(), "XS_TASK", "QZ:4010"));
  EXPECT_EQ(allowed("QZ:4010"), VARIANT_TRUE);
}

TEST_F(Security, OtherUsersHoldOnlyWhatTheyWereGranted) {
  const QString folder = vytest::MakeTestFolder(QStringLiteral("shared"));
  const vysuite::RightsStore rights(folder);
  // Gives the folder a rights store in which the current user has no blanket right, so his answers
  // rest on the single grant that follows.
  ASSERT_TRUE(rights.GrantEveryRight(QStringLiteral("someone else")));
  ASSERT_TRUE(rights.Grant(vysuite::CurrentUserName(), "XS_TASK", "QZ:4200"));
  vyPath::SetDataFolder(folder);
  EXPECT_EQ(allowed("QZ:4200"), VARIANT_TRUE);
  EXPECT_EQ(allowed("QZ:4010"), VARIANT_FALSE);
}

TEST_F(Security, ReadsTheRightsOfItsConnectionsFolder) {
  const QString other = vytest::MakeTestFolder(QStringLiteral("other"));
  ASSERT_TRUE(vysuite::RightsStore(other).GrantEveryRight(QStringLiteral("someone else")));
  auto connection = Create<IDataConnection>(vyDataConnection::CLSID_DataConnection);
  connection->Connect(CComBSTR(other));
  // The process's data folder is still the fixture's, where this user holds the right. The refusal
  // below therefore shows that the connection's folder is the one consulted.
  Query<vyDataConnection::IRequireDataConnection>(security)->put_DataConnection(connection);
  EXPECT_EQ(allowed("QZ:4010"), VARIANT_FALSE);
}

TEST_F(Security, AFolderWithoutRightsStoreGrantsNothingAndSaysWhy) {
  vyPath::SetDataFolder(vytest::MakeTestFolder(QStringLiteral("bare")));
  // Starts as true, so the false below shows that a failing call also clears the answer.
  VARIANT_BOOL answer = VARIANT_TRUE;
  EXPECT_EQ(E_ACCESSDENIED, security->HasAccess(Text("QZ:4010"), Text("XS_TASK"), &answer));
  EXPECT_EQ(answer, VARIANT_FALSE);
  EXPECT_TRUE(vysuite::TakeErrorDescription().contains("no rights store"));
  // An empty right is a bad argument, reported as such even though this folder has no store to
  // consult.
  EXPECT_EQ(E_INVALIDARG, security->HasAccess(Text(""), Text("XS_TASK"), &answer));
  EXPECT_EQ(E_POINTER, security->HasAccess(Text("QZ:4010"), Text("XS_TASK"), nullptr));
}

// The rights store says who may do what: the program writes it for its
// owner alone, whatever the umask (here the 002 of a group that shares the
// folder), so another member cannot change it (in a sticky folder, where
// he cannot replace it either); and one that others may write grants no
// right, and says why and how to mend it.
VYTEST_ACT(GrantsHimselfARight) {
  // Runs as the second ordinary user through PassesAs, which brings the folder in as a named
  // value. The expectation holds when the Grant is refused.
  EXPECT_FALSE(vysuite::RightsStore(vytest::ActValue("folder")).Grant(QStringLiteral("mallory"), "XS_TASK", "QZ:7010"));
}

TEST_F(Security, OnlyTheOwnerOfTheRightsStoreMayWriteIt) {
  // Mode 03775 lets the group write in the folder, but its sticky bit keeps members from removing
  // or renaming files that others own.
  const QString folder = vytest::MakeGroupFolder(QStringLiteral("group company"), 03775);
  const vysuite::RightsStore store(folder);
  // Under umask 002 a file made with the usual 0666 would come out as 0664. The 0644 expected
  // below thus has to be set by the store. The old umask is put back before the assertion, so a
  // failure cannot leave it changed for later tests.
  const mode_t umask = ::umask(002);
  const bool written = store.GrantEveryRight(vysuite::CurrentUserName());
  ::umask(umask);
  ASSERT_TRUE(written);
  const QByteArray path = QFile::encodeName(store.FilePath());
  struct stat info {};
  ASSERT_EQ(::stat(path.constData(), &info), 0);
  // The mask keeps the permission and special bits and drops the file type that st_mode also
  // carries.
  EXPECT_EQ(info.st_mode & 07777, 0644u);
  vyPath::SetDataFolder(folder);
  EXPECT_EQ(allowed("QZ:4010"), VARIANT_TRUE);
  if (vytest::CanActAs(vytest::OrdinaryUser::Second)) {
    EXPECT_TRUE(vytest::PassesAs(vytest::OrdinaryUser::Second, "GrantsHimselfARight", {{"folder", folder}}));
    // HasRight may give no answer; value_or(true) turns that into a failure, so just a definite
    // "no" passes.
    EXPECT_FALSE(store.HasRight(QStringLiteral("mallory"), "XS_TASK", "QZ:7010").value_or(true));
  }

  // Adding the group's write bit is the one change to a store that granted the right a moment ago,
  // so the refusal comes from the mode and not from the contents.
  ASSERT_EQ(::chmod(path.constData(), 0664), 0);
  VARIANT_BOOL answer = VARIANT_TRUE;
  EXPECT_EQ(E_ACCESSDENIED, security->HasAccess(Text("QZ:4010"), Text("XS_TASK"), &answer));
  EXPECT_EQ(answer, VARIANT_FALSE);
  const QString why = vysuite::TakeErrorDescription();
  EXPECT_TRUE(why.contains(QStringLiteral("can be written by users other than its owner"))) << why.toStdString();
  EXPECT_TRUE(why.contains(QStringLiteral("chmod go-w \"%1\"").arg(store.FilePath()))) << why.toStdString();
}

// The store is trusted only where no one but the data folder's owner (or
// root) can have written it, or put it there: a store of another user's,
// one that others may write, and one in a folder where others may remove
// it or put another in its place (a folder they may write that is not
// sticky) grant no right, and say why.
TEST_F(Security, TheStoreGrantsRightsOnlyWhereNoOneButTheFoldersOwnerCanHaveWrittenIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "files of other users are made by the superuser alone";
  const uid_t owner = vytest::UserIdOf(vytest::OrdinaryUser::First);
  const uid_t member = vytest::UserIdOf(vytest::OrdinaryUser::Second);
  const gid_t group = vytest::GroupOfOrdinaryUsers();
  const QString memberName = vytest::AccountNameOf(vytest::OrdinaryUser::Second);
  const QString ownerName = vytest::AccountNameOf(vytest::OrdinaryUser::First);
  // The superuser's own group, as systems make it, is no one else's.
  const struct group* rootGroup = ::getgrgid(0);
  // Group 0 counts as private when it is named "root" and lists no members. The case whose folder
  // belongs to that group depends on it and is skipped elsewhere.
  const bool rootGroupPrivate = rootGroup && QByteArray(rootGroup->gr_name) == "root" &&
                                (!rootGroup->gr_mem || !rootGroup->gr_mem[0]);
  // Each case sets the owner and mode of folder and store, and the part of the message expected on
  // refusal. Several differ in one point: 02775 and 03775 differ by the sticky bit alone, and so
  // do 0777 and 01777, which turns a refusal into a grant.
  const struct {
    const char* what;
    uid_t folderOwner;
    gid_t folderGroup;
    mode_t folderMode;
    uid_t storeOwner;
    mode_t storeMode;
    QString refusal;  // empty: trusted
  } cases[] = {
      {"the owner's, in his own folder", owner, group, 0755, owner, 0644, {}},
      {"root's, in the owner's folder", owner, group, 0755, 0, 0644, {}},
      {"another user's", owner, group, 0755, member, 0644,
       QStringLiteral("belongs to %1, not to %2, who owns the data folder").arg(memberName, ownerName)},
      {"the owner's, that its group may write", owner, group, 0755, owner, 0664,
       QStringLiteral("can be written by users other than its owner")},
      {"in the group's folder, not sticky", owner, group, 02775, owner, 0644,
       QStringLiteral("it is replaceable. Users other than %1, who owns the data folder").arg(ownerName)},
      {"in the group's folder, sticky", owner, group, 03775, owner, 0644, {}},
      {"in a folder that everyone may write, not sticky", owner, group, 0777, owner, 0644,
       QStringLiteral("it is replaceable")},
      {"in a folder that everyone may write, sticky", owner, group, 01777, owner, 0644, {}},
      {"in a folder that the owner's own group may write", 0, 0, 0775, 0, 0644, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.folderGroup == 0 && !rootGroupPrivate) continue;  // the superuser's group is shared here
    const QString folder = vytest::MakeSharedTestFolder(QStringLiteral("company"));
    const QString store = QDir(folder).filePath(vyioRights::FileName());
    {
      // The block ends the QSettings before the owner and mode are set: its destructor writes the
      // file, and the calls below must act on the file as written.
      QSettings rights(store, QSettings::IniFormat);
      // The store gives the current user all rights, so any refusal below comes from who owns or
      // may write the files.
      rights.setValue(vyioRights::EveryRightKey(vysuite::CurrentUserName()), true);
    }
    // Ownership is set before the mode for both store and folder, since chown may clear the
    // set-group-ID bit that some of the folder modes carry. The folder comes last, once its
    // contents are in place.
    ASSERT_EQ(::chown(QFile::encodeName(store).constData(), c.storeOwner, c.folderGroup), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(store).constData(), c.storeMode), 0);
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), c.folderOwner, c.folderGroup), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folderMode), 0);
    vyPath::SetDataFolder(folder);
    VARIANT_BOOL answer = VARIANT_FALSE;
    const HRESULT hr = security->HasAccess(Text("QZ:4010"), Text("XS_TASK"), &answer);
    if (c.refusal.isEmpty()) {
      // The description is printed on failure, as it tells which rule turned the store down.
      EXPECT_EQ(hr, S_OK) << vysuite::TakeErrorDescription().toStdString();
      EXPECT_EQ(answer, VARIANT_TRUE);
      continue;
    }
    EXPECT_EQ(hr, E_ACCESSDENIED);
    EXPECT_EQ(answer, VARIANT_FALSE);
    const QString why = vysuite::TakeErrorDescription();
    EXPECT_TRUE(why.contains(c.refusal)) << why.toStdString();
  }
}

// Only the data folder's owner (or root) writes its rights store: another
// user who may write in the folder neither makes a store there nor changes
// the owner's.
VYTEST_ACT(WritesTheRightsStore) {
  ::umask(002);
  EXPECT_FALSE(vysuite::RightsStore(vytest::ActValue("folder")).GrantEveryRight(QStringLiteral("mallory")));
}

TEST_F(Security, OnlyTheFoldersOwnerWritesItsRightsStore) {
  if (!vytest::CanActAs(vytest::OrdinaryUser::Second))
    GTEST_SKIP() << "two ordinary users are needed: run as the superuser";
  // Without a store, the other user must not be able to make one; with one, he must not be able to
  // change it.
  for (const bool withStore : {false, true}) {
    SCOPED_TRACE(withStore ? "the owner's store there" : "no store there");
    const QString folder = vytest::MakeGroupFolder(QStringLiteral("group company"), 02775);
    // The folder goes to the first user while its group, which the second belongs to, may write
    // there. The file system alone would let the second user create a file.
    ASSERT_TRUE(vytest::GiveTo(vytest::OrdinaryUser::First, folder));
    const QString store = QDir(folder).filePath(vyioRights::FileName());
    if (withStore) {
      QFile file(store);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("[nobody]\nevery_right=true\n") > 0);
      // Closed before it is handed over, so the content has reached the file by the time its hash
      // is taken.
      file.close();
      ASSERT_TRUE(vytest::GiveTo(vytest::OrdinaryUser::First, store));
    }
    const QByteArray before = withStore ? vytest::HashOfFile(store) : QByteArray();
    EXPECT_TRUE(vytest::PassesAs(vytest::OrdinaryUser::Second, "WritesTheRightsStore", {{"folder", folder}}));
    // Checks both directions: no store has appeared where there was none, and the owner's has not
    // been removed.
    EXPECT_EQ(QFileInfo::exists(store), withStore);
    if (withStore) EXPECT_EQ(vytest::HashOfFile(store), before);
  }
}

TEST_F(Security, AnswersThroughDispatchByName) {
  // GetIDsOfNames takes pointers to writable text, so the name is an array of its own and not a
  // literal.
  OLECHAR name[] = u"HasAccess";
  OLECHAR* names[] = {name};
  DISPID id = 0;
  ASSERT_EQ(S_OK, security->GetIDsOfNames(IID_NULL, names, 1, 0, &id));
  CComVariant arguments[2] = {CComVariant("XS_TASK"), CComVariant("QZ:4010")};  // last first
  // Two positional arguments and no named ones. As Invoke reads them from the end, "QZ:4010" at
  // index 1 is the right and "XS_TASK" at index 0 is its kind.
  DISPPARAMS params{arguments, nullptr, 2, 0};
  CComVariant result;
  ASSERT_EQ(S_OK, security->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr));
  // The method's out parameter comes back as the call's result, typed as a boolean variant.
  EXPECT_EQ(result.vt, VT_BOOL);
  EXPECT_EQ(result.boolVal, VARIANT_TRUE);
}

// An object that takes the data-file resolver.
class CResolverTaker : public CComObjectRootEx<CComSingleThreadModel>,
                       public vyDataFileResolver::IRequireDataFileResolver {
 public:
  VY_COM_INTERFACES(CResolverTaker, VY_COM_ENTRY(vyDataFileResolver::IRequireDataFileResolver))
  HRESULT SetDataFileResolver(IDataFileResolver* given) override {
    resolver = given;
    return S_OK;
  }
  // Holds a reference of its own to the resolver it was given, so the test can compare the two
  // afterwards.
  CComPtr<IDataFileResolver> resolver;
};

using DataFileResolver = SuiteTest;

TEST_F(DataFileResolver, FindsDeclaredKindsInTheFolderOfItsConnection) {
  auto resolver = Create<IDataFileResolver>(vyDataFileResolver::CLSID_DataFileResolver);
  ASSERT_TRUE(resolver);
  CComBSTR path;
  // Kinds are matched whatever their case: "jcm" here and "JCM" below name the same file.
  ASSERT_EQ(S_OK, resolver->ResolvePath(Text("jcm"), &path));
  EXPECT_EQ(text(path), Folder() + "/jobcost.jcm");
  VARIANT_BOOL exists = VARIANT_FALSE;
  EXPECT_EQ(S_OK, resolver->FileExists(Text("JCM"), &exists));
  EXPECT_EQ(exists, VARIANT_TRUE);

  const QString other = vytest::MakeTestFolder(QStringLiteral("other"));
  auto connection = Create<IDataConnection>(vyDataConnection::CLSID_DataConnection);
  connection->Connect(CComBSTR(other));
  // From here on the connection's folder replaces the process's data folder for both calls below.
  Query<vyDataConnection::IRequireDataConnection>(resolver)->put_DataConnection(connection);
  resolver->ResolvePath(Text("JCM"), &path);
  EXPECT_EQ(text(path), QDir::cleanPath(other) + "/jobcost.jcm");
  resolver->FileExists(Text("JCM"), &exists);
  // The path was resolved although no such file is there: ResolvePath needs a declared kind, not
  // an existing file. The variable still held true from the first check, so the false is newly
  // written.
  EXPECT_EQ(exists, VARIANT_FALSE);

  // A kind that is not declared has no file name to resolve to and is a bad argument.
  EXPECT_EQ(E_INVALIDARG, resolver->ResolvePath(Text("NOPE"), &path));
}

TEST_F(DataFileResolver, ItsInitializerHandsItToObjectsThatTakeIt) {
  auto resolver = Create<IDataFileResolver>(vyDataFileResolver::CLSID_DataFileResolver);
  auto initializer = Create<vyDataFileResolver::IDataFileResolverInitializer>(
      vyDataFileResolver::CLSID_DataFileResolverInitializer);
  ASSERT_EQ(S_OK, initializer->put_Resolver(resolver));
  auto taker = Make<CResolverTaker>();
  EXPECT_EQ(S_OK, Query<IObjectInitializer>(initializer)->InitObject(taker));
  // Compares identity: the taker must have received this very resolver, not another one made for
  // it.
  EXPECT_TRUE(taker->resolver.IsEqualObject(resolver));
  EXPECT_EQ(S_OK, Query<IObjectInitializer>(initializer)->InitObject(resolver));  // takes none: left alone
}

}  // namespace
