// The address book's component.

#include "suite/addressbook/AddressBook.h"
#include "suite/addressbook/ContactSelectors.h"
#include "suite/addressbook/ContactSetup.h"
#include "suite/addressbook/Subscriptions.h"

namespace {
// The creatable classes of the component, handed to VY_SUITE_SERVER below. A new class with a
// CLSID of its own needs an entry here before clients can create it through this server.
ObjectMapEntry objectMap[] = {
    ObjectEntry<CContactContainer>(),
    ObjectEntry<CContact>(),
    ObjectEntry<CUserProfile>(),
    ObjectEntry<CABSubscription>(),
    ObjectEntry<CABEventPublisher>(),
    ObjectEntry<CSingleContactSelector>(),
    ObjectEntry<CMultipleContactSelector>(),
    ObjectEntry<CCompanySetup>(),
    ObjectEntry<CPersonSetup>(),
};
}  // namespace

VY_SUITE_SERVER(objectMap)
