// The sign-in dialog's component.

#include "suite/authui/CredentialDlg.h"

namespace {

ObjectMapEntry objectMap[] = {
    ObjectEntry<CCredentialDlg>(),
};

}  // namespace

VY_SUITE_SERVER(objectMap)
