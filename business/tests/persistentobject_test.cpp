// A business object on the test table of a real data folder: New, Load,
// Save and Delete with their state, the checks before a property is written,
// which properties each pass reads and writes, and optimistic concurrency
// against a second process.

#include "persistentobject.h"

#include "testsupport/testenv.h"
#include "vycommon/cursor.h"
#include "vycommon/datetime.h"
#include "vycommon/paths.h"
#include "vycommon/textvalues.h"

#include <QCoreApplication>
#include <QProcess>

namespace businesstest {
namespace {

using datasourcetest::TakeError;
using vyMiddleLayerDataAccess::IDataSource;

// Drives the test object through its life and checks the outcome in the data file, not just in the
// object's memory. Most checks go through Stored, which opens a new data source, so a value that
// never left the object is noticed. Where the names and order of written columns matter, a
// recording data source takes the place of the real one. The concurrency tests start this same
// executable again, filtered to the single peer test, so that the competing change comes from a
// real second process.
CComBSTR Text(const char* text) { return CComBSTR(QString::fromUtf8(text)); }

// Takes the getter as a member pointer, so one helper serves each string property. The getter
// hands over ownership, so the text is copied before it is freed; if the getter fails, the pointer
// stays null and freeing it does nothing.
QString Read(PersistentObject* object, HRESULT (CPersistentTestObject::*get)(BSTR*)) {
  BSTR text = nullptr;
  EXPECT_EQ(S_OK, (object->*get)(&text));
  const QString result = QStringFromBSTR(text);
  SysFreeString(text);
  return result;
}

// Fills every written property of a new object with a value of its own type.
void FillEveryProperty(PersistentObject* object, long id) {
  // New comes first because it resets every property; a value put before it would be lost. A
  // failed ASSERT here leaves this helper but not the calling test.
  ASSERT_EQ(S_OK, object->New());
  ASSERT_EQ(S_OK, object->put_ID(id));
  ASSERT_EQ(S_OK, object->put_Name(Text("Roofing")));
  ASSERT_EQ(S_OK, object->put_Description(Text("Membrane and flashing")));
  ASSERT_EQ(S_OK, object->put_Amount(CY{1234500}));  // 123.45
  ASSERT_EQ(S_OK, object->put_Quantity(12));
  ASSERT_EQ(S_OK, object->put_Active(VARIANT_TRUE));
  ASSERT_EQ(S_OK, object->put_Date(45292.0));  // 2024-01-01
  ASSERT_EQ(S_OK, object->put_Status(2));
  ASSERT_EQ(S_OK, object->put_Extra(Text("extra")));
}

TEST_F(PersistentObjectTest, ANewObjectIsInsertedWithEveryPropertyAndReadBackFromTheFile) {
  FillEveryProperty(object_, 7);
  ASSERT_EQ(S_OK, object_->Save()) << TakeError().description.toStdString();
  EXPECT_TRUE(object_->GetSaved());
  // This flag tells how things stood before the save, GetPersisted how they stand after it. False
  // and then true means that a row was inserted.
  EXPECT_FALSE(object_->GetWasPersisted());  // an insert
  EXPECT_TRUE(object_->GetPersisted());
  // Starts at the opposite of the expected answer, so a call that left it untouched would be
  // noticed.
  VARIANT_BOOL dirty = VARIANT_TRUE;
  EXPECT_EQ(S_OK, object_->IsDirty(&dirty));
  EXPECT_EQ(VARIANT_FALSE, dirty);
  // WasDirty keeps what the last save found dirty after the dirty flags themselves are cleared.
  // Name had been put, Phone had not.
  EXPECT_TRUE(object_->GetDomainProperty(Text("Name"))->WasDirty());
  EXPECT_FALSE(object_->GetDomainProperty(Text("Phone"))->WasDirty());

  EXPECT_EQ(CComVariant(7L), Stored(7, "ID"));
  EXPECT_EQ(CComVariant(u"Roofing"), Stored(7, "Name"));
  EXPECT_EQ(CComVariant(u"Membrane and flashing"), Stored(7, "Description"));
  // The column gives a double, although the value was put as CY 1234500.
  EXPECT_EQ(CComVariant(123.45), Stored(7, "Amount"));
  EXPECT_EQ(CComVariant(short{12}), Stored(7, "Quantity"));
  EXPECT_EQ(CComVariant(true), Stored(7, "Active"));
  EXPECT_EQ(CComVariant(45292.0, VT_DATE), Stored(7, "Date"));
  // Put as a SHORT, read back as a LONG; the variant comparison needs the column's type.
  EXPECT_EQ(CComVariant(2L), Stored(7, "Status"));
  EXPECT_EQ(CComVariant(u"extra"), Stored(7, "Extra"));

  // A second object has to take its values from the file, so nothing can come from the first one's
  // memory.
  CComPtr<PersistentObject> again = Loaded(7);
  EXPECT_EQ(QStringLiteral("Roofing"), Read(again, &CPersistentTestObject::get_Name));
  CY amount{};
  EXPECT_EQ(S_OK, again->get_Amount(&amount));
  EXPECT_EQ(1234500, amount.int64);
  SHORT status = 0;
  EXPECT_EQ(S_OK, again->get_Status(&status));
  EXPECT_EQ(2, status);
  // State 1 is loaded, 2 is new, and 0 is neither.
  EXPECT_EQ(1, again->GetObjectState());
  EXPECT_TRUE(again->GetPersisted());
}

TEST_F(PersistentObjectTest, AnUpdateWritesOnlyTheDirtyProperties) {
  CComPtr<PersistentObject> object = Loaded(1);
  EXPECT_EQ(QStringLiteral("Foundations"), Read(object, &CPersistentTestObject::get_Name));
  // Another writer changes the description after the load.
  ASSERT_EQ(S_OK, Source()->Open());
  VARIANT_BOOL found = VARIANT_FALSE;
  // The row has to be found first, because Set and SaveRow then work on that row.
  ASSERT_EQ(S_OK, Source()->FindRowEQ(ObjectId({{"ID", CComVariant(1L)}}), &found));
  ASSERT_EQ(S_OK, Set("Description", CComVariant(u"written elsewhere")));
  ASSERT_EQ(S_OK, Source()->SaveRow());
  ASSERT_EQ(S_OK, Source()->Close());

  // Name alone becomes dirty. The object still holds the old description, so a save that wrote
  // everything would overwrite the other writer's text.
  ASSERT_EQ(S_OK, object->put_Name(Text("Deep foundations")));
  ASSERT_EQ(S_OK, object->Save()) << TakeError().description.toStdString();
  EXPECT_TRUE(object->GetWasPersisted());  // an update
  EXPECT_EQ(CComVariant(u"Deep foundations"), Stored(1, "Name"));
  EXPECT_EQ(CComVariant(u"written elsewhere"), Stored(1, "Description"));
  EXPECT_EQ(CComVariant(u"Steel"), Stored(2, "Name"));
}

TEST_F(PersistentObjectTest, SavingNeedsANewOrLoadedWritableValidObject) {
  EXPECT_EQ(E_FAIL, object_->Save());  // neither new nor loaded
  EXPECT_TRUE(TakeError().present);
  // Delete on an object that was never stored otherwise succeeds without doing anything, so the
  // failure shows that the read-only check comes first.
  object_->SetReadOnly(true);
  EXPECT_EQ(E_FAIL, object_->Delete());  // read-only, even when not stored
  object_->SetReadOnly(false);

  ASSERT_EQ(S_OK, object_->New());
  ASSERT_EQ(S_OK, object_->put_ID(9));
  EXPECT_EQ(E_FAIL, object_->Save());  // no name
  EXPECT_EQ(QStringLiteral("Name: A name is required."), TakeError().description);
  EXPECT_FALSE(RowExists(9));

  // A value the data source refuses fails the save, and nothing is written.
  ASSERT_EQ(S_OK, object_->put_Name(CComBSTR(QString(81, u'n'))));
  EXPECT_EQ(E_INVALIDARG, object_->Save());
  EXPECT_FALSE(RowExists(9));
  // The failed save must leave the property dirty and the object unstored, so that a corrected
  // value can still be saved as an insert.
  EXPECT_TRUE(object_->GetDomainProperty(Text("Name"))->IsDirty());
  EXPECT_FALSE(object_->GetPersisted());
}

TEST_F(PersistentObjectTest, AValidatedObjectSkipsTheTestOnlyWhenTheClassTrustsTheFlag) {
  CComPtr<PersistentObject> object = Loaded(2);
  CComPtr<IValidationFailure> failure;
  VARIANT_BOOL valid = VARIANT_FALSE;
  // The failure pointer is required, even if the object turns out to be valid.
  EXPECT_EQ(E_POINTER, object->IsValid(nullptr, &valid));
  EXPECT_EQ(S_OK, object->IsValid(&failure, &valid));
  EXPECT_EQ(VARIANT_TRUE, valid);
  EXPECT_TRUE(object->GetValidated());
  // IsValid has just run the object test, so the counter restarts to count what Save does.
  object->objectTests = 0;
  object->trustValidated = true;
  // Nothing is dirty here, yet the save succeeds and still calls BeforeSave.
  EXPECT_EQ(S_OK, object->Save());
  EXPECT_EQ(0, object->objectTests);
  EXPECT_EQ(1, object->beforeSaves);
  ASSERT_EQ(S_OK, object->put_Quantity(3));  // an accepted write needs a new test
  EXPECT_FALSE(object->GetValidated());
  EXPECT_EQ(S_OK, object->Save());
  // The class still trusts the flag, but the put cleared it, so this save runs the test once.
  EXPECT_EQ(1, object->objectTests);
}

TEST_F(PersistentObjectTest, LoadFindsTheRowByItsIdOrChangesNothing) {
  CComPtr<PersistentObject> object = Loaded(2);
  // No row has ID 99. The failed load must leave the object as it was, still holding row 2 in the
  // loaded state.
  EXPECT_EQ(E_FAIL, object->Load(ObjectId({{"ID", CComVariant(99L)}})));
  EXPECT_TRUE(TakeError().present);
  EXPECT_EQ(QStringLiteral("Steel"), Read(object, &CPersistentTestObject::get_Name));
  EXPECT_EQ(1, object->GetObjectState());

  // A failing class hook fails the load instead of passing for a success.
  CComPtr<PersistentObject> failing = NewPersistentObject();
  failing->populatedResult = E_UNEXPECTED;
  // Row 1 exists, so the failure comes from the hook after the row was found. The object must not
  // count as loaded.
  EXPECT_EQ(E_UNEXPECTED, failing->Load(ObjectId({{"ID", CComVariant(1L)}})));
  EXPECT_EQ(0, failing->GetObjectState());
}

TEST_F(PersistentObjectTest, NewResetsEveryPropertyAndDeleteRemovesOnlyAStoredRow) {
  CComPtr<PersistentObject> object = Loaded(1);
  // Gives New a per-property flag to reset, besides the values.
  ASSERT_EQ(S_OK, object->UpdateReadOnlyStatus(Text("Description"), true));
  ASSERT_EQ(S_OK, object->New());
  EXPECT_EQ(2, object->GetObjectState());
  EXPECT_FALSE(object->GetPersisted());
  EXPECT_EQ(QString(), Read(object, &CPersistentTestObject::get_Name));
  EXPECT_FALSE(object->GetDomainProperty(Text("Description"))->IsReadOnly());
  VARIANT_BOOL dirty = VARIANT_TRUE;
  EXPECT_EQ(S_OK, object->IsDirty(&dirty));
  EXPECT_EQ(VARIANT_FALSE, dirty);
  EXPECT_EQ(E_POINTER, object->IsDirty(nullptr));

  EXPECT_EQ(S_OK, object->Delete());  // never stored: nothing to remove
  // The object came from row 1, but New cut that tie. A Delete that still remembered the old ID
  // would remove the row here.
  EXPECT_TRUE(RowExists(1));

  CComPtr<PersistentObject> stored = Loaded(1);
  EXPECT_EQ(S_OK, stored->Delete());
  EXPECT_FALSE(RowExists(1));
  EXPECT_TRUE(RowExists(2));
  EXPECT_TRUE(stored->GetDeleted());
  // As after a save, WasPersisted describes the time before the call and Persisted the time after
  // it.
  EXPECT_TRUE(stored->GetWasPersisted());
  EXPECT_FALSE(stored->GetPersisted());
  VARIANT_BOOL persisted = VARIANT_TRUE;
  EXPECT_EQ(S_OK, stored->IsPersisted(&persisted));
  EXPECT_EQ(VARIANT_FALSE, persisted);
}

TEST_F(PersistentObjectTest, APutIsCheckedForReadOnlyObjectThenPropertyThenAccessThenValue) {
  CComPtr<PersistentObject> object = Loaded(1);
  // Three reasons to refuse the put now hold at once: the object is read-only, the property is
  // read-only, and the property is not accessible. Removing them one at a time brings out the
  // order of the checks by their messages.
  ASSERT_EQ(S_OK, object->UpdateReadOnlyStatus(Text("SSN"), true));
  object->SetReadOnly(true);
  EXPECT_EQ(E_FAIL, object->put_SSN(5));
  // Each description is taken right after its call, before the next failing put reports its own.
  const QString readOnlyObject = TakeError().description;
  object->SetReadOnly(false);
  EXPECT_EQ(E_FAIL, object->put_SSN(5));
  const QString readOnlyProperty = TakeError().description;
  ASSERT_EQ(S_OK, object->UpdateReadOnlyStatus(Text("SSN"), false));
  EXPECT_EQ(E_FAIL, object->put_SSN(5));
  const QString notAccessible = TakeError().description;
  EXPECT_EQ(QStringLiteral("The object is read-only."), readOnlyObject);
  EXPECT_EQ(QStringLiteral("The property is read-only."), readOnlyProperty);
  EXPECT_EQ(QStringLiteral("The property is not accessible to this object."), notAccessible);
  // Quantity is accessible and writable by itself, so this refusal can come from the object's flag
  // alone. The lambda lifts the flag again, because the puts below need a writable object.
  EXPECT_EQ(readOnlyObject, [&] {
    object->SetReadOnly(true);
    (void)object->put_Quantity(1);
    object->SetReadOnly(false);
    return TakeError().description;
  }());
  LONG ssn = 0;
  EXPECT_EQ(E_FAIL, object->get_SSN(&ssn));  // nor read

  ASSERT_EQ(S_OK, object->put_Quantity(4));
  // The value check runs before anything is stored: after 4 is accepted and -1 refused, the getter
  // still returns 4.
  EXPECT_EQ(E_FAIL, object->put_Quantity(-1));
  EXPECT_EQ(QStringLiteral("Quantity: A quantity may not be negative."), TakeError().description);
  SHORT quantity = 0;
  EXPECT_EQ(S_OK, object->get_Quantity(&quantity));
  EXPECT_EQ(4, quantity);
}

TEST_F(PersistentObjectTest, ThePassFlagsAndTheAccessMaskDecideWhatIsReadAndWritten) {
  ASSERT_EQ(S_OK, Source()->Open());
  VARIANT_BOOL found = VARIANT_FALSE;
  ASSERT_EQ(S_OK, Source()->FindRowEQ(ObjectId({{"ID", CComVariant(1L)}}), &found));
  // The object does not write these three columns, so they are seeded through the data source.
  ASSERT_EQ(S_OK, Set("Phone", CComVariant(u"5550100")));
  ASSERT_EQ(S_OK, Set("Lookup", CComVariant(u"in the file")));
  ASSERT_EQ(S_OK, Set("SSN", CComVariant(123456789L)));
  ASSERT_EQ(S_OK, Source()->SaveRow());
  ASSERT_EQ(S_OK, Source()->Close());

  CComPtr<PersistentObject> object = Loaded(1);
  EXPECT_EQ(QStringLiteral("5550100"), Read(object, &CPersistentTestObject::get_Phone));  // read (flags 1)
  EXPECT_EQ(QString(), Read(object, &CPersistentTestObject::get_Lookup));                // flags 0
  // get_SSN would fail on the access check, so the stored value is read directly. Zero instead of
  // 123456789 shows that Load skipped the column, not merely that the getter hides it.
  EXPECT_EQ(CComVariant(0L), CComVariant(object->GetDomainProperty(Text("SSN"))->StoredValue()));  // mask 1

  // Both puts are accepted, since the pass flags limit the traffic with the table and not the
  // accessors. The file therefore keeps 5550100 while the object holds 5550199.
  ASSERT_EQ(S_OK, object->put_Phone(Text("5550199")));
  ASSERT_EQ(S_OK, object->put_Lookup(Text("from the object")));
  ASSERT_EQ(S_OK, object->Save());
  EXPECT_EQ(CComVariant(u"5550100"), Stored(1, "Phone"));
  EXPECT_EQ(CComVariant(u"in the file"), Stored(1, "Lookup"));
  EXPECT_EQ(CComVariant(123456789L), Stored(1, "SSN"));
}

TEST_F(PersistentObjectTest, ACloneHasTheStateValuesAndFlagsButMustBeValidatedAgain) {
  CComPtr<PersistentObject> object = Loaded(2);
  ASSERT_EQ(S_OK, object->put_Quantity(6));
  // Quantity is changed, Name made read-only and the object validated, so each kind of state
  // differs from that of a freshly loaded object before it is cloned.
  ASSERT_EQ(S_OK, object->UpdateReadOnlyStatus(CComBSTR(u"Name"), true));
  CComPtr<IValidationFailure> failure;
  VARIANT_BOOL valid = VARIANT_FALSE;
  ASSERT_EQ(S_OK, object->IsValid(&failure, &valid));
  ASSERT_TRUE(object->GetValidated());
  object->SetAccessMask(0x8001);

  CComPtr<IUnknown> made;
  ASSERT_EQ(S_OK, object->Clone(&made));
  CComQIPtr<vyMiddleLayerBusiness::IPersistentObject> persistent(made.p);
  ASSERT_NE(nullptr, persistent.p);
  // The downcast goes through the implementation base that the interface pointer belongs to. It
  // has no run-time check and relies on Clone making an object of the same class. The result is a
  // borrowed pointer; persistent and made hold the references.
  auto* clone = static_cast<CPersistentTestObject*>(static_cast<IPersistentObjectImpl<CPersistentTestObject>*>(persistent.p));
  EXPECT_EQ(1, clone->GetObjectState());
  EXPECT_TRUE(clone->GetPersisted());
  EXPECT_EQ(0x8001, clone->GetAccessMask());
  // The validated flag is the one piece that must not be copied.
  EXPECT_FALSE(clone->GetValidated());
  EXPECT_TRUE(clone->GetDomainProperty(Text("Quantity"))->IsDirty());
  EXPECT_TRUE(clone->GetDomainProperty(Text("Name"))->IsReadOnly());
  EXPECT_EQ(QStringLiteral("Steel"), QStringFromBSTR(clone->GetDomainProperty(Text("Name"))->StoredValue().bstrVal));
  EXPECT_EQ(E_POINTER, object->Clone(nullptr));

  // The clone saves its change as the original would.
  clone->SetAccessMask(0x8000);
  ASSERT_EQ(S_OK, persistent->Save()) << TakeError().description.toStdString();
  // The copied dirty flag makes the clone write Quantity, and the copied persisted state makes it
  // update row 2.
  EXPECT_EQ(CComVariant(short{6}), Stored(2, "Quantity"));
}

TEST_F(PersistentObjectTest, APropertyIsFoundByItsExactNameOnly) {
  for (const auto& [name, spec] : CPersistentTestObject::GetDomainPropertySpecMap().specs) {
    // Looks each name up by view and by BSTR; both ways must lead to the same property, and that
    // property must point to the spec listed under the name.
    const CDomainPropertyBase* found = object_->FindDomainProperty(BstrView(name.m_str));
    ASSERT_NE(nullptr, found) << QStringFromBSTR(name.m_str).toStdString();
    EXPECT_EQ(spec.Get(), found->GetSpec()) << QStringFromBSTR(name.m_str).toStdString();
    EXPECT_EQ(found, object_->GetDomainProperty(name));
  }
  // Near misses of real names: other letter case, one letter short, one too many, a leading blank,
  // and the empty string. A lookup by prefix or without regard to case would find one of them.
  for (const char16_t* other : {u"id", u"NAME", u"name", u"Nam", u"Names", u" Name", u""}) {
    EXPECT_EQ(nullptr, object_->FindDomainProperty(QStringView(other))) << QStringView(other).toString().toStdString();
  }
}

// A data source that records the names it is asked to write.
class CRecordingDataSource : public CComObjectRootEx<CComSingleThreadModel>,
                             public IDispatchImpl<IDataSource, &IIDOf<IDataSource>> {
 public:
  VY_COM_INTERFACES(CRecordingDataSource, VY_COM_ENTRY(IDataSource), VY_COM_ENTRY2(IDispatch, IDataSource))

  QStringList written;
  // The property passes need SetColumnValue alone, so the rest of the interface answers with a
  // failure.
  HRESULT Open() override { return E_NOTIMPL; }
  HRESULT Close() override { return E_NOTIMPL; }
  HRESULT AddNewRow() override { return E_NOTIMPL; }
  HRESULT SaveRow() override { return E_NOTIMPL; }
  HRESULT DeleteRow() override { return E_NOTIMPL; }
  HRESULT SetColumnValue(BSTR name, VARIANT) override {
    written << QStringFromBSTR(name);
    return S_OK;
  }
  HRESULT GetColumnValue(BSTR, VARIANT*) override { return E_NOTIMPL; }
  HRESULT FindRowEQ(VARIANT, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT Contains(VARIANT, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT GetTimestamps(VARIANT*) override { return E_NOTIMPL; }
  HRESULT Advise(vyMiddleLayerDataAccess::IDataSourceEvents*, long*) override { return E_NOTIMPL; }
  HRESULT UnAdvise(long) override { return E_NOTIMPL; }
  HRESULT IsOpened(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT RefreshCustomFields() override { return E_NOTIMPL; }
};

TEST_F(PersistentObjectTest, TheFirstPassWritesTheKeyAndTheSecondTheOtherDirtyProperties) {
  CComObject<CRecordingDataSource>* recorder = nullptr;
  ASSERT_EQ(S_OK, CComObject<CRecordingDataSource>::CreateInstance(&recorder));
  // CreateInstance returns an object with a reference count of zero, and this pointer takes the
  // first reference. The raw pointer stays in use because the interface has no access to the
  // recorded names.
  CComPtr<IDataSource> held(recorder);
  FillEveryProperty(object_, 5);
  // Phone is dirty now, so its absence from both lists below is due to its pass flags.
  ASSERT_EQ(S_OK, object_->put_Phone(Text("not written")));
  ASSERT_EQ(S_OK, object_->PutPropertiesToDataSource(held, vyPropertyPass::kSaveMask));
  EXPECT_EQ(QStringList{QStringLiteral("ID")}, recorder->written);
  recorder->written.clear();
  ASSERT_EQ(S_OK, object_->PutPropertiesToDataSource(held, vyPropertyPass::kWrite));
  // The names are expected in alphabetical order, without ID, which belongs to the first pass. The
  // extra parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ((QStringList{"Active", "Amount", "Date", "Description", "Extra", "Name", "Quantity", "Status"}),
            recorder->written);
  recorder->written.clear();
  // Clearing the flag while the value stays shows that the pass goes by the dirty flag.
  object_->GetDomainProperty(Text("Name"))->SetDirty(false);
  ASSERT_EQ(S_OK, object_->PutPropertiesToDataSource(held, vyPropertyPass::kWrite));
  EXPECT_FALSE(recorder->written.contains(QStringLiteral("Name")));
}

// The peer: changes row VY_PEER_ROW of the test table in the data folder
// VY_PEER_FOLDER, with new stamps, as another user's program would.
TEST(ConcurrencyPeer, ChangesTheRowInAnotherProcess) {
  const QByteArray folder = qgetenv("VY_PEER_FOLDER");
  // In a normal run of the whole suite the variable is not set, and the test must not touch any
  // file.
  if (folder.isEmpty()) GTEST_SKIP() << "run by the concurrency test only";
  // The folder has to be set before the file is declared and opened, so that this process works on
  // the parent's copy.
  vyPath::SetDataFolder(QString::fromUtf8(folder));
  datasourcetest::DeclareTestFile();
  vyioDataFile file;
  ASSERT_EQ(vyioStatus::Success, file.OpenOrCreatePrenamed(QString::fromLatin1(datasourcetest::kFileCode)));
  vyioCursor cursor(file, datasourcetest::kTable, 0);
  // FetchEQ looks the row up by the key column, so the key is set first. The columns set after the
  // fetch are the changes that Update writes.
  ASSERT_EQ(vyioStatus::Success, cursor.SetColumnData(QStringLiteral("TID"), vyDouble(qgetenv("VY_PEER_ROW").toInt())));
  ASSERT_EQ(vyioStatus::Success, cursor.FetchEQ(true));
  ASSERT_EQ(vyioStatus::Success, cursor.SetColumnData(QStringLiteral("TNAME"), vyAlpha("Changed elsewhere")));
  ASSERT_EQ(vyioStatus::Success, cursor.SetColumnData(QStringLiteral("TTMSTP"), vyTime(13, 14, 15)));
  ASSERT_EQ(vyioStatus::Success, cursor.Update());
  ASSERT_EQ(vyioStatus::Success, cursor.Unlock());
}

class ConcurrencyTest : public PersistentObjectTest {
 protected:
  // Row `id` changed by a second process.
  void ChangeInAnotherProcess(long id) {
    QProcess peer;
    // Starts from the parent's environment, so the child still has the search paths it needs to
    // start, and adds the two variables the peer test reads.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VY_PEER_FOLDER"), Folder());
    environment.insert(QStringLiteral("VY_PEER_ROW"), QString::number(id));
    peer.setProcessEnvironment(environment);
    // Runs this same test program again, with a filter that leaves only the peer test.
    peer.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=ConcurrencyPeer.ChangesTheRowInAnotherProcess")});
    // Also false if the process could not be started; otherwise it waits up to 60 seconds.
    ASSERT_TRUE(peer.waitForFinished(60000));
    ASSERT_EQ(0, peer.exitCode()) << peer.readAll().toStdString();
    // A skipped test also ends with exit code 0, so the row itself must prove that the change took
    // place.
    ASSERT_EQ(CComVariant(u"Changed elsewhere"), Stored(id, "Name"));
  }
};

TEST_F(ConcurrencyTest, ARowChangedSinceTheLoadIsNotOverwritten) {
  CComPtr<PersistentObject> object = Loaded(1);
  ASSERT_EQ(S_OK, object->put_Description(Text("mine")));
  // The change has to fall between the load and the save; before the load, the object would simply
  // have read the new row.
  ChangeInAnotherProcess(1);
  EXPECT_EQ(kConcurrencyConflict, object->Save());
  EXPECT_EQ(CComVariant(u"Changed elsewhere"), Stored(1, "Name"));
  EXPECT_NE(CComVariant(u"mine"), Stored(1, "Description"));
  // The refused change stays dirty in the object and is not lost with the failed save.
  EXPECT_TRUE(object->GetDomainProperty(Text("Description"))->IsDirty());
}

TEST_F(ConcurrencyTest, WithoutTheCheckTheSaveGoesThrough) {
  CComPtr<PersistentObject> object = Loaded(1);
  // The only difference from the conflict test above: the same steps with the check switched off.
  ASSERT_EQ(S_OK, object->SetConcurrencyMode(kConcurrencyNone));
  ASSERT_EQ(S_OK, object->put_Description(Text("mine")));
  ChangeInAnotherProcess(1);
  EXPECT_EQ(S_OK, object->Save());
  EXPECT_EQ(CComVariant(u"mine"), Stored(1, "Description"));
  EXPECT_EQ(CComVariant(u"Changed elsewhere"), Stored(1, "Name"));  // not dirty: not written
}

TEST_F(ConcurrencyTest, AnUnchangedRowSavesWithTheCheckOn) {
  CComPtr<PersistentObject> object = Loaded(2);
  ASSERT_EQ(S_OK, object->put_Description(Text("first")));
  ASSERT_EQ(S_OK, object->Save());
  ASSERT_EQ(S_OK, object->put_Description(Text("second")));
  // The second save follows without a new load. It can pass only if the first save left the object
  // in step with the row it had just written; otherwise the object's own change would look like
  // another user's.
  EXPECT_EQ(S_OK, object->Save());
  EXPECT_EQ(CComVariant(u"second"), Stored(2, "Description"));
}

}  // namespace
}  // namespace businesstest
