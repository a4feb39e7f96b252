// The Alterstore component as the suite loads it: its registration, its
// string table, its version entry and its unload test.
#include "com/runtime.h"
#include "dataaccess/Alterstore_i.h"
#include "testsupport/componenttest.h"
#include "testsupport/testenv.h"
#include "win/module.h"
#include "win/registry.h"
#include "win/resources.h"
#include "win/stringtablefile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <cstring>

namespace {

class Component : public vytest::ComponentTest {
 protected:
  // The name tells the base class which component to work with; Library() in the tests below is
  // then that component.
  Component() : ComponentTest("Alterstore") {}
};

using VersionEntry = void (*)(char*, short, char*, short);

TEST_F(Component, RegistrationAddsTheAppIdAndUnregistrationTakesItAway) { ExpectAppIdRegistration(APPID_Alterstore); }

TEST_F(Component, TheStringTableHoldsTheDataAccessMessages) {
  QString error;
  const auto stored = ReadStringTableFile(QDir(vytest::SourceFolder()).filePath(QStringLiteral("dataaccess/Alterstore.strings")),
                                          &error);
  ASSERT_TRUE(stored) << error.toStdString();
  // The count fits the range checked below: ids 100 to 124 without a gap make 25 texts. A message
  // added to the file needs both changed.
  ASSERT_EQ(25u, stored->size());
  for (const auto& [id, text] : *stored) {
    EXPECT_GE(id, 100u);
    EXPECT_LE(id, 124u);
    const auto found = FindString(Library(), id);
    ASSERT_TRUE(found) << id;
    EXPECT_EQ(std::u16string_view(text), *found) << id;
  }
  EXPECT_EQ(u"Alterstore", FindString(Library(), 100).value_or(u""));
  // The ids just outside the range, 99 and 125, must give no text.
  EXPECT_FALSE(FindString(Library(), 99));
  EXPECT_FALSE(FindString(Library(), 125));
}

TEST_F(Component, TheVersionEntryGivesTheProductNameAndTheShortFileVersion) {
  ExpectVersionEntry("Corvell (QZ)", "20.03.01");
  auto entry = reinterpret_cast<VersionEntry>(GetProcAddress(Library(), "x_dll_version"));
  ASSERT_NE(nullptr, entry);
  // The sizes are smaller than the texts and include the closing null: five bytes leave room for
  // "Corv", three for "20".
  char small[5];
  char tiny[3];
  // Filling the buffer with x means that a missing terminator would show as extra characters.
  std::memset(small, 'x', sizeof small);
  entry(small, sizeof small, tiny, sizeof tiny);
  EXPECT_STREQ("Corv", small);
  EXPECT_STREQ("20", tiny);
  entry(nullptr, 0, nullptr, 0);  // nowhere to write: nothing happens
}

TEST_F(Component, ItCanBeUnloadedWhenNothingHoldsIt) { ExpectUnloadableAndNoUnknownClass(); }

}  // namespace
