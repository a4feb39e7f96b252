// The address book's event subscriptions: the subscription object that a
// subscriber's owner fills and saves, and the publisher that asks the
// subscribers of the contact table before a contact is deleted or changed.
// Subscriptions are kept in the address-book file of the data folder.
#pragma once

#include "com/atlbase.h"
#include "suite/registration.h"
#include "suite/requireconnection.h"
#include "suite/vyAddressBook.h"

#include <QString>

// One subscription being filled in. The text setters take anything; the GUIDs and the owner are
// checked only in Save, so the order of the setters does not matter. NewObject empties the object
// for another round.
class CABSubscription : public CComObjectRootEx<CComSingleThreadModel>,
                        public CComCoClass<CABSubscription, &vyAddressBook::CLSID_ABSubscription>,
                        public IDispatchImpl<vyAddressBook::IABSubscription>,
                        public vysuite::RequireDataConnectionImpl {
 public:
  VY_SUITE_CLASS_REGISTRATION(vyAddressBook::CLSID_ABSubscription, vyAddressBook::kSubscriptionProgId,
                              "Address Book Event Subscription")
  VY_COM_INTERFACES(CABSubscription, VY_COM_ENTRY(vyAddressBook::IABSubscription),
                    VY_COM_ENTRY2(IDispatch, vyAddressBook::IABSubscription),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection))

  HRESULT NewObject() override;
  // All or nothing: when it fails, the properties keep their earlier values.
  HRESULT LoadFromPairs(VARIANT pairs) override;
  HRESULT Save() override;
  HRESULT put_PublishingApplicationID(BSTR id) override { return Set(publisher_, id); }
  HRESULT put_InterfaceID(BSTR id) override { return Set(interfaceId_, id); }
  HRESULT put_ClassID(BSTR id) override { return Set(classId_, id); }
  HRESULT put_Owner(BSTR owner) override { return Set(owner_, owner); }
  HRESULT put_Description(BSTR description) override { return Set(description_, description); }
  HRESULT put_Enabled(long enabled) override;

 private:
  // Succeeds even for a malformed GUID, which therefore shows up as an error of Save and not of
  // the setter.
  static HRESULT Set(QString& property, BSTR value);

  // Kept as the caller gave it; Save writes a normalized copy and leaves this text alone.
  QString publisher_;
  // Has no setter here: a PublishingApplicationCategory pair fills it, and Save accepts it empty.
  QString category_;
  QString interfaceId_;
  // The class the publisher creates when it has a question for this subscriber.
  QString classId_;
  QString owner_;
  QString description_;
  long enabled_ = 0;
};

// Holds no subscriptions itself: each question selects the rows anew.
class CABEventPublisher : public CComObjectRootEx<CComSingleThreadModel>,
                          public CComCoClass<CABEventPublisher, &vyAddressBook::CLSID_ABEventPublisher>,
                          public IDispatchImpl<vyAddressBook::IABEventPublisher>,
                          public vysuite::RequireDataConnectionImpl {
 public:
  VY_SUITE_CLASS_REGISTRATION(vyAddressBook::CLSID_ABEventPublisher, vyAddressBook::kEventPublisherProgId,
                              "Address Book Event Publisher")
  VY_COM_INTERFACES(CABEventPublisher, VY_COM_ENTRY(vyAddressBook::IABEventPublisher),
                    VY_COM_ENTRY2(IDispatch, vyAddressBook::IABEventPublisher),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection))

  HRESULT CanDeleteContact(BSTR contactId, VARIANT_BOOL* canDelete) override;
  // Callers must look at both results: a refusal comes back as S_OK with canChange false, while a
  // failed HRESULT means that there is no answer to use.
  HRESULT CanChangeContact(BSTR contactId, BSTR property, VARIANT newValue, VARIANT_BOOL* canChange) override;
};
