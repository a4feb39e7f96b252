// The suite's job-contact list of one job, as the change-management
// documents open it to add the contacts they name.
#pragma once

#include "com/bstr.h"
#include "com/ptr.h"

#include <vector>

namespace vyDataConnection {
struct IDataConnection;
}
namespace vyJobContactList {
struct IJobContactList;
}

namespace jobcontacts {

// Where opening a list stopped.
enum class OpenStep { kOpened, kCreate, kInitialize, kAccess, kJob };

// The list, made by its class id, given `connection` when there is one (its
// data folder), set up and pointed at `job`.  On failure `failed` names the
// step and `list` stays empty.
[[nodiscard]] HRESULT OpenJobContactList(long job, vyDataConnection::IDataConnection* connection, IUnknown** list,
                                         OpenStep* failed);

// The text a failed step is reported with, after the caller's method and
// " - "; null for a step that is not reported.
const char* FailureText(OpenStep step);

// Where adding contacts stopped.
enum class AddStep { kAdded, kCollection, kRead, kList };

// The ids of the contacts that each contacts XML text names, in order, added
// to `list` (nothing is added when none has an id).  On failure `failed`
// names the step.
[[nodiscard]] HRESULT AddContactsNamedIn(vyJobContactList::IJobContactList* list,
                                         const std::vector<CComBSTR>& contactsXml, AddStep* failed);

// The text a failed step is reported with, after the caller's method and
// " - "; null for a step that is not reported.
const char* FailureText(AddStep step);

}  // namespace jobcontacts
