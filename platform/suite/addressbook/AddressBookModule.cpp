// The address book's component.

#include "suite/addressbook/AddressBook.h"

namespace {
ObjectMapEntry objectMap[] = {
    ObjectEntry<CContactContainer>(),
    ObjectEntry<CContact>(),
    ObjectEntry<CUserProfile>(),
};
}  // namespace

VY_SUITE_SERVER(objectMap)
