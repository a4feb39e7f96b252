// What the log client's tests over the suite's servers share: the user's
// registry values they set, a data folder the client logs in to without
// asking, and contacts' e-mail addresses.
#pragma once

#include "corrlog/addin/AddinSettings.h"

#include "suite/jobcostdata/fixture.h"
#include "suite/jobcostdata/store.h"
#include "suite/tests/jobcostsample.h"
#include "suite/suitesecurity.h"
#include "suite/vyDataFolderUI.h"
#include "win/registry.h"

#include <gtest/gtest.h>

#include <QString>

namespace corrlogtest {

inline void SetUserNumber(const char* subKey, const char* name, DWORD value) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_CURRENT_USER, QString::fromLatin1(subKey), &key));
  RegSetValueEx(key, QString::fromLatin1(name), value);
  RegCloseKey(key);
}

inline void SetUserText(const char* subKey, const char* name, const QString& value) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_CURRENT_USER, QString::fromLatin1(subKey), &key));
  RegSetValueEx(key, QString::fromLatin1(name), value);
  RegCloseKey(key);
}

// The sample job cost and the module's own records of its two jobs (J-100
// as job 1, J-200 as job 2): the jobs the client's job list offers.
inline void LoadSampleJobs(const QString& folder) {
  suitetest::LoadSampleJobCost(folder);
  const auto loaded = vysuite::jc::FixtureLoader(folder).LoadText(QStringLiteral(
      "[QZM.JOB]\n"
      "JID | JNUM  | JDESC           | JNAME                   | JDUAL\n"
      "1   | J-100 | Harbour Offices | Harbour Offices (J-100) | 1\n"
      "2   | J-200 | Mill Lofts      | Mill Lofts (J-200)      | 1\n"));
  ASSERT_TRUE(loaded.loaded) << loaded.error.toStdString();
}

// The log client logs in to `folder` alone: no login holder, the last data
// folder used, security off.
inline void LogInSilentlyTo(const QString& folder) {
  SetUserNumber(kToolbarSettingsKey, "UsePassport", 0);
  SetUserText(vyDataFolder::kGeneralKey, "Use Last Folder", QStringLiteral("YES"));
  SetUserText(vyDataFolder::kGeneralKey, vyDataFolder::kLastDataFolderValue, folder);
  vysuite::SetSecurityOn(false);
}

// Gives contact `id` of the folder's address book an e-mail address.
inline void SetContactEmail(const QString& folder, const char* id, const char* address) {
  vysuite::jc::TableStore store(folder, vysuite::jc::TableNamed(vysuite::jc::kContacts));
  auto row = store.Find({{QStringLiteral("ID"), vyioValue::FromText(QString::fromLatin1(id))}});
  ASSERT_TRUE(row);
  row->SetText(QStringLiteral("EmailAddress"), QString::fromLatin1(address));
  ASSERT_EQ(S_OK, store.Write(*row));
}

}  // namespace corrlogtest
