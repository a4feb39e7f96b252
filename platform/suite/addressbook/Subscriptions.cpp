/*
 * Keeps a table of who wants a say before a contact is deleted or changed, and puts the question
 * to them. A CABSubscription is filled by its setters or from a pair collection, and Save checks
 * it and writes one row. CABEventPublisher selects the rows for the contact table and the
 * interface that fits the question, then creates the enabled rows' classes one by one until one
 * does not say yes. The two classes share only that table, so both use the same text form for
 * GUIDs.
 */
#include "suite/addressbook/Subscriptions.h"

#include "com/bstr.h"
#include "com/runtime.h"
#include "suite/comerror.h"
#include "suite/jobcostdata/store.h"
#include "suite/jobcostdata/tables.h"
#include "suite/vyComUtils.h"

#include <functional>

using vysuite::jc::Row;
using vysuite::jc::TableNamed;
using vysuite::jc::TableStore;

namespace {

QString Source() { return QString::fromLatin1(vyAddressBook::kSubscriptionProgId); }

const vysuite::jc::Table& Subscriptions() { return TableNamed(vysuite::jc::kABSubscriptions); }

// The registry form of a GUID text; empty when the text is not one.
QString NormalGuid(const QString& text) {
  const auto guid = ParseGuid(text);
  return guid ? GuidToString(*guid) : QString();
}

// A value that cannot become text reads as empty, which Save then refuses where a GUID is needed.
QString TextOf(const VARIANT& value) {
  CComVariant text;
  if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return QString();
  return QStringFromBSTR(text.bstrVal);
}

}  // namespace

HRESULT CABSubscription::Set(QString& property, BSTR value) {
  property = QStringFromBSTR(value);
  return S_OK;
}

HRESULT CABSubscription::NewObject() {
  publisher_.clear();
  category_.clear();
  interfaceId_.clear();
  classId_.clear();
  owner_.clear();
  description_.clear();
  // A fresh subscription is off until put_Enabled(1); LoadFromPairs has no key that turns it on.
  enabled_ = 0;
  return S_OK;
}

// Only 0 and 1 pass, because AskSubscribers asks a row only when its number is exactly 1.
// put_Enabled(2) fails and the earlier value stays.
HRESULT CABSubscription::put_Enabled(long enabled) {
  if (enabled != 0 && enabled != 1)
    return vysuite::ReportError(E_INVALIDARG, Source(), QStringLiteral("%1 is neither 0 nor 1.").arg(enabled));
  enabled_ = enabled;
  return S_OK;
}

HRESULT CABSubscription::LoadFromPairs(VARIANT pairs) {
  CComPtr<vyComUtils::IPairCollection> collection;
  // The variant must hold the object directly: a by-reference one (VT_BYREF | VT_DISPATCH) is
  // refused, as is a null pointer.
  if (pairs.vt != VT_DISPATCH || !pairs.pdispVal || FAILED(pairs.pdispVal->QueryInterface(IIDOf<vyComUtils::IPairCollection>, reinterpret_cast<void**>(&collection))))
    return vysuite::ReportError(E_INVALIDARG, Source(), QStringLiteral("The properties are not a pair collection."));
  // Pairs can set these four only. A pair named "Owner" or "Enabled" fails the whole load, and
  // keys must match in case too.
  const std::map<QString, QString*> properties{
      {QStringLiteral("PublishingApplicationID"), &publisher_}, {QStringLiteral("PublishingApplicationCategory"), &category_},
      {QStringLiteral("InterfaceID"), &interfaceId_},           {QStringLiteral("ClassID"), &classId_}};
  long count = 0;
  if (const HRESULT hr = collection->get_Count(&count); FAILED(hr)) return hr;
  // Values wait here until every pair has been read, so a bad third pair leaves the object as it
  // was and not half loaded. If a key comes twice, the later value wins.
  std::map<QString*, QString> taken;
  for (long i = 0; i < count; ++i) {
    CComPtr<vyComUtils::IPair> pair;
    CComBSTR key;
    CComVariant value;
    // The number goes in as an integer variant, which CPairCollection takes as a place counted
    // from 0 and not as a key.
    if (FAILED(collection->Item(CComVariant(i), &pair)) || FAILED(pair->get_Key(&key)) || FAILED(pair->get_Value(&value)))
      return vysuite::ReportError(E_INVALIDARG, Source(), QStringLiteral("Pair %1 cannot be read.").arg(i));
    const auto property = properties.find(key.ToQString());
    if (property == properties.end())
      return vysuite::ReportError(E_INVALIDARG, Source(), QStringLiteral("\"%1\" is not a property of a subscription.")
                                                              .arg(key.ToQString()));
    taken[property->second] = TextOf(value);
  }
  for (const auto& [property, value] : taken) *property = value;
  return S_OK;
}

HRESULT CABSubscription::Save() {
  // The GUIDs are brought to one text form because AskSubscribers looks rows up by that text. A
  // missing or malformed one comes back empty and stops the save.
  const QString publisher = NormalGuid(publisher_), interfaceId = NormalGuid(interfaceId_), classId = NormalGuid(classId_);
  if (publisher.isEmpty() || interfaceId.isEmpty() || classId.isEmpty())
    return vysuite::ReportError(E_INVALIDARG, Source(),
                                QStringLiteral("A subscription needs a publishing application, an interface and a class."));
  // Blanks alone do not count as an owner, but the trimming serves this test only: the row gets
  // the text as given.
  if (owner_.trimmed().isEmpty())
    return vysuite::ReportError(E_INVALIDARG, Source(), QStringLiteral("A subscription needs an owner."));
  Row row;
  row.SetText(QStringLiteral("PublishingApplicationID"), publisher);
  row.SetText(QStringLiteral("PublishingApplicationCategory"), category_);
  row.SetText(QStringLiteral("InterfaceID"), interfaceId);
  row.SetText(QStringLiteral("ClassID"), classId);
  row.SetText(QStringLiteral("Owner"), owner_);
  row.SetText(QStringLiteral("Description"), description_);
  row.SetInteger(QStringLiteral("Enabled"), enabled_);
  if (const HRESULT hr = TableStore(DataFolder(), Subscriptions()).Write(row); FAILED(hr))
    return vysuite::ReportError(hr, Source(), QStringLiteral("The subscription could not be saved."));
  return S_OK;
}

namespace {

// Asks every enabled subscriber of the contact table on one interface;
// true only when each of them answers yes.
template <typename Subscriber>
HRESULT AskSubscribers(const QString& folder, const std::function<HRESULT(Subscriber*, VARIANT_BOOL*)>& ask,
                       VARIANT_BOOL* answer) {
  if (!answer) return E_POINTER;
  HRESULT hr = S_OK;
  // Both ids are put in the form Save stores; another spelling of the same GUID could miss the
  // rows.
  const auto rows = TableStore(folder, Subscriptions())
                        .Select({{QStringLiteral("PublishingApplicationID"),
                                  vyioValue::FromText(NormalGuid(QString::fromLatin1(vyAddressBook::kContactTablePublisherId)))},
                                 {QStringLiteral("InterfaceID"), vyioValue::FromText(GuidToString(IIDOf<Subscriber>))}},
                                &hr);
  // A missing file is taken as no subscriptions, not as an error. Other failures go back to the
  // caller with the answer not set.
  if (FAILED(hr) && hr != vyioStatus::ConvertToHRESULT(vyioStatus::FileNotFound)) return hr;
  *answer = VARIANT_TRUE;
  for (const Row& row : rows) {
    if (row.Integer(QStringLiteral("Enabled")) != 1) continue;
    // A subscriber that cannot be asked counts as a no: a bad class id, a failed creation and a
    // failed call all refuse, just as a plain no does.
    const auto classId = ParseGuid(row.Text(QStringLiteral("ClassID")));
    CComPtr<Subscriber> subscriber;
    VARIANT_BOOL yes = VARIANT_FALSE;
    if (!classId || FAILED(CoCreateInstance(*classId, nullptr, CLSCTX_ALL, &subscriber)) || !subscriber ||
        FAILED(ask(subscriber, &yes)) || yes != VARIANT_TRUE) {
      *answer = VARIANT_FALSE;
      // One no settles the matter, so later rows are not asked. The call still succeeds, since a
      // refusal is an answer and not an error.
      return S_OK;
    }
  }
  return S_OK;
}

}  // namespace

HRESULT CABEventPublisher::CanDeleteContact(BSTR contactId, VARIANT_BOOL* canDelete) {
  // The lambda holds contactId as a bare pointer, which is enough because AskSubscribers calls it
  // before returning.
  return AskSubscribers<vyAddressBook::IABCanDeleteSubscriber>(
      DataFolder(),
      [contactId](vyAddressBook::IABCanDeleteSubscriber* subscriber, VARIANT_BOOL* yes) {
        return subscriber->CanDelete(contactId, yes);
      },
      canDelete);
}

HRESULT CABEventPublisher::CanChangeContact(BSTR contactId, BSTR property, VARIANT newValue, VARIANT_BOOL* canChange) {
  // The template argument also picks the rows: a class subscribed only under
  // IABCanDeleteSubscriber is not asked here.
  return AskSubscribers<vyAddressBook::IABCompatibilitySubscriber>(
      DataFolder(),
      [&](vyAddressBook::IABCompatibilitySubscriber* subscriber, VARIANT_BOOL* yes) {
        return subscriber->IsCompatible(contactId, property, newValue, yes);
      },
      canChange);
}
