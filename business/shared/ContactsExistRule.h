// The rule on a contacts-XML property of a business object (the change
// event, the change order, the commitment change order): every contact it
// lists is a contact of the address book.  The failure's description names
// the first one that is not; an empty text passes, no value at all is a bad
// argument.  T is the object class, reached through the object the
// framework hands the rule.
#pragma once

#include "business/framework/PropertyValidators.h"
#include "business/framework/ServiceImpl.h"
#include "core/contacts/qzaddressbook.h"
#include "core/suite/qztiming.h"
#include "dataaccess/framework/DataConnectionScope.h"
#include "core/contacts/xmldocuments.h"

#include <utility>

template <class T>
class CQZContactsExistRule;

template <class T>
class CQZContactsExistRule<T*> : public CPropertyValidatorBase {
 public:
  // Alterwise's message "Invalid Contact - the contact does not exist in the AddressBook."
  static constexpr long kInvalidContact = 117;

  // Alterwise's message, followed by the name of the contact that is not there.
  explicit CQZContactsExistRule(long code) : CPropertyValidatorBase(kInvalidContact, code) {}
  // A message of a string server, as it stands.
  CQZContactsExistRule(QString messageSource, long messageId, long code)
      : CPropertyValidatorBase(std::move(messageSource), messageId, code), namesContact_(false) {}

  // The address book is asked inside the object's data connection and with
  // the object's factory manager lent to the suite for the test.
  [[nodiscard]] HRESULT IsValidValue(VARIANT_BOOL* valid, VARIANT* value, IValidationFailure** failure,
                                     IUnknown* object) override {
    const qzTiming timing("CQZContactsExistRule::IsValidValue", __FILE__);
    void* self = nullptr;
    if (!object || FAILED(object->QueryInterface(T::GetObjectCLSID(), &self))) return E_FAIL;
    if (!valid || !value) return E_POINTER;
    T* owner = static_cast<T*>(self);
    CDataConnectionScope scope(owner->DataConnection());
    LocalFactoryManager lent(owner->GetFactoryManager());
    *valid = VARIANT_TRUE;
    if (value->vt == VT_EMPTY) return E_INVALIDARG;
    if (value->vt != VT_BSTR || SysStringLen(value->bstrVal) == 0) return S_OK;
    CContactsXML contacts;
    (void)contacts.LoadXML(QStringFromBSTR(value->bstrVal));
    QString id, name;
    HRESULT result = S_OK;
    for (int index = 0; *valid == VARIANT_TRUE && contacts.GetContact(index, &id, &name); ++index) {
      if (id.isEmpty()) continue;
      bool known = false;
      qzAddressBookInterface* book = qzAddressBookInterface::Instance();
      if (SUCCEEDED(book->IsValidContact(id, known)) && !known) {
        result = Conclude(false, valid, *value, failure);
        if (SUCCEEDED(result) && namesContact_ && failure && *failure) {
          (void)(*failure)->put_Description(CComBSTR(Message() + name));
        }
      }
      book->ReleaseContactSet();
    }
    return result;
  }

 private:
  bool namesContact_ = true;
};
