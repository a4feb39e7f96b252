/*
 * Reads contacts and user profiles from tables in the object's data folder and answers them as COM
 * properties. A contact's own fields come through binding_, while the related name and the members
 * of a list need further queries on the contacts table, made anew at each call. The Type column
 * decides whether a contact names a company or answers as a distribution list, so its row has to
 * be loaded first.
 */
#include "suite/addressbook/AddressBook.h"

#include "suite/addressbook/ContactOrder.h"
#include "suite/datafolder.h"

#include <algorithm>

using vysuite::jc::Criteria;
using vysuite::jc::TableNamed;
using vysuite::jc::TableStore;

const vysuite::lookup::RowClass& CContact::Rows() {
  static const vysuite::lookup::RowClass rows{vysuite::jc::kContacts, vyAddressBook::kContactProgId,
                                              VYIO_E_NO_SUCH_ROW};
  return rows;
}

// Reads the row without a check of its own, so callers test binding_.Loaded() first.
QString CContact::RelatedId() const {
  const auto& row = binding_.Row();
  if (row.Integer(QStringLiteral("Type")) != vyAddressBook::ContactPerson) return {};
  return row.Text(QStringLiteral("RelatedID"));
}

HRESULT CContact::get_RelatedID(BSTR* id) {
  if (!id) return E_POINTER;
  if (!binding_.Loaded()) return binding_.GetText(id, "ID");
  *id = SysAllocStringFromQString(RelatedId());
  return S_OK;
}

HRESULT CContact::get_RelatedName(BSTR* name) {
  if (!name) return E_POINTER;
  if (!binding_.Loaded()) return binding_.GetText(name, "Name");
  const QString related = RelatedId();
  QString text;
  if (!related.isEmpty()) {
    HRESULT hr = S_OK;
    const auto company = TableStore(DataFolder(), TableNamed(vysuite::jc::kContacts))
                             .Find({{QStringLiteral("ID"), vyioValue::FromText(related)}}, &hr);
    // A company id without a row counts as no name and gives an empty string; other store failures
    // go back to the caller.
    if (FAILED(hr) && hr != VYIO_E_NO_SUCH_ROW) return hr;
    if (company) text = company->Text(QStringLiteral("Name"));
  }
  *name = SysAllocStringFromQString(text);
  return S_OK;
}

HRESULT CContact::AnswerDistributionList(void* object, REFIID iid, void** out, bool addRef) {
  const auto* contact = static_cast<CContact*>(object);
  if (!contact->binding_.Loaded() ||
      contact->binding_.Row().Integer(QStringLiteral("Type")) != vyAddressBook::ContactDistributionList)
    return E_NOINTERFACE;
  return vycom::AnswerInterface<CContact, vyAddressBook::IDistributionList, vyAddressBook::IDistributionList>(
      object, iid, out, addRef);
}

// The ids of the rows whose GroupID is this contact's ID, sorted by name. The query runs at each
// call, so an index belongs to the order of that moment.
QStringList CContact::Members() const {
  QStringList ids;
  if (!binding_.Loaded()) return ids;
  const QString list = binding_.Row().Text(QStringLiteral("ID"));
  auto rows = TableStore(DataFolder(), TableNamed(vysuite::jc::kContacts))
                  .Select({{QStringLiteral("GroupID"), vyioValue::FromText(list)}});
  vysuite::addressbook::SortByName(rows);
  // A list whose GroupID is its own ID would otherwise be its own member.
  for (const auto& row : rows)
    if (row.Text(QStringLiteral("ID")) != list) ids << row.Text(QStringLiteral("ID"));
  return ids;
}

HRESULT CContact::get_MemberCount(long* count) {
  if (!count) return E_POINTER;
  *count = static_cast<long>(Members().size());
  return S_OK;
}

HRESULT CContact::get_MemberID(long index, BSTR* id) {
  if (!id) return E_POINTER;
  const QStringList members = Members();
  // Indexes start at 0: with three members 0 to 2 pass and 3 fails. An unloaded contact has no
  // members, so any index fails.
  if (index < 0 || index >= members.size()) return E_INVALIDARG;
  *id = SysAllocStringFromQString(members[index]);
  return S_OK;
}

HRESULT CUserProfile::get_DefaultSendingContact(BSTR* contactId) {
  if (!contactId) return E_POINTER;
  HRESULT hr = S_OK;
  const auto profile = TableStore(DataFolder(), TableNamed(vysuite::jc::kUserProfiles))
                           .Find({{QStringLiteral("UserName"), vyioValue::FromText(vysuite::CurrentUserName())}}, &hr);
  // A user without a profile row is no error: the answer is then an empty id with S_OK.
  if (FAILED(hr) && hr != VYIO_E_NO_SUCH_ROW) return hr;
  *contactId = SysAllocStringFromQString(profile ? profile->Text(QStringLiteral("DefaultSendingContact")) : QString());
  return S_OK;
}
