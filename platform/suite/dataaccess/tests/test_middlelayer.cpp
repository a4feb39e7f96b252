// The middle layer's servers as the data access uses them: string
// collections, filter items compared with filter templates, property type
// information and its collection, lookup lists, the transaction-group
// initializer, the data-file manager and the middle layer's error strings.
#include "com/atlbase.h"
#include "com/errorinfo.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "suite/contacts/vyDataFileManagerInitializer.h"
#include "suite/dataaccess/vyDataFileManager.h"
#include "suite/dataaccess/vyFilterItems.h"
#include "suite/dataaccess/vyMiddleLayerErrors.h"
#include "suite/dataaccess/vyPropertyTypeInfo.h"
#include "suite/dataaccess/vyTransactionGroup.h"
#include "suite/vyComUtils.h"
#include "testsupport/testenv.h"
#include "vycommon/datafile.h"
#include "vycommon/dictionary.h"
#include "vycommon/paths.h"

#include <gtest/gtest.h>

#include <QDir>

CComModule theModule;

namespace {

using namespace vyMiddleLayer;

// Starts COM and registers the three server libraries before each test, and offers helpers that
// build objects through CoCreateInstance, so the tests go through the registered servers and not
// through the C++ classes.
class MiddleLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    // CoInitialize gives S_FALSE when the thread is already initialised, so expecting S_OK also
    // shows that the previous test closed its session.
    ASSERT_EQ(S_OK, CoInitialize(nullptr));
    for (const char* server : {"vyMiddleLayer", "vyMiddleLayerErrors", "vyDataFileManager"}) {
      ASSERT_EQ(S_OK, RegisterServerLibrary(QDir(vytest::ComponentFolder()).filePath(QString::fromLatin1(server) +
                                                                                   QStringLiteral(".so"))));
    }
  }
  void TearDown() override {
    // Drops the error object a failing call may have left on the thread, so the next test starts
    // without it and the thread does not hold on to it while the libraries are unloaded.
    SetErrorInfo(0, nullptr);
    CoFreeUnusedLibraries();
    CoUninitialize();
  }
  // Uses EXPECT because an ASSERT returns without a value and cannot stand in a function with a
  // result; on failure the test goes on with a null pointer.
  template <class I>
  static CComPtr<I> Make(const CLSID& clsid) {
    CComPtr<I> object;
    EXPECT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_ALL, &object));
    return object;
  }
  // The HRESULTs of the setters are dropped here; an item left unfit shows when a collection's Add
  // refuses it, as with the empty property name further down.
  static CComPtr<IFilterItem> Item(const char* property, long join, long operation, const CComVariant& value) {
    auto item = Make<IFilterItem>(CLSID_FilterItem);
    item->put_PropertyName(CComBSTR(QString::fromLatin1(property)));
    item->put_JoinType(join);
    item->put_Operation(operation);
    item->put_Value(value);
    return item;
  }
  static bool Matches(IFilterItemCollection* filter, const char* templateXml) {
    VARIANT_BOOL equal = VARIANT_FALSE;
    EXPECT_EQ(S_OK, filter->IsEqualToTemplate(CComBSTR(QString::fromLatin1(templateXml)), &equal)) << templateXml;
    return equal == VARIANT_TRUE;
  }
};

TEST_F(MiddleLayer, AStringCollectionKeepsItsTextsInOrder) {
  auto texts = Make<vyComUtils::IStringCollection>(vyComUtils::CLSID_StringCollection);
  long index = -1;
  ASSERT_EQ(S_OK, texts->Add(CComBSTR(QStringLiteral("ID")), &index));
  EXPECT_EQ(0, index);
  ASSERT_EQ(S_OK, texts->Add(nullptr, &index));
  EXPECT_EQ(1, index);
  CComBSTR text;
  ASSERT_EQ(S_OK, texts->Item(1, &text));
  EXPECT_NE(nullptr, text.m_str);  // a null text is kept as an empty one
  EXPECT_EQ(0u, text.Length());
  // Two texts have the indexes 0 and 1, so 2 is the first one out of range.
  EXPECT_EQ(E_INVALIDARG, texts->Item(2, &text));
  EXPECT_EQ(E_POINTER, texts->Item(0, nullptr));
  ASSERT_EQ(S_OK, texts->Remove(0));
  long count = -1;
  texts->get_Count(&count);
  EXPECT_EQ(1, count);
  ASSERT_EQ(S_OK, texts->Clear());
  texts->get_Count(&count);
  EXPECT_EQ(0, count);
}

TEST_F(MiddleLayer, AFilterMatchesTheTemplateOfItsShapeNotOfItsValues) {
  auto filter = Make<IFilterItemCollection>(CLSID_FilterItemCollection);
  long index = -1;
  // The values 1 and 42 appear in no template below; property, join type and operation are what is
  // compared.
  ASSERT_EQ(S_OK, filter->Add(Item("Status", 0, 0, CComVariant(1L)), &index));
  ASSERT_EQ(S_OK, filter->Add(Item("QZJobID", 1, 0, CComVariant(42L)), &index));
  EXPECT_TRUE(Matches(filter, "<Root><FilterItem Property=\"Status\" Type=\"0\" Operation=\"0\"/>"
                              "<FilterItem Property=\"QZJobID\" Type=\"1\" Operation=\"0\"/></Root>"));
  // One template item against two filter items: a matching beginning is not enough.
  EXPECT_FALSE(Matches(filter, "<Root><FilterItem Property=\"Status\" Type=\"0\" Operation=\"0\"/></Root>"));
  // Differs from the matching template in the join type of the second item, 2 in place of 1.
  EXPECT_FALSE(Matches(filter, "<Root><FilterItem Property=\"Status\" Type=\"0\" Operation=\"0\"/>"
                               "<FilterItem Property=\"QZJobID\" Type=\"2\" Operation=\"0\"/></Root>"));
  // Property names are compared with their case: status is not Status.
  EXPECT_FALSE(Matches(filter, "<Root><FilterItem Property=\"status\" Type=\"0\" Operation=\"0\"/>"
                               "<FilterItem Property=\"QZJobID\" Type=\"1\" Operation=\"0\"/></Root>"));
  CComBSTR own;
  ASSERT_EQ(S_OK, filter->get_TemplateXml(&own));
  // Compared as text, so the attribute order, the quotes and the absence of white space between
  // elements are part of what is expected.
  EXPECT_EQ(QStringLiteral("<Root><FilterItem Property=\"Status\" Type=\"0\" Operation=\"0\"/>"
                           "<FilterItem Property=\"QZJobID\" Type=\"1\" Operation=\"0\"/></Root>"),
            own.ToQString());

  // Set to true beforehand, so that the false read after the failure proves the call resets its
  // output.
  VARIANT_BOOL equal = VARIANT_TRUE;
  EXPECT_EQ(E_INVALIDARG, filter->IsEqualToTemplate(CComBSTR(QStringLiteral("<Root><FilterItem")), &equal));
  EXPECT_EQ(VARIANT_FALSE, equal);
  CComPtr<IErrorInfo> info;
  // The refusal leaves an error object as well as an HRESULT; GetErrorInfo gives S_FALSE when
  // there is none.
  EXPECT_EQ(S_OK, GetErrorInfo(0, &info));
}

TEST_F(MiddleLayer, AFilterTemplateNestedDeeperThanATemplateGoesIsRefused) {
  auto filter = Make<IFilterItemCollection>(CLSID_FilterItemCollection);
  long index = -1;
  ASSERT_EQ(S_OK, filter->Add(Item("Status", 0, 0, CComVariant(1L)), &index));
  const QString item = QStringLiteral("<FilterItem Property=\"Status\" Type=\"0\" Operation=\"0\"/>");
  // Both depths must give the same refusal; 2000 also shows that a very deep text ends in an error
  // code and not in a crash.
  for (int depth : {9, 2000}) {
    SCOPED_TRACE(depth);
    // As many elements are closed as were opened, so the text is well formed and the refusal is
    // due to the nesting. The leading filter item would fit the filter by itself.
    const QString text = QStringLiteral("<Root>") + item + QStringLiteral("<a>").repeated(depth) +
                         QStringLiteral("</a>").repeated(depth) + QStringLiteral("</Root>");
    VARIANT_BOOL equal = VARIANT_TRUE;
    EXPECT_EQ(E_INVALIDARG, filter->IsEqualToTemplate(CComBSTR(text), &equal));
    EXPECT_EQ(VARIANT_FALSE, equal);
  }
  // A filter item with something inside it is still a template, of its own shape.
  EXPECT_TRUE(Matches(filter, "<Root><FilterItem Property=\"Status\" Type=\"0\" Operation=\"0\"><x/></FilterItem></Root>"));
  // The attributes fit, but the element is not a FilterItem, so the shapes differ.
  EXPECT_FALSE(Matches(filter, "<Root><Other Property=\"Status\" Type=\"0\" Operation=\"0\"/></Root>"));
}

TEST_F(MiddleLayer, AFilterCopyHoldsItsOwnItems) {
  auto filter = Make<IFilterItemCollection>(CLSID_FilterItemCollection);
  long index = -1;
  auto item = Item("ChangeEventID", 0, 0, CComVariant(7L));
  ASSERT_EQ(S_OK, filter->Add(item, &index));
  item->put_Value(CComVariant(8L));  // the collection added a copy
  CComPtr<IFilterItemCollection> copy;
  // The copy is made before the original is cleared; reading 7 from it afterwards shows that it
  // shares neither the list nor the later value 8.
  ASSERT_EQ(S_OK, filter->Copy(&copy));
  ASSERT_EQ(S_OK, filter->Clear());
  CComPtr<IFilterItem> first;
  ASSERT_EQ(S_OK, copy->Item(0, &first));
  CComVariant value;
  first->get_Value(&value);
  EXPECT_EQ(CComVariant(7L), value);
  // An empty property name is refused. The index was 0 from the earlier Add, so -1 shows that a
  // refused Add resets it.
  EXPECT_EQ(E_INVALIDARG, copy->Add(Item("", 0, 0, CComVariant()), &index));
  EXPECT_EQ(-1, index);
  EXPECT_EQ(E_INVALIDARG, first->put_JoinType(3));
}

TEST_F(MiddleLayer, TypeInfoKeepsWhatItIsGivenAndTheCollectionFindsItByName) {
  auto info = Make<IPropertyTypeInfo>(CLSID_PropertyTypeInfo);
  info->put_PropertyName(CComBSTR(QStringLiteral("Amount")));
  info->put_Decimals(2);
  CComQIPtr<IPropertyTypeInfoEx> extended(info.p);
  ASSERT_TRUE(extended);
  extended->put_Description(CComBSTR(QStringLiteral("Amount of the change")));
  auto infos = Make<IPropertyTypeInfoCollection>(CLSID_PropertyTypeInfoCollection);
  long index = -1;
  ASSERT_EQ(S_OK, infos->Add(info, &index));
  CComPtr<IPropertyTypeInfo> found;
  ASSERT_EQ(S_OK, infos->Find(CComBSTR(QStringLiteral("Amount")), &found));
  short decimals = 0;
  found->get_Decimals(&decimals);
  EXPECT_EQ(2, decimals);
  // Differs from the stored name in the case of its first letter. S_FALSE is a success code, so
  // the null pointer is checked too.
  EXPECT_EQ(S_FALSE, infos->Find(CComBSTR(QStringLiteral("amount")), &found));
  EXPECT_EQ(nullptr, found.p);
}

TEST_F(MiddleLayer, TheLookupListServiceNeedsAConnectedConnection) {
  auto service = Make<ILookupListService>(CLSID_LookupListService);
  VARIANT_BOOL ready = VARIANT_TRUE;
  // No connection has been given to the service, and that is an answer and not an error: the call
  // gives S_OK with false.
  ASSERT_EQ(S_OK, service->get_IsReady(&ready));
  EXPECT_EQ(VARIANT_FALSE, ready);
  CComPtr<vyComUtils::IStringCollection> list;
  // GetList, unlike get_IsReady, does fail without a connection; the check comes before list 7 is
  // looked up.
  EXPECT_EQ(E_FAIL, service->GetList(7, &list));
  EXPECT_EQ(nullptr, list.p);
}

TEST_F(MiddleLayer, TheTransactionGroupInitializerTellsItsGroup) {
  auto initializer = Make<vyTransactionGroup::ITransactionGroupInitializer>(
      vyTransactionGroup::CLSID_TransactionGroupInitializer);
  short group = -1;
  ASSERT_EQ(S_OK, initializer->get_TransactionGroup(&group));
  // A new initializer is in group 0; the -1 set above cannot be mistaken for it.
  EXPECT_EQ(0, group);
  ASSERT_EQ(S_OK, initializer->put_TransactionGroup(4));
  ASSERT_EQ(S_OK, initializer->get_TransactionGroup(&group));
  EXPECT_EQ(4, group);
  EXPECT_EQ(E_INVALIDARG, initializer->put_TransactionGroup(-2));
}

TEST_F(MiddleLayer, TheDataFileManagerOpensARegisteredFileOnceAndKeepsItOpen) {
  vyPath::SetDataFolder(vytest::MakeTestFolder(QStringLiteral("files")));
  vyioFileDecl decl;
  decl.code = QStringLiteral("TFM");
  decl.baseName = QStringLiteral("managed");
  vyioTableDecl rows;
  rows.number = 1;
  rows.name = QStringLiteral("Rows");
  rows.columns = {vyioColumnDecl::Long(QStringLiteral("RID"))};
  decl.tables = {rows};
  ASSERT_TRUE(vyioFileKinds::Declare(decl));
  {
    // The block ends the life of this object before the manager is made, so the manager finds an
    // existing file and the test keeps no object for it.
    vyioDataFile create;
    ASSERT_EQ(vyioStatus::Success, create.OpenOrCreatePrenamed(QStringLiteral("TFM")));
  }
  auto manager = Make<vyDataFileManager::IDataFileManager>(vyDataFileManager::CLSID_DataFileManager);
  const CComBSTR code(QStringLiteral("TFM"));
  CComPtr<vyDataFileManager::IDataFileReference> reference;
  // Nothing is registered yet, which is S_FALSE and not an error.
  EXPECT_EQ(S_FALSE, manager->GetDataFileReference(code, 0, 1301, &reference));
  ASSERT_EQ(S_OK, manager->AddDataFileReference(code, 0, 1301));
  // The same reference again: tfm and TFM count as one code, so nothing is added.
  EXPECT_EQ(S_FALSE, manager->AddDataFileReference(CComBSTR(QStringLiteral("tfm")), 0, 1301));
  // A code for which no file kind was declared is refused.
  EXPECT_EQ(E_INVALIDARG, manager->AddDataFileReference(CComBSTR(QStringLiteral("NOPE")), 0, 1301));
  ASSERT_EQ(S_OK, manager->GetDataFileReference(code, 0, 1301, &reference));
  short first = 0;
  short second = 0;
  ASSERT_EQ(S_OK, reference->get_FileNumber(&first));
  ASSERT_EQ(S_OK, reference->get_FileNumber(&second));
  EXPECT_GT(first, 0);
  // Equal numbers show that the second read reused the open file.
  EXPECT_EQ(first, second);
  ASSERT_EQ(S_OK, manager->CloseFiles());
  CComQIPtr<vyDataFileManager::IDataFileTransactionGroup> groups(manager.p);
  ASSERT_TRUE(groups);
  ASSERT_EQ(S_OK, groups->OpenFiles(2));  // the files are opened in the group, which becomes the manager's
  short group = 0;
  ASSERT_EQ(S_OK, groups->get_TransactionGroup(&group));
  EXPECT_EQ(2, group);
  EXPECT_EQ(E_INVALIDARG, groups->put_TransactionGroup(-1));
  // The reference taken before CloseFiles is still usable and answers with the number of a file
  // open again.
  ASSERT_EQ(S_OK, reference->get_FileNumber(&second));
  EXPECT_GT(second, 0);
}

TEST_F(MiddleLayer, AReferenceGivenAnOpenFilesNumberSharesThatOpen) {
  vyPath::SetDataFolder(vytest::MakeTestFolder(QStringLiteral("shared")));
  for (const char* code : {"TFS", "TFO"}) {
    vyioFileDecl decl;
    decl.code = QString::fromLatin1(code);
    // The base names become tfs and tfo, so the two kinds have separate files.
    decl.baseName = decl.code.toLower();
    vyioTableDecl rows;
    rows.number = 1;
    rows.name = QStringLiteral("Rows");
    rows.columns = {vyioColumnDecl::Long(QStringLiteral("RID"))};
    decl.tables = {rows};
    ASSERT_TRUE(vyioFileKinds::Declare(decl));
  }
  vyioDataFile mine;
  ASSERT_EQ(vyioStatus::Success, mine.OpenOrCreatePrenamed(QStringLiteral("TFS")));
  // A second open file of another kind, needed below to offer a number that is valid but belongs
  // to the wrong code.
  vyioDataFile other;
  ASSERT_EQ(vyioStatus::Success, other.OpenOrCreatePrenamed(QStringLiteral("TFO")));
  auto manager = Make<vyDataFileManager::IDataFileManager>(vyDataFileManager::CLSID_DataFileManager);
  const CComBSTR code(QStringLiteral("TFS"));
  ASSERT_EQ(S_OK, manager->AddDataFileReference(code, 1, 410));
  CComPtr<vyDataFileManager::IDataFileReference> reference;
  ASSERT_EQ(S_OK, manager->GetDataFileReference(code, 1, 410, &reference));
  // Only an open file of the reference's own code is shared.
  EXPECT_EQ(E_INVALIDARG, reference->put_FileNumber(other.FileNum()));
  // 999 is a number the test got from no open file; it is refused with the same code.
  EXPECT_EQ(E_INVALIDARG, reference->put_FileNumber(999));
  ASSERT_EQ(S_OK, reference->put_FileNumber(mine.FileNum()));
  short number = 0;
  ASSERT_EQ(S_OK, reference->get_FileNumber(&number));
  EXPECT_EQ(mine.FileNum(), number);
  // Opening the manager's files in a group keeps the shared open, and
  // closing them leaves it open for its owner.
  CComQIPtr<vyDataFileManager::IDataFileTransactionGroup> groups(manager.p);
  ASSERT_EQ(S_OK, groups->OpenFiles(3));
  ASSERT_EQ(S_OK, reference->get_FileNumber(&number));
  EXPECT_EQ(mine.FileNum(), number);
  ASSERT_EQ(S_OK, manager->CloseFiles());
  EXPECT_TRUE(mine.IsOpen());
}

TEST_F(MiddleLayer, TheErrorStringsAnswerTheFrameworksIdsAndTheDataFileHresults) {
  CLSID clsid{};
  // The class is found by its ProgID, so the test also covers the registration of that name.
  ASSERT_EQ(S_OK, CLSIDFromProgID(QString::fromLatin1(vyMiddleLayerErrors::kMiddleLayerErrorStringsProgId), &clsid));
  auto strings = Make<vyComUtils::ILoadString>(clsid);
  for (long id : {117L, 151L, 153L, 154L, 155L, 156L, 157L, 204L, 205L, 206L, 207L, 210L, 320L, 321L, 401L, 450L,
                  453L, 456L, 460L, 461L, 501L, 512L, 824L, 826L, 827L, 828L}) {
    CComBSTR text;
    EXPECT_EQ(S_OK, strings->GetString(id, &text)) << id;
    EXPECT_GT(text.Length(), 0u) << id;
  }
  // A marker text: GetString with an id it does not know must fail and leave the caller's pointer
  // as it was, so the addresses are compared and not the contents.
  BSTR kept = SysAllocStringFromQString(QStringLiteral("kept"));
  BSTR text = kept;
  EXPECT_EQ(E_FAIL, strings->GetString(1, &text));
  EXPECT_EQ(kept, text);
  SysFreeString(kept);
  EXPECT_EQ(E_POINTER, strings->GetString(151, nullptr));
}

}  // namespace
