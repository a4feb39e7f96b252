#include "core/contacts/qzcontactdbcombo.h"

#include "core/contacts/qzaddressbook.h"

CString qzContactDBCombo::LookupDisplayValue(const CString& id) const {
  if (id.isEmpty()) return {};
  const CString name = qzAddressBookInterface::Instance()->GetName(id);
  return name.isEmpty() ? NotFoundString() : name;
}

void qzContactDBCombo::SetContactID(const CString& id) {
  if (!Control()) return;
  const CString name = LookupDisplayValue(id);
  SelectNewContact(name, id);
  Control()->SetText(name);
  if (Control()->WriteToDS()) Control()->Read();
}

CString qzContactProxy::LookupDisplayValue(const CString& id) const {
  if (combo_) return combo_->LookupDisplayValue(id);
  if (id.isEmpty()) return {};
  const CString name = qzAddressBookInterface::Instance()->GetName(id);
  return name.isEmpty() ? qzContactDBCombo::NotFoundString() : name;
}

QString qzContactProxy::Value() const { return stored_ ? LookupDisplayValue(stored_->Value()) : QString(); }

bool qzContactProxy::SetValue(const QString& text, int flags, bool notify) {
  if (!stored_) return false;
  if (text == Value()) return true;
  if (text.isEmpty()) return stored_->SetValue({}, flags, notify);
  CString name = text;
  CString id;
  if (!combo_ || !combo_->GetID(name, id)) return false;
  return stored_->SetValue(id, flags, notify);
}
