// The registrar: runs registry scripts that add a component's keys on
// registration and take them away again on unregistration.
//
//   HKCR
//   {
//     Brackwater.Sample.1 = s 'Sample Class'
//     {
//       CLSID = s '{...}'
//     }
//     NoRemove CLSID
//     {
//       ForceRemove {...} = s 'Sample Class'
//       {
//         InprocServer32 = s '%MODULE%'
//         {
//           val ThreadingModel = s 'Apartment'
//         }
//       }
//     }
//   }
//
// Tokens are separated by blanks; a name is bare or quoted ('it''s').  A key
// may set its default value (= s 'text' or = d 'number') and hold named values
// (val Name = s 'text') and subkeys in braces.  Hives: HKCR, HKCU, HKLM or
// their long names.  %NAME% in a name or value is replaced from the caller's
// replacements (%% is a single %).  Keywords compare without regard to case:
//   NoRemove     the key is never removed (its subkeys and values still are);
//   ForceRemove  registration first deletes the key's old tree; the key goes
//                whole on unregistration;
//   Delete       registration deletes the key; unregistration leaves it.
// Every other key the script names is removed with its whole tree on
// unregistration, and every named value it sets is deleted.
//
// The script is read whole before anything is written: a syntax error changes
// nothing and answers REGISTRAR_E_SYNTAX, with the reason in ErrorText() and
// in the thread's error info.
#pragma once

#include "com/types.h"

#include <QHash>
#include <QString>

struct VyRegKey;
using HKEY = VyRegKey*;

constexpr HRESULT REGISTRAR_E_SYNTAX = MAKE_HRESULT(1, FACILITY_ITF, 0x0300);

// The key that stands for HKCR: HKCR itself, or for a per-user registration
// HKCU\Software\Classes (made when missing).  Null when it cannot be had.
class ClassesRootKey {
 public:
  explicit ClassesRootKey(bool perUser);
  ~ClassesRootKey();
  ClassesRootKey(const ClassesRootKey&) = delete;
  ClassesRootKey& operator=(const ClassesRootKey&) = delete;
  HKEY Key() const { return key_; }

 private:
  HKEY key_ = nullptr;
  bool owned_ = false;
};

class CRegObject {
 public:
  void AddReplacement(const QString& name, const QString& value);
  void ClearReplacements();
  // Registration for the current user only: keys the scripts name under HKCR
  // are written under HKCU\Software\Classes instead.
  void SetClassesRootPerUser(bool perUser) { perUser_ = perUser; }

  HRESULT StringRegister(const QString& script);
  HRESULT StringUnregister(const QString& script);

  // Why the last run failed; empty after a success.
  const QString& ErrorText() const { return errorText_; }

 private:
  HRESULT Run(const QString& script, bool registering);

  QHash<QString, QString> replacements_;  // keys upper case
  QString errorText_;
  bool perUser_ = false;
};
