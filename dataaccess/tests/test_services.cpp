// What a data source takes from its creator and answers about its
// properties: property type information from the data dictionary, the
// data-file manager with its registered file, and the transaction group.
#include "testsource.h"

#include <QDir>
#include <QSettings>

namespace datasourcetest {
namespace {

using vyMiddleLayer::IPropertyTypeInfo;
using vyMiddleLayer::ISupportPropertyTypeInfo;

// Copies the items, numbered from 0, into a Qt list that can be compared in one step. A null list
// or a failing count gives an empty result, so the comparison fails instead of the test crashing.
QStringList Texts(vyComUtils::IStringCollection* list) {
  QStringList texts;
  long count = 0;
  if (!list || FAILED(list->get_Count(&count))) return texts;
  for (long i = 0; i < count; ++i) {
    CComBSTR text;
    list->Item(i, &text);
    texts << text.ToQString();
  }
  return texts;
}

class Services : public DataSourceTest {
 protected:
  CComPtr<IPropertyTypeInfo> TypeInfo(const char* property) {
    CComPtr<IPropertyTypeInfo> info;
    // EXPECT names the property in the failure and lets the helper go on, so the returned pointer
    // is null when the call fails.
    EXPECT_EQ(S_OK, Types()->GetPropertyTypeInfo(CComBSTR(QString::fromLatin1(property)), &info)) << property;
    return info;
  }
  // Asks the data source under test for its second interface; both pointers lead to the same
  // object.
  CComPtr<ISupportPropertyTypeInfo> Types() { return suitetest::Query<ISupportPropertyTypeInfo>(Source()); }
};

TEST_F(Services, TypeInfoCarriesTheFieldDefinitionBehindAProperty) {
  ASSERT_EQ(S_OK, Source()->Open());
  CComPtr<IPropertyTypeInfo> status = TypeInfo("Status");
  ASSERT_TRUE(status);
  long code = 0;
  short value = 0;
  status->get_TypeCode(&code);
  EXPECT_EQ(13, code);
  status->get_FieldType(&value);
  EXPECT_EQ(static_cast<short>(vyioFieldType::Choice), value);
  status->get_ItemCount(&value);
  // The count and the list come from separate calls and have to agree: three choices, in the order
  // of their definition.
  EXPECT_EQ(3, value);
  CComPtr<vyComUtils::IStringCollection> items;
  ASSERT_EQ(S_OK, status->get_List(&items));
  EXPECT_EQ(QStringList({"Open", "Closed", "Void"}), Texts(items));
  CComBSTR name;
  status->get_PropertyName(&name);
  EXPECT_EQ(QStringLiteral("Status"), name.ToQString());

  CComPtr<IPropertyTypeInfo> amount = TypeInfo("Amount");
  amount->get_TypeCode(&code);
  EXPECT_EQ(8, code);
  // These are the two places by which the stored amount is scaled, as when 12345 reads as 123.45.
  amount->get_Decimals(&value);
  EXPECT_EQ(2, value);

  // The description and the owner record belong to the extended interface, so it has to be queried
  // from the basic one first.
  CComQIPtr<vyMiddleLayer::IPropertyTypeInfoEx> id(TypeInfo("ID").p);
  ASSERT_TRUE(id);
  CComBSTR description;
  id->get_Description(&description);
  EXPECT_EQ(QStringLiteral("Row id"), description.ToQString());
  id->get_OwnerRecord(&value);
  EXPECT_EQ(kTable, value);
}

TEST_F(Services, ALookupFieldTakesItsListFromTheLookupListService) {
  // The list file is written before the data source opens. In an ini file the key 7/1 is entry 1
  // of section 7, so the two lines form one list with two entries.
  QSettings lists(QDir(Folder()).filePath(QString::fromLatin1(vyMiddleLayer::kLookupListFile)), QSettings::IniFormat);
  lists.setValue(QStringLiteral("7/1"), QStringLiteral("Red"));
  lists.setValue(QStringLiteral("7/2"), QStringLiteral("Green"));
  // QSettings may hold changes back in memory; sync puts them on disk, where another reader of the
  // file can find them.
  lists.sync();
  ASSERT_EQ(S_OK, Source()->Open());
  CComPtr<vyComUtils::IStringCollection> list;
  ASSERT_EQ(S_OK, TypeInfo("Lookup")->get_List(&list));
  EXPECT_EQ(QStringList({"Red", "Green"}), Texts(list));
}

TEST_F(Services, AnUnknownPropertyGivesNoTypeInfoButAnError) {
  ASSERT_EQ(S_OK, Source()->Open());
  CComPtr<IPropertyTypeInfo> info;
  EXPECT_EQ(E_FAIL, Types()->GetPropertyTypeInfo(CComBSTR(QStringLiteral("Nothing")), &info));
  // After a failure the out pointer must be null, so a caller cannot go on with a half-filled
  // object.
  EXPECT_EQ(nullptr, info.p);
  const TakenError error = TakeError();
  // The error names the interface that was called, not the data source's main one, so the caller
  // can tell whose error it is.
  EXPECT_EQ(IIDOf<ISupportPropertyTypeInfo>, error.guid);
  EXPECT_TRUE(error.description.contains(QStringLiteral("\"Nothing\"")));

  CComPtr<vyComUtils::IStringCollection> names;
  ASSERT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &names));
  long index = -1;
  names->Add(CComBSTR(QStringLiteral("ID")), &index);
  names->Add(CComBSTR(QStringLiteral("Amount")), &index);
  CComPtr<vyMiddleLayer::IPropertyTypeInfoCollection> infos;
  ASSERT_EQ(S_OK, Types()->GetPropertyTypeInfoCollection(names, &infos));
  long count = 0;
  infos->get_Count(&count);
  EXPECT_EQ(2, count);
  CComPtr<IPropertyTypeInfo> found;
  EXPECT_EQ(S_OK, infos->Find(CComBSTR(QStringLiteral("Amount")), &found));

  // One unknown name among three fails the whole request; the two known ones do not come back as a
  // partial collection.
  names->Add(CComBSTR(QStringLiteral("Nothing")), &index);
  // Dropping the earlier collection first makes the null check below show what the failing call
  // left behind.
  infos.Release();
  EXPECT_EQ(E_FAIL, Types()->GetPropertyTypeInfoCollection(names, &infos));
  EXPECT_EQ(nullptr, infos.p);
}

TEST_F(Services, TypeInfoNeedsAnOpenDataSource) {
  CComPtr<IPropertyTypeInfo> info;
  // Open was not called, so even ID, a property that exists, gets no answer.
  EXPECT_EQ(E_FAIL, Types()->GetPropertyTypeInfo(CComBSTR(QStringLiteral("ID")), &info));
  const TakenError error = TakeError();
  EXPECT_EQ(QStringLiteral("The data source is not open."), error.description);
  EXPECT_EQ(IIDOf<ISupportPropertyTypeInfo>, error.guid);
}

TEST_F(Services, TheDataFileManagerRegistersTheFileAndGivesItsNumberAtOpen) {
  auto files = suitetest::Query<vyDataFileManager::IRequireDataFileManager>(Source());
  // A null manager is refused with error information, unlike the null transaction-group
  // initializer further down, which leaves none.
  EXPECT_EQ(E_INVALIDARG, files->SetDataFileManager(nullptr));
  EXPECT_EQ(IIDOf<vyDataFileManager::IRequireDataFileManager>, TakeError().guid);
  // Discards the entry of the refusal above, so the later check for an empty log covers just the
  // successful path.
  NewEvents();

  CComPtr<vyDataFileManager::IDataFileManager> manager;
  ASSERT_EQ(S_OK, CoCreateInstance(vyDataFileManager::CLSID_DataFileManager, nullptr, CLSCTX_ALL, &manager));
  // The manager gets the same connection as the data source, and gets it before it is handed over.
  ASSERT_EQ(S_OK, suitetest::Query<vyDataConnection::IRequireDataConnection>(manager)->put_DataConnection(Connection()));
  ASSERT_EQ(S_OK, files->SetDataFileManager(manager));
  CComPtr<vyDataFileManager::IDataFileReference> reference;
  // The reference is taken while the file is still closed; its number is read after Open, when
  // there is one.
  ASSERT_EQ(S_OK, manager->GetDataFileReference(CComBSTR(QStringLiteral("tds")), 0, 1301, &reference));
  ASSERT_EQ(S_OK, files->SetDataFileManager(manager));  // registered once
  ASSERT_EQ(S_OK, Source()->Open());
  short number = 0;
  ASSERT_EQ(S_OK, reference->get_FileNumber(&number));
  EXPECT_GT(number, 0);
  // The data source and the manager's reference must agree on the number, as both stand for the
  // same open file.
  EXPECT_EQ(number, Object()->fileNumber);
  EXPECT_TRUE(NewEvents().isEmpty());

  short missing = 0;
  // No file was registered under this code, so the lookup fails, names the code in its message and
  // leaves exactly one log entry.
  EXPECT_EQ(E_FAIL, Object()->RetrieveFileNum(QStringLiteral("QZX"), 0, 1301, &missing, "Test::_RetrieveFileNum()"));
  EXPECT_EQ(QStringLiteral("QZX file is not open."), TakeError().description);
  ASSERT_EQ(1, NewEvents().size());
}

TEST_F(Services, AManagerThatIsNotTheSuitesAddsNothing) {
  // A string collection is a real COM object without the manager's interface, which makes it a
  // valid pointer of the wrong kind.
  CComPtr<vyComUtils::IStringCollection> notAManager;
  ASSERT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &notAManager));
  auto files = suitetest::Query<vyDataFileManager::IRequireDataFileManager>(Source());
  EXPECT_EQ(E_FAIL, files->SetDataFileManager(notAManager));
  const TakenError error = TakeError();
  EXPECT_EQ(QStringLiteral("Data File Resources could not be added."), error.description);
  // This error carries no interface identifier, and its log entry says "Unspecified source.",
  // unlike the property errors, which give both.
  EXPECT_EQ(GUID_NULL, error.guid);
  const QList<EventLogEntry> events = NewEvents();
  ASSERT_EQ(1, events.size());
  EXPECT_EQ(1, events[0].type);
  EXPECT_TRUE(events[0].text.startsWith(
      QStringLiteral("Message Source: Unspecified source.\nCTestDataSource::AddResourcesToDataFileManager()")));
  ASSERT_EQ(S_OK, Source()->Open());  // without a usable manager the open goes on
  // The number stays 0 because no manager could supply one; a real number is above 0.
  EXPECT_EQ(0, Object()->fileNumber);
}

TEST_F(Services, TheTransactionGroupComesFromTheInitializer) {
  auto groups = suitetest::Query<vyMiddleLayerDataAccess::IRequireTransactionGroupInitialization>(Source());
  // Both null arguments are answered by the return code alone: E_INVALIDARG for the value,
  // E_POINTER for the out pointer.
  EXPECT_EQ(E_INVALIDARG, groups->put_TransactionGroupInitializer(nullptr));
  EXPECT_EQ(E_POINTER, groups->get_TransactionGroupInitializer(nullptr));
  EXPECT_FALSE(TakeError().present);

  CComPtr<vyTransactionGroup::ITransactionGroupInitializer> initializer;
  ASSERT_EQ(S_OK, CoCreateInstance(vyTransactionGroup::CLSID_TransactionGroupInitializer, nullptr, CLSCTX_ALL,
                                   &initializer));
  ASSERT_EQ(S_OK, initializer->put_TransactionGroup(3));
  // The refused -1 must not disturb the group already set, which is read as 3 below.
  EXPECT_EQ(E_INVALIDARG, initializer->put_TransactionGroup(-1));
  ASSERT_EQ(S_OK, groups->put_TransactionGroupInitializer(initializer));
  CComPtr<IUnknown> held;
  ASSERT_EQ(S_OK, groups->get_TransactionGroupInitializer(&held));
  // One COM object can show different pointer values for its interfaces, so the test compares
  // object identity and not the pointers.
  EXPECT_TRUE(held.IsEqualObject(initializer));
  short group = 0;
  // The group can be asked for before the data source is open.
  ASSERT_EQ(S_OK, Object()->GetTransactionGroup(&group));
  EXPECT_EQ(3, group);

  // As the factory manager's object initializer it hands itself to a new data source.
  CComPtr<TestObject> fresh = NewSource();
  CComQIPtr<vyFactoryManager::IObjectInitializer> hands(initializer.p);
  ASSERT_TRUE(hands);
  // The test object has several interfaces, so the cast says which one is passed on; the
  // initializer has to find the one it needs by a query.
  ASSERT_EQ(S_OK, hands->InitObject(static_cast<vyMiddleLayerDataAccess::IDataSource*>(fresh.p)));
  CComPtr<IUnknown> given;
  ASSERT_EQ(S_OK, fresh->get_TransactionGroupInitializer(&given));
  EXPECT_TRUE(given.IsEqualObject(initializer));
  CComPtr<vyComUtils::IStringCollection> other;
  ASSERT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &other));
  EXPECT_EQ(S_OK, hands->InitObject(other));  // an object that takes none

  CComPtr<vyComUtils::IStringCollection> notAnInitializer;
  ASSERT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &notAnInitializer));
  // The setter accepts an object of the wrong kind. The failure shows at Open, when the group is
  // needed, and must stop the opening.
  ASSERT_EQ(S_OK, groups->put_TransactionGroupInitializer(notAnInitializer));
  NewEvents();
  EXPECT_EQ(E_FAIL, Source()->Open());
  EXPECT_EQ(QStringLiteral("The transaction group could not be read from the transaction-group initializer."),
            TakeError().description);
}

}  // namespace
}  // namespace datasourcetest
