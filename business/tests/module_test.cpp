// The Alterwise component as the suite loads it: its registration, its
// string table, its version entry and its unload test.
#include "business/Alterwise_i.h"
#include "testsupport/componenttest.h"
#include "testsupport/testenv.h"
#include "vycommon/abort.h"
#include "win/resources.h"
#include "win/stringtablefile.h"

#include <QDir>

namespace {

class Alterwise : public vytest::ComponentTest {
 protected:
  Alterwise() : ComponentTest("Alterwise") {}
};

TEST_F(Alterwise, RegistrationAddsTheAppIdAndUnregistrationTakesItAway) { ExpectAppIdRegistration(APPID_Alterwise); }

TEST_F(Alterwise, TheStringTableHoldsTheLibrarysMessagesWithoutMessage119) {
  QString error;
  const auto stored = ReadStringTableFile(QDir(vytest::SourceFolder()).filePath(QStringLiteral("business/Alterwise.strings")),
                                          &error);
  ASSERT_TRUE(stored) << error.toStdString();
  EXPECT_EQ(21u, stored->size());
  for (const auto& [id, text] : *stored) {
    const auto found = FindString(Library(), id);
    ASSERT_TRUE(found) << id;
    EXPECT_EQ(std::u16string_view(text), *found) << id;
  }
  EXPECT_EQ(u"Alterwise", FindString(Library(), 100).value_or(u""));
  EXPECT_EQ(u"<20I> required.", FindString(Library(), 121).value_or(u""));
  for (const UINT missing : {99u, 119u, 122u}) EXPECT_FALSE(FindString(Library(), missing)) << missing;
}

TEST_F(Alterwise, TheVersionEntryGivesTheProductNameAndTheShortFileVersion) {
  ExpectVersionEntry("Corvell (QZ)", "20.03.01");
}

TEST_F(Alterwise, ItCanBeUnloadedWhenNothingHoldsItAndServesNoUnknownClass) { ExpectUnloadableAndNoUnknownClass(); }

// Once the library has started, the suite's aborts raise exceptions, which
// the library's methods catch and answer as failures.
TEST_F(Alterwise, OnceStartedTheSuitesAbortsRaiseExceptions) {
  const x_abort_handler inForce = x_set_abort_handler(&x_throwing_abort_handler);
  (void)x_set_abort_handler(inForce);
  EXPECT_EQ(&x_throwing_abort_handler, inForce);
}

}  // namespace
