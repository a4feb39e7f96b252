// The library's window side of start-up: its resources join the host's
// chain (except in the suite's other programs), and the error box is
// bracketed as a modal box of the task windows.

#include "core/dialogs/qzconfirmationcheckdialog.h"
#include "core/suite/qzstartup.h"
#include "hqm/rcstring.h"
#include "testsupport/scriptedsink.h"

#include <gtest/gtest.h>

namespace {

TEST(LibraryStartupWindowsTest, ResourcesJoinTheChainOfEveryHostButTheSuitesOthers) {
  struct Case {
    const char* host;
    bool chained;
  };
  for (const Case& c : {Case{"/opt/suite/QZ", true}, Case{"/opt/suite/qzhost", true},
                        Case{"/opt/suite/VySetup.exe", false}, Case{"/opt/suite/vyupgrade", false},
                        Case{"/opt/suite/vyadmin", false}}) {
    EXPECT_EQ(qzChainsResources(c.host), c.chained) << c.host;
  }
  // This test program is an ordinary host: the library's dialogs are found
  // through the chain while the program's own module is the resource module.
  EXPECT_NE(AfxFindDialogResourceHandle(qzConfirmationDialogId), nullptr);
}

// Records how deep the modal boxes were when the message came up.
class DepthSink : public vytest::ScriptedSink {
 public:
  int Answer(const hqmMessage& message) override {
    depth = TaskWindowLookup::ModalDepth();
    return ScriptedSink::Answer(message);
  }
  int depth = -1;
};

TEST(LibraryStartupWindowsTest, TheErrorBoxIsAModalBoxOfTheTaskWindows) {
  DepthSink sink;
  hqmScopedMessageSink scoped(sink);
  hqmRCString message("Fieldcore");
  message.AddString(13027);
  DisplayErrorMessage(message, static_cast<long>(0x80004005), hqmStyleOK);
  ASSERT_EQ(sink.messages.size(), 1);
  EXPECT_EQ(sink.depth, 1);
  EXPECT_EQ(TaskWindowLookup::ModalDepth(), 0);
}

}  // namespace
