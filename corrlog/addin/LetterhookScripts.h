// The registry scripts of Letterhook: its AppID and each of its classes.
#pragma once

#include <QString>

QString LetterhookAppIdScript();

// How one class is registered.
struct LetterhookClass {
  const char* clsid;
  const char* description;          // of the ProgIDs
  const char* classDescription;     // of the class key
  const char* progId;               // version-independent
  const char* versionedProgId;
  bool curVer;  // the version-independent ProgID names the versioned one
  const char* threadingModel;
  bool programmable;
  bool appId;
  bool typeLib;
  const char* officeHost;  // the Office program whose add-in key it writes, or null
};

QString LetterhookClassScript(const LetterhookClass& registration);
