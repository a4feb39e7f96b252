/*
 * Walks the contact set into plain rows and searches them for a typed word or a whole name. Both
 * searches leave their result in current_, which Complete consults first, so further letters of
 * the same name need no new walk through the set.
 */
#include "core/contacts/contactlookupsource.h"

#include "com/bstr.h"
#include "suite/vyAddressBook.h"
#include "suite/vyMiddleLayerBusiness.h"

#include <algorithm>

std::vector<qzContactLookupSource::Row> qzContactLookupSource::Rows() const {
  std::vector<Row> rows;
  CComQIPtr<vyMiddleLayer::IPersistentObjectSet> set(contactSet_);
  long status = vyMiddleLayer::POS_UNDETERMINED;
  CComPtr<vyMiddleLayer::IPersistentObjectIterator> at;
  if (!set || FAILED(set->Begin(&status, &at)) || status != vyMiddleLayer::POS_FOUND || !at) return rows;
  // Begin already stands on the first object, so the loop reads before it moves. A contact whose
  // id or name cannot be read is skipped; a failing Next ends the walk with the rows gathered so
  // far.
  for (VARIANT_BOOL more = VARIANT_TRUE; more == VARIANT_TRUE;) {
    CComPtr<vyMiddleLayer::IPersistentObject> object;
    CComBSTR id, name;
    if (SUCCEEDED(at->get_Object(&object)) && object) {
      CComQIPtr<vyAddressBook::IContact> contact(object);
      if (contact && SUCCEEDED(contact->get_ID(&id)) && SUCCEEDED(contact->get_Name(&name)))
        rows.push_back({id.ToQString(), name.ToQString()});
    }
    if (FAILED(at->Next(&more))) break;
  }
  return rows;
}

std::optional<qzContactLookupSource::Row> qzContactLookupSource::Complete(const QString& word) {
  // With "Anders" before "Anderson" in the set and "Anderson" current, typing "ander" stays on
  // "Anderson". An empty word matches any name, so it keeps the current contact or takes the
  // first.
  if (current_ && current_->name.startsWith(word, Qt::CaseInsensitive)) return current_;
  const std::vector<Row> rows = Rows();
  const auto found = std::find_if(rows.begin(), rows.end(),
                                  [&](const Row& row) { return row.name.startsWith(word, Qt::CaseInsensitive); });
  current_ = found == rows.end() ? std::nullopt : std::optional<Row>(*found);
  return current_;
}

void qzContactLookupSource::PositionOn(const QString& text) {
  const std::vector<Row> rows = Rows();
  const auto found = std::find_if(
      rows.begin(), rows.end(), [&](const Row& row) { return row.name.compare(text, Qt::CaseInsensitive) == 0; });
  current_ = found == rows.end() ? std::nullopt : std::optional<Row>(*found);
}
