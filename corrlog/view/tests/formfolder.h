// The data folder the entry form's tests start from, and their fixture.
#pragma once

#include "entryformuser.h"
#include "jobcostfolder.h"

#include "com/runtime.h"
#include "core/contacts/qzaddressbook.h"
#include "core/lookups/qzjobdbcombo.h"
#include "core/suite/qzpreferredjob.h"
#include "hqm/messagebox.h"
#include "suite/jobcostdata/fixture.h"
#include "suite/preferences.h"
#include "testsupport/scriptedsink.h"
#include "testsupport/testenv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <memory>

namespace corrlogtest {

// What the form's tests find in their data folder: the address book and
// Letterview registered, two contacts, three jobs (harbour offices 7, harbour
// tunnel 8, a number of 12 characters 9), the four lists with their
// defaults, and the logging notice not yet switched off.
inline void PrepareFormFolder(const QString& folder) {
  for (const char* server : {"vyAddressBook", "Letterview"}) {
    const QString library = QDir(vytest::ComponentFolder()).filePath(QString::fromLatin1(server) + ".so");
    ASSERT_EQ(S_OK, RegisterServerLibrary(library));
  }
  const auto loaded = vysuite::jc::FixtureLoader(folder).LoadText(QStringLiteral(
      "[contacts]\nID | Name | Type | SortAs\nOWNER-1 | Harbour Owner | 1 | OWNER\nARCH-2 | Quay Architects | 1 | "
      "QUAY\n"));
  ASSERT_TRUE(loaded.loaded) << loaded.error.toStdString();
  AddMasterJob(7, "101234", "Harbour Offices");
  AddMasterJob(8, "101300", "Harbour Tunnel");
  AddMasterJob(9, "123456789012", "Long Number Depot");
  QFile lists(QDir(folder).filePath(QStringLiteral("lookuplists.ini")));
  ASSERT_TRUE(lists.open(QIODevice::WriteOnly));
  lists.write("[646]\n1=Open\n2=Answered\n3=Closed\n[600]\n1=Normal\n2=Urgent\n[647]\n1=Letter\n2=Drawing\n"
              "[648]\n1=None\n2=E-mail\n");
  lists.close();
  for (const char* name : {"Warning will not display again (doc)", "Warning will not display again (email)"})
    vysuite::UserPreferences::Remove(QStringLiteral("Correspondence Log\\Log Entry Form Dialog"), QString::fromLatin1(name));
}

// A data folder prepared for the form, the message sink of the library's
// messages, and the caches of the form's fields dropped after each case.
class FormFolderTest : public sharedtest::JobCostFolder {
 protected:
  void SetUp() override {
    JobCostFolder::SetUp();
    if (HasFatalFailure()) return;
    PrepareFormFolder(Folder());
    if (HasFatalFailure()) return;
    scopedSink = std::make_unique<hqmScopedMessageSink>(sink);
  }
  void TearDown() override {
    scopedSink.reset();
    qzAddressBookInterface::Instance()->ClearCache();
    qzJobDBCombo::_ClearAllHandlers();
    qzPreferredJob::DeleteInstance();
    JobCostFolder::TearDown();
  }

  vytest::ScriptedSink sink;
  std::unique_ptr<hqmScopedMessageSink> scopedSink;
};

}  // namespace corrlogtest
