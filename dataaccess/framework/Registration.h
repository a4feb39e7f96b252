// Registration of the data-source and bookmark classes: each class's script
// registers its versioned and version-independent ProgIDs and its class key
// (in-process server, Apartment threading, the module's AppID and the type
// library).  The module's own script registers the AppID.
#pragma once

#include "com/types.h"

#include <QString>

// The script of one class ("ChangeEventDataSource", its description).
QString DataSourceClassScript(const CLSID& clsid, const char* coclass, const char* description);
// The same for a class of the component with that AppID and type library.
QString ChangeManagementClassScript(const CLSID& clsid, const char* coclass, const char* description,
                                    const GUID& appId, const GUID& libId);
// The script of a component's AppID: the AppID named after the component,
// and "<component>.DLL" naming the AppID.
QString ComponentAppIdScript(const char* component, const GUID& appId);
// The module's script: the AppID "Alterstore".
QString AlterstoreModuleScript();
