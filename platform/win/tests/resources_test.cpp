/*
 * Looks up strings and version data in a real loaded component and compares them with the exact
 * values known to be stored there. The fixture loads that component before each of its tests and
 * frees it afterwards, so pointers into its text are used only within one test body. The last test
 * needs no component and passes a null module, for which it expects neither strings nor version
 * data.
 */
#include "win/module.h"
#include "win/resources.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

// Loads the test component for one test.
class ModuleResources : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryA("vywin_testmodule");
    ASSERT_NE(module_, nullptr) << GetLastModuleError().toStdString();
  }
  void TearDown() override {
    // TearDown also runs after the assertion in SetUp has failed, and then there is no handle to
    // free.
    if (module_) FreeLibrary(module_);
  }

  std::optional<QString> text(UINT id) const {
    const auto found = FindString(module_, id);
    if (!found) return std::nullopt;
    return QString::fromUtf16(found->data(), found->size());
  }

  HMODULE module_ = nullptr;
};

TEST_F(ModuleResources, FindsEveryStoredStringExactly) {
  // Ids 15 and 16 sit on either side of a block border, since a block holds 16 ids. An empty
  // string is stored as length 0, just like an unused slot, so both are expected to read as
  // absent.
  const struct {
    UINT id;
    std::optional<QString> text;
  } cases[] = {
      {0, QStringLiteral("zero")},
      {1, std::nullopt},  // stored empty
      {2, std::nullopt},  // never stored, between two stored ids
      {3, QStringLiteral("line one\r\nline two")},
      {15, QStringLiteral("edge 15")},
      {16, QStringLiteral("edge 16")},
      {17, QString::fromUtf8(" non\u00a0breaking \u2019 and trailing  ")},
      {18, std::nullopt},
      {20, QStringLiteral("tab\there \"quoted\" back\\slash")},
      {100, std::nullopt},  // no such block
      {65534, std::nullopt},
      {65535, QStringLiteral("last")},
  };
  for (const auto& c : cases) EXPECT_EQ(text(c.id), c.text) << "id " << c.id;
}

TEST_F(ModuleResources, BlocksHoldSixteenLengthPrefixedEntries) {
  const auto block = FindStringBlock(module_, 1);
  ASSERT_TRUE(block.has_value());
  // Each of the 16 slots costs one length unit even when empty, and the texts add 29 units without
  // terminators, 45 in all.
  EXPECT_EQ(block->size(), 16u + 4 + 18 + 7);  // "zero", "line one\r\nline two", "edge 15"
  EXPECT_EQ((*block)[0], 4);
  // Index 0 holds the length of id 0 and indexes 1 to 4 its text, so the next length is at 5.
  EXPECT_EQ((*block)[5], 0);  // id 1, empty
  EXPECT_FALSE(FindStringBlock(module_, 3).has_value());
  // 65535 / 16 + 1 = 4096, the block of the highest id.
  EXPECT_TRUE(FindStringBlock(module_, 4096).has_value());
}

TEST_F(ModuleResources, LoadStringCopiesTruncatesOrPointsAtTheText) {
  WCHAR buffer[8];
  EXPECT_EQ(LoadStringW(module_, 0, buffer, 8), 4);
  EXPECT_EQ(std::u16string_view(buffer), u"zero");
  // The size counts the terminator, so 5 leaves room for 4 units.
  EXPECT_EQ(LoadStringW(module_, 15, buffer, 5), 4);
  EXPECT_EQ(std::u16string_view(buffer), u"edge");
  EXPECT_EQ(LoadStringW(module_, 2, buffer, 8), 0);
  EXPECT_EQ(buffer[0], 0);

  const WCHAR* pointer = nullptr;
  // With size 0 the call stores a pointer to the text itself. That text has no terminator, so the
  // returned length must bound it.
  EXPECT_EQ(LoadStringW(module_, 16, reinterpret_cast<LPWSTR>(&pointer), 0), 7);
  EXPECT_EQ(std::u16string_view(pointer, 7), u"edge 16");
}

TEST_F(ModuleResources, LoadStringANeverCutsACharacter) {
  char buffer[32];
  // " non\u00a0": the no-break space takes two bytes and does not fit in 5.
  EXPECT_EQ(LoadStringA(module_, 17, buffer, 6), 4);
  EXPECT_STREQ(buffer, " non");
  EXPECT_EQ(LoadStringA(module_, 17, buffer, 7), 6);
  EXPECT_STREQ(buffer, " non\u00a0");
  EXPECT_EQ(LoadStringA(module_, 3, buffer, 32), 18);
  EXPECT_STREQ(buffer, "line one\r\nline two");
}

TEST_F(ModuleResources, ReadsTheVersionResource) {
  const auto version = GetModuleVersionInfo(module_);
  ASSERT_TRUE(version.has_value());
  // Vectors compare element by element, where bare arrays would compare as pointers.
  EXPECT_EQ(std::vector<WORD>(version->fileVersion, version->fileVersion + 4), (std::vector<WORD>{20, 3, 1, 49}));
  EXPECT_EQ(std::vector<WORD>(version->productVersion, version->productVersion + 4), (std::vector<WORD>{20, 3, 1, 0}));
  EXPECT_EQ(version->language, 0x0409);
  EXPECT_EQ(version->productName, QStringLiteral("Corvell (QZ)"));
  EXPECT_EQ(version->internalName, QStringLiteral("vywin_testmodule"));
  EXPECT_EQ(version->originalFilename, QStringLiteral("vywin_testmodule.so"));
  EXPECT_EQ(version->legalCopyright, QString::fromUtf8("Copyright \u00a9 Brackwater"));
  EXPECT_EQ(FormatShortVersion(version->fileVersion), QStringLiteral("20.03.01"));
}

TEST(ModuleResourcesOfProgram, AreAbsent) {
  EXPECT_FALSE(FindString(nullptr, 0).has_value());
  EXPECT_FALSE(GetModuleVersionInfo(nullptr).has_value());
  // Without a product name the program is known by its file's name.
  EXPECT_EQ(ProgramName(), QCoreApplication::applicationName());
  const WORD version[4] = {7, 12, 345, 0};
  // Two digits are a minimum width, so 345 stays whole, and the fourth part is dropped.
  EXPECT_EQ(FormatShortVersion(version), QStringLiteral("07.12.345"));
}

}  // namespace
