// The address book's set-up forms of a new company and a new person: a
// window with the contact's name (started from the "Name" the caller gives),
// its sort name and, for a person, the company the person works for.  OK
// saves the contact; the result then says so and gives the new id.
#pragma once

#include "suite/addressbook/ContactSelectors.h"
#include "suite/vyAddressBook.h"
#include "suite/vyComUtils.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace vysuite::addressbook {

class ContactSetupForm {
 public:
  ContactSetupForm(long type, QString caption);
  ~ContactSetupForm();

  HRESULT Initialize(vyComUtils::IPairCollection* values);
  QWidget* Window(const std::function<void(long)>& close, const QString& folder);
  const QString& Caption() const { return caption_; }
  bool Shown() const { return window_ != nullptr; }
  // The id of the contact saved; empty when none was.
  const QString& SavedId() const { return savedId_; }

 private:
  // Writes the new contact; false (with the reason shown) when it was not.
  bool Save();
  QString NewId() const;

  long type_;
  QString caption_;
  QString name_;
  QString folder_;
  QString savedId_;
  std::unique_ptr<QWidget> window_;
  QLineEdit* nameEdit_ = nullptr;
  QLineEdit* sortAsEdit_ = nullptr;
  QComboBox* company_ = nullptr;
  QLabel* problem_ = nullptr;
};

}  // namespace vysuite::addressbook

// What a set-up form did.
class CContactSetupResult : public CComObjectRootEx<CComSingleThreadModel>,
                            public IDispatchImpl<vyAddressBook::IContactSetupResult> {
 public:
  VY_COM_INTERFACES(CContactSetupResult, VY_COM_ENTRY(vyAddressBook::IContactSetupResult),
                    VY_COM_ENTRY2(IDispatch, vyAddressBook::IContactSetupResult))
  HRESULT get_Saved(VARIANT_BOOL* saved) override;
  HRESULT get_ContactID(BSTR* id) override;
  QString id;
};

// The control of one kind of set-up form.
template <class T, class I>
class ContactSetupControl : public CComObjectRootEx<CComSingleThreadModel>,
                            public IDispatchImpl<I>,
                            public vysuite::addressbook::PickerControlImpl<T>,
                            public vysuite::RequireDataConnectionImpl {
 public:
  HRESULT Initialize(vyComUtils::IPairCollection* values) override { return form_.Initialize(values); }
  HRESULT get_Result(vyAddressBook::IContactSetupResult** result) override {
    if (!result) return E_POINTER;
    *result = nullptr;
    if (!form_.Shown()) return S_OK;
    CComObject<CContactSetupResult>* made = nullptr;
    const HRESULT hr = CComObject<CContactSetupResult>::CreateInstance(&made);
    if (FAILED(hr)) return hr;
    made->id = form_.SavedId();
    return made->QueryInterface(IIDOf<vyAddressBook::IContactSetupResult>, reinterpret_cast<void**>(result));
  }
  vysuite::addressbook::ContactSetupForm& Form() { return form_; }

 protected:
  ContactSetupControl(long type, QString caption) : form_(type, std::move(caption)) {}

 private:
  vysuite::addressbook::ContactSetupForm form_;
};

class CCompanySetup : public CComCoClass<CCompanySetup, &vyAddressBook::CLSID_CompanySetup>,
                      public ContactSetupControl<CCompanySetup, vyAddressBook::ICompanySetup> {
 public:
  CCompanySetup() : ContactSetupControl(vyAddressBook::ContactCompany, QStringLiteral("Setup Company")) {}
  VY_SUITE_CLASS_REGISTRATION(vyAddressBook::CLSID_CompanySetup, "Brackwater.AddressBook.CompanySetup",
                              "Address Book Company Setup")
  VY_COM_INTERFACES(CCompanySetup, VY_COM_ENTRY(vyAddressBook::ICompanySetup),
                    VY_COM_ENTRY2(IDispatch, vyAddressBook::ICompanySetup), VY_COM_ENTRY(IQueryUIControl),
                    VY_COM_ENTRY(IConnectionPointContainer), VY_COM_ENTRY(vyDataConnection::IRequireDataConnection))
};

class CPersonSetup : public CComCoClass<CPersonSetup, &vyAddressBook::CLSID_PersonSetup>,
                     public ContactSetupControl<CPersonSetup, vyAddressBook::IPersonSetup> {
 public:
  CPersonSetup() : ContactSetupControl(vyAddressBook::ContactPerson, QStringLiteral("Setup Person")) {}
  VY_SUITE_CLASS_REGISTRATION(vyAddressBook::CLSID_PersonSetup, "Brackwater.AddressBook.PersonSetup",
                              "Address Book Person Setup")
  VY_COM_INTERFACES(CPersonSetup, VY_COM_ENTRY(vyAddressBook::IPersonSetup),
                    VY_COM_ENTRY2(IDispatch, vyAddressBook::IPersonSetup), VY_COM_ENTRY(IQueryUIControl),
                    VY_COM_ENTRY(IConnectionPointContainer), VY_COM_ENTRY(vyDataConnection::IRequireDataConnection))
};
