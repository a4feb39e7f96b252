// Properties by name: the checks and their error table, the class's own
// accessors behind them, and the sinks told before and after a change.

#include "persistentobject.h"

#include <functional>

namespace businesstest {
namespace {

using datasourcetest::TakeError;
using vyMiddleLayerBusiness::IBeforePropertyUpdateSink;
using vyMiddleLayerBusiness::IPropertyUpdateSink;

// Writes "<tag> before|after <name> <readOnly> <value>" into a shared log.
void WriteEvent(QStringList* log, const QString& tag, const char* when, BSTR name, VARIANT_BOOL readOnly,
                const VARIANT& value) {
  // The conversion goes into a separate variant, so the sink's value stays as it came and numbers
  // and strings log alike: a LONG of -5 becomes "-5". The flag is logged as the raw VARIANT_BOOL,
  // so expected lines show -1 for read-only and 0 for writable.
  CComVariant text;
  VariantChangeType(&text, &value, 0, VT_BSTR);
  *log << QStringLiteral("%1 %2 %3 %4 %5")
              .arg(tag, QString::fromLatin1(when), QStringFromBSTR(name))
              .arg(readOnly)
              .arg(QStringFromBSTR(text.bstrVal));
}

// Offers only the after-change interface. A query for IBeforePropertyUpdateSink finds no entry in
// its map, which is how a test gets a sink that misses the before round.
class CAfterSink : public CComObjectRootEx<CComSingleThreadModel>,
                   public IDispatchImpl<IPropertyUpdateSink, &IIDOf<IPropertyUpdateSink>> {
 public:
  VY_COM_INTERFACES(CAfterSink, VY_COM_ENTRY(IPropertyUpdateSink), VY_COM_ENTRY2(IDispatch, IPropertyUpdateSink))
  QString tag;
  // Borrowed, not owned: the list must outlive the sink, and MakeSink sets it before anyone can
  // advise the sink, since WriteEvent dereferences it unchecked.
  QStringList* log = nullptr;
  HRESULT OnPropertyUpdate(BSTR name, VARIANT_BOOL readOnly, VARIANT value) override {
    WriteEvent(log, tag, "after", name, readOnly, value);
    return S_OK;
  }
};

// Offers both interfaces on one object, so a single Advise with the IPropertyUpdateSink pointer is
// enough; the before interface is reached from there by QueryInterface.
class CBothSink : public CComObjectRootEx<CComSingleThreadModel>,
                  public IDispatchImpl<IPropertyUpdateSink, &IIDOf<IPropertyUpdateSink>>,
                  public IDispatchImpl<IBeforePropertyUpdateSink, &IIDOf<IBeforePropertyUpdateSink>> {
 public:
  // Both bases derive from IDispatch, so a plain cast to it would be ambiguous; the two-argument
  // entry settles that IDispatch is answered through the IPropertyUpdateSink branch.
  VY_COM_INTERFACES(CBothSink, VY_COM_ENTRY(IPropertyUpdateSink), VY_COM_ENTRY(IBeforePropertyUpdateSink),
                    VY_COM_ENTRY2(IDispatch, IPropertyUpdateSink))
  QString tag;
  QStringList* log = nullptr;
  HRESULT OnPropertyUpdate(BSTR name, VARIANT_BOOL readOnly, VARIANT value) override {
    WriteEvent(log, tag, "after", name, readOnly, value);
    return S_OK;
  }
  // Writes nothing to the log, so a call here would not show up in the expected event lists.
  HRESULT Reserved() override { return S_OK; }
  HRESULT OnBeforePropertyUpdate(BSTR name, VARIANT_BOOL readOnly, VARIANT value) override {
    WriteEvent(log, tag, "before", name, readOnly, value);
    return S_OK;
  }
};

// CreateInstance hands back an object with a reference count of zero. Tag and log are filled in
// through the raw pointer, then QueryInterface takes the first reference, which the returned
// pointer owns. When that pointer is released the sink goes away, unless an Advise still holds it.
template <class Sink>
CComPtr<IPropertyUpdateSink> MakeSink(const char* tag, QStringList* log) {
  CComObject<Sink>* made = nullptr;
  EXPECT_EQ(S_OK, CComObject<Sink>::CreateInstance(&made));
  made->tag = QString::fromLatin1(tag);
  made->log = log;
  CComPtr<IPropertyUpdateSink> held;
  made->QueryInterface(IIDOf<IPropertyUpdateSink>, reinterpret_cast<void**>(&held));
  return held;
}

using NamedProperty = PersistentObjectTest;

TEST_F(NamedProperty, GetAndPutGoThroughTheClassAccessors) {
  CComPtr<PersistentObject> object = Loaded(1);
  VARIANT_BOOL readOnly = VARIANT_TRUE;
  CComVariant value;
  ASSERT_EQ(S_OK, object->GetProperty(Name("Name"), &readOnly, &value));
  EXPECT_EQ(CComVariant(u"Foundations"), value);
  EXPECT_EQ(VARIANT_FALSE, readOnly);

  // A LONG goes in and get_Quantity reads a SHORT of 9. The two refusals below fail at different
  // stages: "many" cannot be converted at all and gives a type mismatch, while -2 converts well
  // but is turned down by DoValidValueForPropertyTest, whose description comes back prefixed with
  // the property name.
  ASSERT_EQ(S_OK, object->PutProperty(Name("Quantity"), CComVariant(9L)));  // taken as the property's type
  SHORT quantity = 0;
  EXPECT_EQ(S_OK, object->get_Quantity(&quantity));
  EXPECT_EQ(9, quantity);
  EXPECT_TRUE(object->GetDomainProperty(Name("Quantity"))->IsDirty());
  EXPECT_EQ(DISP_E_TYPEMISMATCH, object->PutProperty(Name("Quantity"), CComVariant(u"many")));
  EXPECT_EQ(E_FAIL, object->PutProperty(Name("Quantity"), CComVariant(-2L)));  // the class's rule
  EXPECT_EQ(QStringLiteral("Quantity: A quantity may not be negative."), TakeError().description);

  // The switch is made on the whole object, yet it shows in the flag reported for a single
  // property.
  object->SetReadOnly(true);
  ASSERT_EQ(S_OK, object->GetProperty(Name("Name"), &readOnly, &value));
  EXPECT_EQ(VARIANT_TRUE, readOnly);
}

// Each row holds a call as a lambda that captures the locals by reference. Nothing runs while the
// table is built; the calls are made one after another in the loop, all on the same loaded object
// and the same out variables.
TEST_F(NamedProperty, BadNamesValuesAndPointersAreRefusedAsTheTableSays) {
  CComPtr<PersistentObject> object = Loaded(1);
  VARIANT_BOOL readOnly = VARIANT_FALSE;
  CComVariant value;
  CComPtr<IValidationFailure> failure;
  VARIANT_BOOL valid = VARIANT_FALSE;
  const struct {
    const char* what;
    std::function<HRESULT()> call;
    HRESULT expected;
  } cases[] = {
      {"get, name differing in case", [&] { return object->GetProperty(Name("name"), &readOnly, &value); }, E_INVALIDARG},
      {"get, empty name", [&] { return object->GetProperty(Name(""), &readOnly, &value); }, E_INVALIDARG},
      {"get, null readOnly", [&] { return object->GetProperty(Name("Name"), nullptr, &value); }, E_POINTER},
      {"put, empty name", [&] { return object->PutProperty(Name(""), CComVariant(1L)); }, E_INVALIDARG},
      {"put, unknown name", [&] { return object->PutProperty(Name("Nope"), CComVariant(1L)); }, E_INVALIDARG},
      {"put, empty value", [&] { return object->PutProperty(Name("Name"), CComVariant()); }, E_INVALIDARG},
      {"valid?, null out", [&] { return object->IsValidValueForProperty(Name("Name"), CComVariant(1L), nullptr, &valid); },
       E_POINTER},
      {"valid?, empty name",
       [&] { return object->IsValidValueForProperty(Name(""), CComVariant(1L), &failure, &valid); }, E_INVALIDARG},
      {"valid?, error value",
       [&] { return object->IsValidValueForProperty(Name("Name"), CComVariant(LONG{5}, VT_ERROR), &failure, &valid); },
       E_INVALIDARG},
      {"unadvise, cookie 0", [&] { return object->UnAdvise(0); }, E_INVALIDARG},
      {"unadvise, unknown cookie", [&] { return object->UnAdvise(12345); }, E_INVALIDARG},
      {"advise, null sink",
       [&] {
         DWORD cookie = 7;
         return object->Advise(nullptr, &cookie);
       },
       E_INVALIDARG},
  };
  for (const auto& c : cases) {
    // Drops the events gathered so far, so that the count of one below belongs to this call alone.
    // A refusal must set error information and record exactly one event.
    datasourcetest::NewEvents();
    EXPECT_EQ(c.expected, c.call()) << c.what;
    EXPECT_TRUE(TakeError().present) << c.what;
    EXPECT_EQ(1, datasourcetest::NewEvents().size()) << c.what;
  }
  // After all the refused puts, the stored name is still the one that was loaded.
  EXPECT_EQ(CComVariant(u"Foundations"), CComVariant(object->GetDomainProperty(Name("Name"))->StoredValue()));
}

TEST_F(NamedProperty, IsValidValueForPropertyRunsTheClassTest) {
  CComPtr<IValidationFailure> failure;
  VARIANT_BOOL valid = VARIANT_TRUE;
  // Asked of an object that has not loaded a row. An invalid value is not a failed call: the
  // result is S_OK, with the verdict in valid and the reason in failure.
  ASSERT_EQ(S_OK, object_->IsValidValueForProperty(Name("Quantity"), CComVariant(-1L), &failure, &valid));
  EXPECT_EQ(VARIANT_FALSE, valid);
  ASSERT_NE(nullptr, failure.p);
  CComBSTR property;
  failure->get_PropertyName(&property);
  EXPECT_EQ(Name("Quantity"), property);
  // Emptied before its address is passed again, because operator& on a CComPtr expects no held
  // pointer, and so that the nullptr check below speaks of the second call only.
  failure.Release();
  ASSERT_EQ(S_OK, object_->IsValidValueForProperty(Name("Quantity"), CComVariant(1L), &failure, &valid));
  EXPECT_EQ(VARIANT_TRUE, valid);
  EXPECT_EQ(nullptr, failure.p);
}

// Pins the order of events: the before round goes through the sinks completely before the after
// round starts, and both follow the order of Advise. The second sink appears only in the after
// round.
TEST_F(NamedProperty, SinksAreToldBeforeAndAfterInAdviseOrder) {
  CComPtr<PersistentObject> object = Loaded(1);
  QStringList log;
  CComPtr<IPropertyUpdateSink> first = MakeSink<CBothSink>("first", &log);
  CComPtr<IPropertyUpdateSink> second = MakeSink<CAfterSink>("second", &log);  // no before-events
  CComPtr<IPropertyUpdateSink> third = MakeSink<CBothSink>("third", &log);
  DWORD cookies[3] = {};
  ASSERT_EQ(S_OK, object->Advise(first, &cookies[0]));
  ASSERT_EQ(S_OK, object->Advise(second, &cookies[1]));
  ASSERT_EQ(S_OK, object->Advise(third, &cookies[2]));
  // Starts at a value that is no result, to show that advising a sink twice is refused and also
  // resets the cookie to 0.
  DWORD again = 9;
  EXPECT_EQ(E_INVALIDARG, object->Advise(first, &again));
  EXPECT_EQ(0u, again);

  ASSERT_EQ(S_OK, object->UpdateValue(Name("Description"), CComVariant(u"new")));
  EXPECT_EQ((QStringList{"first before Description 0 new", "third before Description 0 new",
                         "first after Description 0 new", "second after Description 0 new",
                         "third after Description 0 new"}),
            log);

  // A write that fails is announced but not reported as done.
  log.clear();
  // The before round has already run when the class's rule refuses -5, so a listener cannot take a
  // before-event as proof that the change will follow.
  EXPECT_EQ(E_FAIL, object->UpdateValue(Name("Quantity"), CComVariant(-5L)));
  EXPECT_EQ((QStringList{"first before Quantity 0 -5", "third before Quantity 0 -5"}), log);

  log.clear();
  // The value does not change here; the events carry the new flag, -1, together with the current
  // value.
  ASSERT_EQ(S_OK, object->UpdateReadOnlyStatus(Name("Name"), true));
  EXPECT_EQ((QStringList{"first before Name -1 Foundations", "third before Name -1 Foundations",
                         "first after Name -1 Foundations", "second after Name -1 Foundations",
                         "third after Name -1 Foundations"}),
            log);
  VARIANT_BOOL readOnly = VARIANT_FALSE;
  CComVariant value;
  ASSERT_EQ(S_OK, object->GetProperty(Name("Name"), &readOnly, &value));
  EXPECT_EQ(VARIANT_TRUE, readOnly);

  // Still read-only when the write comes: refused, no after-event, still read-only.
  log.clear();
  // The value is written before the flag is cleared, so the property's present read-only state
  // decides. The two log entries are the before-events of the first and third sinks.
  EXPECT_EQ(E_FAIL, object->UpdateValueAndReadOnlyStatus(Name("Name"), CComVariant(u"x"), false));
  EXPECT_EQ(2, log.size());
  EXPECT_TRUE(object->GetDomainProperty(Name("Name"))->IsReadOnly());

  log.clear();
  // Removing the first sink ends its cookie, so a second UnAdvise with it is refused. The other
  // two keep their cookies and their relative order.
  ASSERT_EQ(S_OK, object->UnAdvise(cookies[0]));
  EXPECT_EQ(E_INVALIDARG, object->UnAdvise(cookies[0]));
  ASSERT_EQ(S_OK, object->UpdateValue(Name("Description"), CComVariant(u"later")));
  EXPECT_EQ((QStringList{"third before Description 0 later", "second after Description 0 later",
                         "third after Description 0 later"}),
            log);
}

// Without a sink a read-only switch only sets the flag, with the same
// answers as with one; a sink advised later hears the next switch.
TEST_F(NamedProperty, AReadOnlySwitchWithoutSinksSetsTheFlag) {
  CComPtr<PersistentObject> object = Loaded(1);
  // Reads the flag back through GetProperty, so the test sees what a caller by name would see, not
  // the inner property object.
  const auto readOnly = [&] {
    VARIANT_BOOL flag = VARIANT_FALSE;
    CComVariant value;
    EXPECT_EQ(S_OK, object->GetProperty(Name("Name"), &flag, &value));
    return flag;
  };
  ASSERT_EQ(S_OK, object->UpdateReadOnlyStatus(Name("Name"), true));
  EXPECT_EQ(VARIANT_TRUE, readOnly());
  ASSERT_EQ(S_OK, object->UpdateReadOnlyStatus(Name("Name"), false));
  EXPECT_EQ(VARIANT_FALSE, readOnly());
  // Names are checked even when there is no sink to tell: an unknown name and an empty one are
  // both refused.
  EXPECT_EQ(E_INVALIDARG, object->UpdateReadOnlyStatus(Name("NoSuchProperty"), true));
  EXPECT_EQ(E_INVALIDARG, object->UpdateReadOnlyStatus(Name(""), true));

  QStringList log;
  CComPtr<IPropertyUpdateSink> sink = MakeSink<CBothSink>("sink", &log);
  DWORD cookie = 0;
  ASSERT_EQ(S_OK, object->Advise(sink, &cookie));
  // The flag was cleared above, so this is a real change from writable to read-only, and the log
  // holds one before-event and one after-event for it.
  ASSERT_EQ(S_OK, object->UpdateReadOnlyStatus(Name("Name"), true));
  EXPECT_EQ((QStringList{"sink before Name -1 Foundations", "sink after Name -1 Foundations"}), log);
  EXPECT_EQ(VARIANT_TRUE, readOnly());
}

}  // namespace
}  // namespace businesstest
