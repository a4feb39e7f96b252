/*
 * Translates between stored contact ids and the names shown in a contact combo box, and decides
 * when its open button is usable. qzContactProxy does the same for a stored value. Reading turns
 * an id into a name without needing a combo; writing a new name needs one to find the id.
 */
#include "core/contacts/qzcontactdbcombo.h"

#include "core/contacts/qzaddressbook.h"
#include "mfc/datafailure.h"

#include <QLineEdit>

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

void qzContactDBCombo::SetOpenButtonState() {
  if (!Control()) return;
  const CString text = Control()->CtrlValue();
  bool usable = !text.isEmpty() && text != NotFoundString();
  // A text outside the list counts only when it equals the data source's value, as for a saved
  // contact that is not listed now.
  if (usable && ListedRow(text) < 0) usable = text == Control()->GetDSValue();
  if (buttonEnable_) buttonEnable_(usable);
}

void qzContactDBCombo::SetButtonEnableCB(std::function<void(bool)> callback) {
  // A replacement call-back needs no second connection, as the slot reads `buttonEnable_` each
  // time it runs.
  const bool first = !buttonEnable_;
  buttonEnable_ = std::move(callback);
  if (first && Control() && Control()->Edit())
    QObject::connect(Control()->Edit(), &QLineEdit::textChanged, Control()->Edit(),
                     vyGuarded(Control()->Edit(), [this] { SetOpenButtonState(); }));
  SetOpenButtonState();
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
  // Also keeps an unknown id: its shown text is the not-found string, and setting that same text
  // again writes nothing.
  if (text == Value()) return true;
  if (text.isEmpty()) return stored_->SetValue({}, flags, notify);
  CString name = text;
  CString id;
  if (!combo_ || !combo_->GetID(name, id)) return false;
  return stored_->SetValue(id, flags, notify);
}
