// The suite's address book: its contacts (companies, persons, distribution
// lists) and each user's profile.  The contact container finds contacts by
// id ("ID") and answers whether it holds one; each contact gives its id,
// name and kind, and a person (kind 2) the company it belongs to.
#pragma once

#include "com/dispatch.h"

namespace vyAddressBook {

enum ContactType : long { ContactCompany = 1, ContactPerson = 2, ContactDistributionList = 3 };

struct IContact : IDispatch {
  virtual HRESULT get_ID(BSTR* id) = 0;
  virtual HRESULT get_Name(BSTR* name) = 0;
  virtual HRESULT get_Type(long* type) = 0;
  // The related entry of a person: the company's id and name (empty for
  // other kinds and for a person of no company).
  virtual HRESULT get_RelatedID(BSTR* id) = 0;
  virtual HRESULT get_RelatedName(BSTR* name) = 0;
  virtual HRESULT get_SortAs(BSTR* sortAs) = 0;
  virtual HRESULT get_GroupID(BSTR* groupId) = 0;
};

// The profile of the user the process runs for.
struct IUserProfile : IDispatch {
  // The id of the user's default sending contact; empty when none is set.
  virtual HRESULT get_DefaultSendingContact(BSTR* contactId) = 0;
};

}  // namespace vyAddressBook

template <> inline constexpr IID IIDOf<vyAddressBook::IContact> = MakeGuid("6E0A7A0C-FFC6-4F4B-89B5-E54B25A69E95");
template <> inline constexpr IID IIDOf<vyAddressBook::IUserProfile> = MakeGuid("5E7B48C6-1FBF-4B5B-9E7C-708C0E79B161");

namespace vyAddressBook {
inline constexpr GUID LIBID_vyAddressBook = MakeGuid("956DAC5D-6F51-4295-A58D-845F07F3BA09");
inline constexpr CLSID CLSID_ContactContainer = MakeGuid("91922576-8EB5-4444-A8C3-E1382E037840");
inline constexpr CLSID CLSID_Contact = MakeGuid("7A604ACE-9C21-42DB-83EA-1886D9906AE6");
inline constexpr CLSID CLSID_UserProfile = MakeGuid("AEDDB8D7-E99B-4A33-A1BD-3683ADAC250F");
inline constexpr char kContactContainerProgId[] = "Brackwater.AddressBook.ContactContainer";
inline constexpr char kContactProgId[] = "Brackwater.AddressBook.Contact";
inline constexpr char kUserProfileProgId[] = "Brackwater.AddressBook.UserProfile";
}  // namespace vyAddressBook

VY_DISPATCH_TABLE(vyAddressBook::IContact,
                  DispGet<&vyAddressBook::IContact::get_ID>("ID", 1),
                  DispGet<&vyAddressBook::IContact::get_Name>("Name", 2),
                  DispGet<&vyAddressBook::IContact::get_Type>("Type", 3),
                  DispGet<&vyAddressBook::IContact::get_RelatedID>("RelatedID", 4),
                  DispGet<&vyAddressBook::IContact::get_RelatedName>("RelatedName", 5),
                  DispGet<&vyAddressBook::IContact::get_SortAs>("SortAs", 6),
                  DispGet<&vyAddressBook::IContact::get_GroupID>("GroupID", 7))

VY_DISPATCH_TABLE(vyAddressBook::IUserProfile,
                  DispGet<&vyAddressBook::IUserProfile::get_DefaultSendingContact>("DefaultSendingContact", 1))
