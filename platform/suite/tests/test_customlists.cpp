// The suite's control file and its custom lists: one object with the
// lookup-list service, made by its class and by either name, answering a
// custom list's default text from the data folder's lookup lists.

#include "suitetest.h"

#include "com/errorinfo.h"
#include "suite/comerror.h"
#include "suite/dataaccess/vyPropertyTypeInfo.h"
#include "vycommon/paths.h"

#include <QDir>
#include <QSettings>

namespace {

using namespace suitetest;
using vyMiddleLayer::IControlFile;
using vyMiddleLayer::ILookupListService;

// Asks control file objects for the default texts of custom lists held in an INI file of the
// test's data folder. SetUp writes lists 12 and 15 there before a test opens anything;
// OpenedControlFile then makes and opens an object by name, and DefaultText queries that object
// for its lookup-list interface. The tests take it through opening, closing and reopening, and
// switch the data folder to reach one without lists and one that does not exist. Failures carry a
// description beside the result code, which TearDown clears.
class CustomLists : public SuiteTest {
 protected:
  void SetUp() override {
    SuiteTest::SetUp();
    QSettings lists(QDir(Folder()).filePath(QString::fromLatin1(vyMiddleLayer::kLookupListFile)), QSettings::IniFormat);
    // The key is list number, slash, item number, so lists 12 and 15 exist with item 1 as the text
    // expected back as the default.
    lists.setValue(QStringLiteral("12/1"), QStringLiteral("Owner request"));
    lists.setValue(QStringLiteral("12/2"), QStringLiteral("Design change"));
    lists.setValue(QStringLiteral("15/1"), QStringLiteral("High"));
    lists.sync();
  }
  void TearDown() override {
    // Empties the thread's COM error object, so a description that no test took cannot show up in
    // the next test.
    SetErrorInfo(0, nullptr);
    SuiteTest::TearDown();
  }

  static CComPtr<IControlFile> OpenedControlFile() {
    auto file = CreateThroughFactory<IControlFile>(vyMiddleLayer::kControlFileProgId);
    VARIANT_BOOL opened = VARIANT_FALSE;
    EXPECT_EQ(S_OK, file->Open(0, &opened));
    EXPECT_EQ(VARIANT_TRUE, opened);
    return file;
  }

  // The default text of `listNumber` and the call's result.
  static std::pair<HRESULT, QString> DefaultText(IUnknown* file, long listNumber) {
    CComBSTR text;
    const HRESULT hr = Query<ILookupListService>(file)->GetDefaultText(listNumber, &text);
    return {hr, text.ToQString()};
  }
};

TEST_F(CustomLists, TheClassAndBothNamesMakeTheOneObjectThroughTheFactory) {
  CLSID byName{};
  for (const char* progId : {vyMiddleLayer::kLookupListServiceProgId, vyMiddleLayer::kControlFileProgId}) {
    ASSERT_EQ(S_OK, CLSIDFromProgID(Text(progId), &byName)) << progId;
    EXPECT_EQ(vyMiddleLayer::CLSID_LookupListService, byName) << progId;
    auto made = CreateThroughFactory<IControlFile>(progId);
    ASSERT_TRUE(made) << progId;
    EXPECT_TRUE(Query<ILookupListService>(made)) << progId;
  }
  auto byClass = CreateThroughFactory<ILookupListService>(vyMiddleLayer::CLSID_LookupListService);
  ASSERT_TRUE(byClass);
  EXPECT_TRUE(Query<IControlFile>(byClass));
}

TEST_F(CustomLists, AnOpenControlFileGivesEachListsFirstTextUntilClosed) {
  auto file = OpenedControlFile();
  EXPECT_EQ(std::make_pair(S_OK, QStringLiteral("Owner request")), DefaultText(file, 12));
  EXPECT_EQ(std::make_pair(S_OK, QStringLiteral("High")), DefaultText(file, 15));
  EXPECT_EQ(S_OK, file->Close());

  EXPECT_EQ(E_FAIL, DefaultText(file, 12).first);
  EXPECT_EQ(QStringLiteral("The control file is not open."), vysuite::TakeErrorDescription());
  // Closing a file that is already closed is no error, but S_FALSE tells it apart from the S_OK of
  // the first Close.
  EXPECT_EQ(S_FALSE, file->Close());

  VARIANT_BOOL opened = VARIANT_FALSE;
  ASSERT_EQ(S_OK, file->Open(0, &opened));
  EXPECT_EQ(std::make_pair(S_OK, QStringLiteral("Owner request")), DefaultText(file, 12));
}

TEST_F(CustomLists, ANumberThatIsNoListIsAClearFailureAndAListNeverFilledIsEmpty) {
  auto file = OpenedControlFile();
  // -12 is the negative of a filled list, so dropping the sign would wrongly answer "Owner
  // request".
  for (long number : {0L, -12L}) {
    const auto [hr, text] = DefaultText(file, number);
    EXPECT_EQ(E_INVALIDARG, hr) << number;
    EXPECT_TRUE(text.isEmpty()) << number;
    EXPECT_EQ(QStringLiteral("There is no custom list %1.").arg(number), vysuite::TakeErrorDescription());
  }
  // 13 is a possible list number with no items on file, so it gives success and an empty text
  // where 0 gives E_INVALIDARG.
  EXPECT_EQ(std::make_pair(S_OK, QString()), DefaultText(file, 13));

  // A new company has filled none of its lists.
  vyPath::SetDataFolder(MakeDataFolder(QStringLiteral("nolists")));
  auto bare = OpenedControlFile();
  EXPECT_EQ(std::make_pair(S_OK, QString()), DefaultText(bare, 12));
}

TEST_F(CustomLists, ItOpensOnlyForReadingAndOnlyOnAnExistingDataFolder) {
  auto file = CreateThroughFactory<IControlFile>(vyMiddleLayer::kControlFileProgId);
  // Starts as true so that the false checked below must have been written by the refused Open.
  VARIANT_BOOL opened = VARIANT_TRUE;
  EXPECT_EQ(E_INVALIDARG, file->Open(1, &opened));
  EXPECT_EQ(VARIANT_FALSE, opened);
  EXPECT_EQ(E_POINTER, file->Open(0, nullptr));

  vyPath::SetDataFolder(QDir(Folder()).filePath(QStringLiteral("missing")));
  opened = VARIANT_TRUE;
  // A missing folder is reported through the flag alone: the result is still S_OK, so callers must
  // test both.
  EXPECT_EQ(S_OK, file->Open(0, &opened));
  EXPECT_EQ(VARIANT_FALSE, opened);
  EXPECT_EQ(E_FAIL, DefaultText(file, 12).first);
}

TEST_F(CustomLists, TheControlFileIsCalledByName) {
  auto file = OpenedControlFile();
  CComQIPtr<IDispatch> dispatch(Query<ILookupListService>(file).p);
  ASSERT_TRUE(dispatch);
  OLECHAR name[] = u"GetDefaultText";
  OLECHAR* names[] = {name};
  DISPID id = 0;
  ASSERT_EQ(S_OK, dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id));
  CComVariant number(12L);
  // One positional argument and no named ones; the long 12 travels as a variant, as a late-bound
  // caller would pass it.
  DISPPARAMS params{&number, nullptr, 1, 0};
  CComVariant result;
  ASSERT_EQ(S_OK, dispatch->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr));
  ASSERT_EQ(VT_BSTR, result.vt);
  EXPECT_EQ(QStringLiteral("Owner request"), CComBSTR(result.bstrVal).ToQString());
}

}  // namespace
