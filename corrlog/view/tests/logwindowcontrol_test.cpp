// The log window as a control in a host: its answers to the host's
// questions, the services it requires (a null factory manager refused with
// the old one kept), and the Close button closing the host through the
// control's event.
#include "logfolder.h"

#include "com/bstr.h"
#include "com/errorinfo.h"
#include "com/runtime.h"
#include "core/contacts/axhostdialog.h"
#include "corrlog/view/Letterview_i.h"
#include "suite/vyAuthInterfaces.h"
#include "suite/vyAxControlUI.h"
#include "suite/vyDataConnection.h"
#include "suite/vyFactoryManager.h"
#include "vyDataAccess.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace {

using namespace logtest;
using sharedtest::ErrorText;

using Host = CAxDialogWndT<CEmptyNotificationHandler, FramedStrategyModalDialog>;

// The fixture makes the control and opens a data connection on the folder, but gives the control
// nothing. A case calls Supply when it wants the services in place, so the control can also be
// questioned before they arrive.
class LogWindowControl : public LogFolder {
 protected:
  void SetUp() override {
    LogFolder::SetUp();
    // A failed ASSERT in the base set-up returns only from that function, so it has to be looked
    // for here before anything is built on the folder.
    if (HasFatalFailure()) return;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_CorrespondenceLogEntry, nullptr, CLSCTX_ALL, &control)) << ErrorText();
    ASSERT_EQ(S_OK, CoCreateInstance(vyDataConnection::CLSID_DataConnection, nullptr, CLSCTX_ALL, &connection));
    ASSERT_EQ(S_OK, connection->Connect(CComBSTR(Folder())));
  }
  void TearDown() override {
    // The control goes while the folder still stands. The connection is a member and lives until
    // the fixture itself is destroyed.
    control.Release();
    LogFolder::TearDown();
  }
  // Hands the control the services its host holds.
  void Supply() {
    ASSERT_EQ(S_OK, CComQIPtr<vyFactoryManager::IRequireFactoryManager>(control.p)->SetFactoryManager(FactoryManager()));
    CComPtr<ISecurity> security;
    ASSERT_EQ(S_OK, CoCreateInstance(vyAuthInterfaces::CLSID_Security, nullptr, CLSCTX_ALL, &security));
    // The security object gets its connection before it is handed to the control, so the control
    // receives one that is already connected to the folder.
    ASSERT_EQ(S_OK, CComQIPtr<vyDataConnection::IRequireDataConnection>(security.p)->put_DataConnection(connection));
    ASSERT_EQ(S_OK, CComQIPtr<vyAuthInterfaces::IRequireSecurity>(control.p)->SetSecurityManager(security));
    ASSERT_EQ(S_OK, CComQIPtr<vyDataConnection::IRequireDataConnection>(control.p)->put_DataConnection(connection));
  }

  CComPtr<IQueryUIControl> control;
  CComPtr<IDataConnection> connection;
};

TEST_F(LogWindowControl, AnswersTheHostsQuestions) {
  CComBSTR caption;
  ASSERT_EQ(S_OK, control->get_Caption(&caption));
  EXPECT_EQ(QStringLiteral("Correspondence Log"), caption.ToQString());
  long unit = 0;
  long width = 0;
  long height = 0;
  // It starts as the opposite of what is expected, so a call that returns S_OK without writing its
  // answer fails the case.
  VARIANT_BOOL valid = VARIANT_FALSE;
  ASSERT_EQ(S_OK, control->get_PreferredSize(&unit, &width, &height, &valid));
  EXPECT_EQ((std::vector<long>{1, 440, 250}), (std::vector<long>{unit, width, height}));
  EXPECT_EQ(VARIANT_TRUE, valid);
  VARIANT_BOOL answer = VARIANT_FALSE;
  ASSERT_EQ(S_OK, control->get_Resizable(&answer));
  EXPECT_EQ(VARIANT_TRUE, answer);
  // The variable still holds VARIANT_TRUE from the question before and VARIANT_FALSE is expected,
  // so the control must really write its answer. The next question turns it round again.
  ASSERT_EQ(S_OK, control->get_MayCancel(&answer));
  EXPECT_EQ(VARIANT_FALSE, answer) << "Escape never closes the log";
  ASSERT_EQ(S_OK, control->get_MayClose(&answer));
  EXPECT_EQ(VARIANT_TRUE, answer);
  CComPtr<IDataConnection> none;
  ASSERT_EQ(S_OK, CComQIPtr<vyDataConnection::IRequireDataConnection>(control.p)->get_DataConnection(&none));
  // Supply was not called, so asking for the connection succeeds and yields null; having none is
  // not an error.
  EXPECT_FALSE(none);
}

TEST_F(LogWindowControl, RefusesANullFactoryManagerAndKeepsTheOne) {
  Supply();
  auto required = CComQIPtr<vyFactoryManager::IRequireFactoryManager>(control.p);
  EXPECT_EQ(E_INVALIDARG, required->SetFactoryManager(nullptr));
  CComPtr<IErrorInfo> error;
  // The error object has to be fetched straight after the refused call: GetErrorInfo takes it from
  // the thread, and a later COM call may replace it.
  ASSERT_EQ(S_OK, GetErrorInfo(0, &error));
  CComBSTR description;
  ASSERT_EQ(S_OK, error->GetDescription(&description));
  EXPECT_FALSE(description.ToQString().isEmpty());
  EXPECT_EQ(E_INVALIDARG, CComQIPtr<vyAuthInterfaces::IRequireSecurity>(control.p)->SetSecurityManager(nullptr));
  // The kept manager still serves: the log window opens on its objects.
  HWND window = nullptr;
  ASSERT_EQ(S_OK, control->get_Window(&window));
  ASSERT_NE(nullptr, window);
  bool labelled = false;
  for (const QLabel* label : window->findChildren<QLabel*>()) labelled |= label->text() == QStringLiteral("Job:");
  EXPECT_TRUE(labelled);
}

TEST_F(LogWindowControl, ItsCloseButtonClosesTheHostThroughTheControlsEvent) {
  Supply();
  Host host(control, nullptr, "Letterview", 0);
  bool pressed = false;
  // Queued now, this runs once DoModal below turns the event loop. Capturing the locals by
  // reference works because DoModal does not return before the dialog ends.
  QTimer::singleShot(0, [&] {
    HWND window = nullptr;
    if (FAILED(control->get_Window(&window)) || !window) return host.EndDialog(-1);
    EXPECT_TRUE(vytest::SaveScreenshot(window->window(), QStringLiteral("LogWindowControl.png")));
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
      // The button's text keeps its mnemonic mark, so the comparison needs the ampersand.
      if (button->text() != QStringLiteral("&Close")) continue;
      pressed = true;
      button->click();
      return;
    }
    host.EndDialog(-1);  // no Close button: the case fails, nothing hangs
  });
  // The timer's own ways out end the dialog with -1, so 8 can come only from the close that the
  // button sets off.
  EXPECT_EQ(8, host.DoModal());
  EXPECT_TRUE(pressed);
}

}  // namespace
