// What the host knows of the module's components: which of them are built,
// their versions, and the COM classes they serve once registered.
#pragma once

#include "com/types.h"

#include <QList>
#include <QString>
#include <QStringList>

struct ComClassInfo {
  CLSID clsid;
  QString progId;                // versioned ProgID, empty when the class has none
  QString versionIndependentProgId;
  QString description;           // default value of the class key
  HRESULT createResult = S_OK;   // what creating one object answered
};

struct ComponentInfo {
  QString name;                  // base name, as the host loads it ("Phrasebank")
  QString path;                  // full path of its file
  QString productName;
  QString fileVersion;           // "20.3.1.49"
  QString shortVersion;          // "20.03.01"
  bool loaded = false;
  QString loadError;             // why it could not be loaded
  HRESULT registerResult = S_OK; // DllRegisterServer's answer; S_FALSE when it has none
  QList<ComClassInfo> classes;
};

class ComponentCatalog {
 public:
  // The module's deliverables, in the order the host loads them.
  static const QStringList& KnownComponents();

  // The module's local servers, programs of their own (the login holder
  // that the Office add-ins' log client asks for).
  static const QStringList& KnownLocalServers();

  // Finds the built components in `folder`, loads each, registers those that
  // are COM servers (unless their registration stands, see
  // ServerRegistrationRecord) and collects the classes each one serves.  Each class is
  // created once to prove that it can be loaded.  The local servers built in
  // `folder` are registered too (by running them with "/RegServer"), before
  // any class is created: a class may need one.
  static QList<ComponentInfo> Discover(const QString& folder);
};
