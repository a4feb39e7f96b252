// The host's services for controls: one field at a time serves the Edit
// actions, and the main window is forgotten when it goes.
#include "mfc/hostservices.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace {

TEST(HostServicesTest, TheLastFieldToLinkServesTheActionsAndOnlyItCanDropThem) {
  vyHostEditActions& actions = vyHostEditActions::Instance();
  int first = 0;
  int second = 0;
  bool selected = false;
  const int field1 = 0;
  const int field2 = 0;
  actions.Link(&field1, vyEDIT_CUT, {[&] { return selected; }, [&] { ++first; }});
  actions.Link(&field1, vyEDIT_COPY, {nullptr, [&] { ++first; }});
  EXPECT_FALSE(actions.Run(vyEDIT_CUT));  // nothing selected
  selected = true;
  EXPECT_TRUE(actions.Run(vyEDIT_CUT));
  EXPECT_EQ(first, 1);

  actions.Link(&field2, vyEDIT_PASTE, {nullptr, [&] { ++second; }});
  EXPECT_EQ(actions.Server(), &field2);
  EXPECT_FALSE(actions.IsLinked(vyEDIT_COPY));  // the first field's links went with it
  actions.Unlink(&field1);                      // no longer the server: nothing happens
  EXPECT_TRUE(actions.Run(vyEDIT_PASTE));
  EXPECT_EQ(second, 1);
  actions.Unlink(&field2);
  EXPECT_EQ(actions.Server(), nullptr);
  EXPECT_FALSE(actions.Run(vyEDIT_PASTE));
}

TEST(HostServicesTest, TheMainWindowIsForgottenWhenItsWindowGoes) {
  CWnd main;
  auto* window = new QWidget;
  main.Attach(window);
  AfxSetMainWnd(&main);
  EXPECT_EQ(AfxGetMainWnd(), &main);
  delete window;
  EXPECT_EQ(AfxGetMainWnd(), nullptr);
}

}  // namespace
