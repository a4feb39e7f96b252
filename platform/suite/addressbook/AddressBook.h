// The address book's objects: a contact, the contact container (the entry
// finder) and the user profile.  Each works in the data folder of its data
// connection (the process's data folder without one).
#pragma once

#include "com/atlbase.h"
#include "suite/lookup/rowcontainer.h"
#include "suite/registration.h"
#include "suite/vyAddressBook.h"

// A contact bound to one row of the contacts table. The plain getters hand a column name to
// binding_; the related entry and the members are worked out by separate methods. The answer to
// IDistributionList depends on the loaded row, so a caller must load the contact before querying
// for that interface.
class CContact : public CComObjectRootEx<CComSingleThreadModel>,
                 public CComCoClass<CContact, &vyAddressBook::CLSID_Contact>,
                 public IDispatchImpl<vyAddressBook::IContact>,
                 public IDispatchImpl<vyAddressBook::IDistributionList>,
                 public vysuite::lookup::PersistentRowImpl<CContact>,
                 public vysuite::RequireDataConnectionImpl {
 public:
  VY_SUITE_CLASS_REGISTRATION(vyAddressBook::CLSID_Contact, vyAddressBook::kContactProgId, "Address Book Contact")
  VY_COM_INTERFACES(CContact, VY_COM_ENTRY(vyAddressBook::IContact), VY_COM_ENTRY2(IDispatch, vyAddressBook::IContact),
                    ComInterfaceEntry{&IIDOf<vyAddressBook::IDistributionList>, &CContact::AnswerDistributionList},
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObject),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection))

  static const vysuite::lookup::RowClass& Rows();
  vysuite::lookup::RowBinding& Binding() { return binding_; }

  HRESULT get_ID(BSTR* id) override { return binding_.GetText(id, "ID"); }
  HRESULT get_Name(BSTR* name) override { return binding_.GetText(name, "Name"); }
  HRESULT get_Type(long* type) override { return binding_.GetLong(type, "Type"); }
  // Unlike the plain getters, this one does not pass on the raw column: for a loaded company it is
  // empty whatever RelatedID holds.
  HRESULT get_RelatedID(BSTR* id) override;
  HRESULT get_RelatedName(BSTR* name) override;
  HRESULT get_SortAs(BSTR* sortAs) override { return binding_.GetText(sortAs, "SortAs"); }
  // The ID of the distribution list that the contact belongs to; Members() of that list selects on
  // this same column.
  HRESULT get_GroupID(BSTR* groupId) override { return binding_.GetText(groupId, "GroupID"); }
  HRESULT get_MemberCount(long* count) override;
  HRESULT get_MemberID(long index, BSTR* id) override;

 private:
  // The related entry's id: a person's company, empty for other kinds.
  QString RelatedId() const;
  // Only a distribution list answers IDistributionList.
  static HRESULT AnswerDistributionList(void* object, REFIID iid, void** out, bool addRef);
  // Gives an empty list for an unloaded contact, so get_MemberCount then answers 0 and not an
  // error.
  QStringList Members() const;

  // Takes the table, the ProgID and the not-found code from Rows(), whose one static object the
  // contacts share.
  vysuite::lookup::RowBinding binding_{Rows()};
};

using CContactContainer = vysuite::lookup::CRowContainer<CContact, &vyAddressBook::CLSID_ContactContainer,
                                                        vyAddressBook::kContactContainerProgId>;

// Holds no row: its property looks up the profile of the current user in the data folder at each
// call, so a change in the table shows at the next read.
class CUserProfile : public CComObjectRootEx<CComSingleThreadModel>,
                     public CComCoClass<CUserProfile, &vyAddressBook::CLSID_UserProfile>,
                     public IDispatchImpl<vyAddressBook::IUserProfile>,
                     public vysuite::RequireDataConnectionImpl {
 public:
  VY_SUITE_CLASS_REGISTRATION(vyAddressBook::CLSID_UserProfile, vyAddressBook::kUserProfileProgId,
                              "Address Book User Profile")
  VY_COM_INTERFACES(CUserProfile, VY_COM_ENTRY(vyAddressBook::IUserProfile),
                    VY_COM_ENTRY2(IDispatch, vyAddressBook::IUserProfile),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection))

  HRESULT get_DefaultSendingContact(BSTR* contactId) override;
};
