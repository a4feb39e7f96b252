/*
 * Extends the base fixture's folder for tests that save: it registers two servers by name and then
 * loads a one-row contacts table into that folder.
 */
#include "savingfolder.h"

#include "com/runtime.h"
#include "suite/jobcostdata/fixture.h"
#include "testsupport/keptservers.h"
#include "testsupport/testenv.h"

#include <QDir>

namespace changeeventtest {
namespace {

constexpr char kContacts[] = R"([contacts]
ID      | Name
OWNER-1 | Harbour Owner
)";

}  // namespace

void SavingFolder::SetUp() {
  ChangeEventFixture::SetUp();
  // A fatal failure in the base SetUp returns only from there, so this one must stop itself.
  if (HasFatalFailure()) return;
  for (const char* server : {"vyAddressBook", "Costledge"}) {
    ASSERT_EQ(S_OK, vytest::RegisterKeptServer(server)) << server;
  }
  const vysuite::jc::FixtureResult loaded = vysuite::jc::FixtureLoader(Folder()).LoadText(QString::fromLatin1(kContacts));
  ASSERT_TRUE(loaded.loaded) << loaded.error.toStdString();
}

}  // namespace changeeventtest
