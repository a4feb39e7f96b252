// qzAddressBookInterface: the module's door to the suite's address book.  It
// answers the names of contact ids (keeping the last 100 names it found), the
// contact of an id, and whether the address book holds an id.  Every contact
// comes from the address book's contact container, made through the object
// factory of the suite bootstrap (qzVYOrmoSuiteManager); without one nothing
// can be found, and names come back empty.
#pragma once

#include "com/ptr.h"
#include "mfc/afxstr.h"

#include <list>
#include <map>
#include <memory>
#include <vector>

class CWnd;

namespace vyMiddleLayerBusiness {
struct IPersistentObjectSet;
}
namespace vyMiddleLayer {
using vyMiddleLayerBusiness::IPersistentObjectSet;
}
namespace vyAddressBook {
struct IContact;
}
using vyAddressBook::IContact;

class qzAddressBookInterface {
 public:
  static qzAddressBookInterface* Instance();

  qzAddressBookInterface(const qzAddressBookInterface& other);
  qzAddressBookInterface(qzAddressBookInterface&& other) noexcept;
  qzAddressBookInterface& operator=(const qzAddressBookInterface& other);
  qzAddressBookInterface& operator=(qzAddressBookInterface&& other) noexcept;
  ~qzAddressBookInterface();

  // The display name of a contact; "" for an empty or unknown id and when the
  // address book cannot be asked.
  CString GetName(const CString& id);
  // The contact of an id, from a container of its own (made read-only when
  // asked); `contact` stays null for an unknown id.  S_OK once the look-up
  // was made, else the failing HRESULT.
  long GetContact(const CString& id, CComPtr<IContact>& contact, bool readOnly) const;
  // Whether the address book holds the id; `valid` stays false on failure.
  long IsValidContact(const CString& id, bool& valid);
  // Keeps a name (both texts must be non-empty); the oldest of 100 goes.
  void AddContactToCache(const CString& id, const CString& name);
  void ClearCache();
  // Lets go of the contact container; the next look-up makes a new one.
  void ReleaseContactSet();

  // The address book's pickers and set-up forms, each in a modal dialog of
  // its own (a null parent: owned by the host's top-most task window).  A
  // form that cannot be shown is reported ("Cannot launch ...") and gives
  // the empty answer; so does a cancelled one, without a message.
  //
  // The id of a company or person set up with that name; "" when none was
  // saved.
  CString AddCompany(const CString& name, CWnd* parent) const;
  CString AddPerson(const CString& name, CWnd* parent) const;
  // The id of a contact chosen from the group (when given) or from the
  // persons and companies whose name or sort name is the text (when given).
  CString SelectContact(const CString& groupId, const CString& text, CWnd* parent) const;
  // Contacts chosen from the job's contact and distribution lists; `ids`
  // goes in as the pre-selection (ids the address book does not know are
  // left out) and comes back as the choice.  True when confirmed.
  bool SelectContacts(std::vector<CString>& ids, const CString& contactListGroupId,
                      const CString& distributionGroupId, CWnd* parent) const;
  // The id of a distribution list chosen from the group.
  CString SelectGroup(const CString& groupId, CWnd* parent) const;
  // Like SelectContacts for one group; every id goes into the pre-selection.
  bool SelectGroupMembers(std::vector<CString>& ids, const CString& groupId, CWnd* parent) const;

 private:
  static constexpr size_t kCacheCapacity = 100;

  qzAddressBookInterface();
  long GetContactContainer(CComPtr<vyMiddleLayer::IPersistentObjectSet>& container) const;

  static std::unique_ptr<qzAddressBookInterface>& m_pInstance;  // kept until the suite ends (qzsuitekept.h)
  // The cached read-only contact container (held as IUnknown: the header
  // stays light).
  mutable CComPtr<IUnknown> contactSet_;
  std::list<CString> cacheOrder_;  // oldest first
  std::map<CString, CString> names_;
};

// The chosen ids with every distribution list replaced by its members, each
// id once, in order; ids the address book does not know stay as they are.
std::vector<CString> qzExpandDistributionLists(const std::vector<CString>& ids);
