// The current user's default sending contact: the sender a new document
// starts with.
#pragma once

#include "mfc/afxstr.h"

// The id of the contact the user's profile names, when the address book
// knows it; an empty text otherwise (also when the suite cannot be started).
CString GetDefaultSendingContact();
