// A typed search text becomes the pattern the entry container reads.

#include "corrlog/view/SearchText.h"

#include <gtest/gtest.h>

namespace {

TEST(EscapeSearchTextTest, PerCentSignsAreEscapedAndTheTextWrapped) {
  const std::pair<const char*, const char*> cases[] = {
      {"roof", "%roof%"}, {"50%", "%50%#ESC#%"}, {"%", "%%#ESC#%"}, {"a%b%", "%a%#ESC#b%#ESC#%"}, {"", ""}};
  for (const auto& [typed, sent] : cases)
    EXPECT_EQ(EscapeSearchText(QString::fromLatin1(typed)), QString::fromLatin1(sent)) << typed;
  EXPECT_FALSE(EscapeSearchText(QStringLiteral("")).isNull());
}

}  // namespace
