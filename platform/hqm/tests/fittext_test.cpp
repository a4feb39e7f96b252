// Abbreviating a label's text to the width of its control.

#include "hqm/fittext.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>

namespace {

// Widths are measured with the application's font, so the expected cuts do not depend on fixed
// pixel counts. An exact fit stays whole, and even a width of 1 leaves one letter and the point.
TEST(FitTextTest, ATextThatDoesNotFitKeepsItsLongestFrontWithAPoint) {
  const QFontMetrics metrics(QApplication::font());
  const QString text = "Equipment";
  EXPECT_EQ(ccAbbreviateText(text, metrics, metrics.horizontalAdvance(text)), text);
  EXPECT_EQ(ccAbbreviateText(text, metrics, metrics.horizontalAdvance("Equip.")), "Equip.");
  EXPECT_EQ(ccAbbreviateText(text, metrics, 1), "E.");
  EXPECT_EQ(ccAbbreviateText("", metrics, 1), "");
  EXPECT_EQ(ccAbbreviateText("Job Labor", metrics, metrics.horizontalAdvance("Job L.") ), "Job L.");
}

}  // namespace
