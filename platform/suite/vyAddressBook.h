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

// What a contact of kind 3 (a distribution list) also answers: its members,
// the contacts whose "GroupID" is the list's id, in name order.
struct IDistributionList : IDispatch {
  virtual HRESULT get_MemberCount(long* count) = 0;
  virtual HRESULT get_MemberID(long index, BSTR* id) = 0;
};

// The profile of the user the process runs for.
struct IUserProfile : IDispatch {
  // The id of the user's default sending contact; empty when none is set.
  virtual HRESULT get_DefaultSendingContact(BSTR* contactId) = 0;
};

// An event subscription of the address book: a subscriber class that the
// address book creates and asks (through the subscription's interface)
// before a change to the data of a publisher (the contact table).  The
// properties are given one by one or as a pair collection
// ("PublishingApplicationID", "PublishingApplicationCategory",
// "InterfaceID", "ClassID"); Save stores the subscription, replacing one of
// the same publisher, interface and class.  Ids are GUID texts in braces.
struct IABSubscription : IDispatch {
  // Starts a new subscription: every property empty, enabled 0.
  virtual HRESULT NewObject() = 0;
  // The four properties from a pair collection passed as VT_DISPATCH;
  // E_INVALIDARG for any other value or an unknown key (nothing taken).
  virtual HRESULT LoadFromPairs(VARIANT pairs) = 0;
  // E_INVALIDARG, with error info, when an id is not a GUID or the owner is
  // empty.
  virtual HRESULT Save() = 0;
  virtual HRESULT put_PublishingApplicationID(BSTR id) = 0;
  virtual HRESULT put_InterfaceID(BSTR id) = 0;
  virtual HRESULT put_ClassID(BSTR id) = 0;
  virtual HRESULT put_Owner(BSTR owner) = 0;
  virtual HRESULT put_Description(BSTR description) = 0;
  // 1: the address book asks the subscriber; 0: the subscription is kept
  // but not asked.
  virtual HRESULT put_Enabled(long enabled) = 0;
};

// What a can-delete subscriber answers: whether a contact may be deleted.
struct IABCanDeleteSubscriber : IUnknown {
  virtual HRESULT CanDelete(BSTR contactId, VARIANT_BOOL* canDelete) = 0;
};

// What a compatibility subscriber answers: whether a property of a contact
// ("Type", "GroupID", ...) may change to a new value.
struct IABCompatibilitySubscriber : IUnknown {
  virtual HRESULT IsCompatible(BSTR contactId, BSTR property, VARIANT newValue, VARIANT_BOOL* compatible) = 0;
};

// The address book's own side of the subscriptions: before it deletes a
// contact or changes its data it asks every enabled subscriber of the
// contact table.  Any subscriber's no is a no; a subscriber that cannot be
// created or fails counts as a no, so that nothing is deleted that a
// subscriber may still use.
struct IABEventPublisher : IDispatch {
  virtual HRESULT CanDeleteContact(BSTR contactId, VARIANT_BOOL* canDelete) = 0;
  virtual HRESULT CanChangeContact(BSTR contactId, BSTR property, VARIANT newValue, VARIANT_BOOL* canChange) = 0;
};

}  // namespace vyAddressBook

template <> inline constexpr IID IIDOf<vyAddressBook::IABSubscription> = MakeGuid("512FC912-8C02-4D0D-8425-1B7D3A1B88C3");
template <> inline constexpr IID IIDOf<vyAddressBook::IABCanDeleteSubscriber> =
    MakeGuid("26CF969E-80D1-49A9-A17A-20EDD2C44ADF");
template <> inline constexpr IID IIDOf<vyAddressBook::IABCompatibilitySubscriber> =
    MakeGuid("97184771-0B72-49ED-9A70-8E4FDF52B782");
template <> inline constexpr IID IIDOf<vyAddressBook::IABEventPublisher> = MakeGuid("C3A1E7B2-5D0F-4E8A-9B61-2F7D4C8E0A15");
template <> inline constexpr IID IIDOf<vyAddressBook::IContact> = MakeGuid("6E0A7A0C-FFC6-4F4B-89B5-E54B25A69E95");
template <> inline constexpr IID IIDOf<vyAddressBook::IDistributionList> =
    MakeGuid("528E0F2D-4325-43D9-9DFC-E159022D6619");
template <> inline constexpr IID IIDOf<vyAddressBook::IUserProfile> = MakeGuid("5E7B48C6-1FBF-4B5B-9E7C-708C0E79B161");

namespace vyAddressBook {
inline constexpr GUID LIBID_vyAddressBook = MakeGuid("956DAC5D-6F51-4295-A58D-845F07F3BA09");
inline constexpr CLSID CLSID_ContactContainer = MakeGuid("91922576-8EB5-4444-A8C3-E1382E037840");
inline constexpr CLSID CLSID_Contact = MakeGuid("7A604ACE-9C21-42DB-83EA-1886D9906AE6");
inline constexpr CLSID CLSID_UserProfile = MakeGuid("AEDDB8D7-E99B-4A33-A1BD-3683ADAC250F");
inline constexpr CLSID CLSID_ABSubscription = MakeGuid("295AB9A1-AE67-4C25-A226-D2BE51495052");
inline constexpr CLSID CLSID_ABEventPublisher = MakeGuid("6B0E4F1D-2A7C-4C93-8E5D-91A3F0B7C2D4");
// The publishing application of the contact table's events.
inline constexpr char kContactTablePublisherId[] = "{5E986E7E-85A2-4F97-A009-C9A517516C2B}";
inline constexpr char kContactContainerProgId[] = "Brackwater.AddressBook.ContactContainer";
inline constexpr char kContactProgId[] = "Brackwater.AddressBook.Contact";
inline constexpr char kUserProfileProgId[] = "Brackwater.AddressBook.UserProfile";
inline constexpr char kSubscriptionProgId[] = "Brackwater.AddressBook.Subscription";
inline constexpr char kEventPublisherProgId[] = "Brackwater.AddressBook.EventPublisher";
}  // namespace vyAddressBook

VY_DISPATCH_TABLE(vyAddressBook::IContact,
                  DispGet<&vyAddressBook::IContact::get_ID>("ID", 1),
                  DispGet<&vyAddressBook::IContact::get_Name>("Name", 2),
                  DispGet<&vyAddressBook::IContact::get_Type>("Type", 3),
                  DispGet<&vyAddressBook::IContact::get_RelatedID>("RelatedID", 4),
                  DispGet<&vyAddressBook::IContact::get_RelatedName>("RelatedName", 5),
                  DispGet<&vyAddressBook::IContact::get_SortAs>("SortAs", 6),
                  DispGet<&vyAddressBook::IContact::get_GroupID>("GroupID", 7))

VY_DISPATCH_TABLE(vyAddressBook::IDistributionList,
                  DispGet<&vyAddressBook::IDistributionList::get_MemberCount>("MemberCount", 1),
                  DispGet<&vyAddressBook::IDistributionList::get_MemberID>("MemberID", 2))

VY_DISPATCH_TABLE(vyAddressBook::IUserProfile,
                  DispGet<&vyAddressBook::IUserProfile::get_DefaultSendingContact>("DefaultSendingContact", 1))

VY_DISPATCH_TABLE(vyAddressBook::IABSubscription,
                  DispMethod<&vyAddressBook::IABSubscription::NewObject>("NewObject", 1),
                  DispMethod<&vyAddressBook::IABSubscription::LoadFromPairs>("LoadFromPairs", 2),
                  DispMethod<&vyAddressBook::IABSubscription::Save>("Save", 3),
                  DispPut<&vyAddressBook::IABSubscription::put_PublishingApplicationID>("PublishingApplicationID", 4),
                  DispPut<&vyAddressBook::IABSubscription::put_InterfaceID>("InterfaceID", 5),
                  DispPut<&vyAddressBook::IABSubscription::put_ClassID>("ClassID", 6),
                  DispPut<&vyAddressBook::IABSubscription::put_Owner>("Owner", 7),
                  DispPut<&vyAddressBook::IABSubscription::put_Description>("Description", 8),
                  DispPut<&vyAddressBook::IABSubscription::put_Enabled>("Enabled", 9))

VY_DISPATCH_TABLE(vyAddressBook::IABEventPublisher,
                  DispMethod<&vyAddressBook::IABEventPublisher::CanDeleteContact>("CanDeleteContact", 1),
                  DispMethod<&vyAddressBook::IABEventPublisher::CanChangeContact>("CanChangeContact", 2))
