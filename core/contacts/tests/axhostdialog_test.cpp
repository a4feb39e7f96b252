// The control host dialog: caption, size and placement from the control,
// closing and cancelling as the control allows, and the control's events.

#include "com/atlbase.h"
#include "com/connpt.h"
#include "com/errorinfo.h"
#include "com/variant.h"
#include "core/contacts/axhostdialog.h"
#include "win/registry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QScreen>
#include <QTimer>

namespace {

// Runs the host dialog modally against a fake control, and once against an object without the
// control's query interface. The host asks through IQueryUIControl and gets answers taken from
// public fields, which a test may change while the dialog is up; the control speaks back by firing
// dispatch events at the sinks on its connection point. DoModal blocks, so each test queues its
// steps with WhenUp beforehand, and those steps have to end the dialog for DoModal to return.
class CTestUIControl;
using EventsPoint = IConnectionPointImpl<CTestUIControl, &DIID__IAxControlUIEvents>;

// A control as the address book's would be: it answers the host's queries
// from its fields and fires events to the host.
class CTestUIControl : public CComObjectRootEx<CComSingleThreadModel>,
                       public IQueryUIControl,
                       public IConnectionPointContainerImpl<CTestUIControl, EventsPoint>,
                       public EventsPoint {
 public:
  VY_COM_INTERFACES(CTestUIControl, VY_COM_ENTRY(IQueryUIControl), VY_COM_ENTRY(IConnectionPointContainer))

  CTestUIControl() {
    window = std::make_unique<QLabel>("Address book picker");
    windowObject.Attach(window.get());
  }
  // The label belongs to the unique_ptr, so the wrapper lets go of it before either member is
  // destroyed.
  ~CTestUIControl() { windowObject.Detach(); }

  HRESULT get_MayClose(VARIANT_BOOL* answer) override { return Answer(mayClose, answer); }
  HRESULT get_Resizable(VARIANT_BOOL* answer) override { return Answer(resizable, answer); }
  // An empty name answers VARIANT_FALSE, which tells the host that the control has no placement to
  // keep. The string is newly allocated and passes to the caller.
  HRESULT get_PlacementName(BSTR* name, VARIANT_BOOL* use) override {
    *name = SysAllocStringFromQString(placementName);
    *use = placementName.isEmpty() ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
  }
  // The size in unit 0 arrives as plain pixels: the first test finds 320 by 200 unchanged as the
  // host's minimum size.
  HRESULT get_PreferredSize(long* unit, long* width, long* height, VARIANT_BOOL* valid) override {
    *unit = 0;
    *width = 320;
    *height = 200;
    *valid = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT get_Caption(BSTR* text) override {
    *text = SysAllocStringFromQString(caption);
    return S_OK;
  }
  // Hands out the bare pointer; the label stays owned by this object even while the host shows it
  // inside the dialog.
  HRESULT get_Window(HWND* out) override {
    *out = window.get();
    return S_OK;
  }
  HRESULT get_MayCancel(VARIANT_BOOL* answer) override { return Answer(mayCancel, answer); }

  // Takes the arguments in reading order, while DISPPARAMS wants them last first: {a, b} goes out
  // with b in rgvarg[0]. The vector is passed by value, so reversing it leaves the caller's
  // arguments alone.
  void Fire(DISPID id, std::vector<CComVariant> arguments) {
    std::reverse(arguments.begin(), arguments.end());  // last first
    DISPPARAMS params;
    params.rgvarg = arguments.data();
    params.cArgs = static_cast<UINT>(arguments.size());
    for (const CComPtr<IDispatch>& sink : EventsPoint::SinksAs<IDispatch>()) {
      sink->Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    }
  }

  bool mayClose = true;
  bool mayCancel = true;
  bool resizable = true;
  QString placementName;
  QString caption = "Select Contacts";
  std::unique_ptr<QLabel> window;
  int shownMessages = 0;

  class Window : public CWnd {
   public:
    explicit Window(CTestUIControl* owner) {
      // The bare owner pointer stays good because this window object is itself a member of that
      // owner.
      OnMessage(qzWM_CONTROLSHOWN, [owner](WPARAM, LPARAM) -> LRESULT { return ++owner->shownMessages; });
    }
  } windowObject{this};

 private:
  static HRESULT Answer(bool value, VARIANT_BOOL* answer) {
    *answer = value ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
};

using Host = CAxDialogWndT<CEmptyNotificationHandler, FramedStrategyModalDialog>;

CComPtr<CComObject<CTestUIControl>> MakeControl() {
  CComObject<CTestUIControl>* control = nullptr;
  EXPECT_EQ(CComObject<CTestUIControl>::CreateInstance(&control), S_OK);
  // CreateInstance returns an object with no references yet; the CComPtr takes the first one, and
  // the object lives as long as such references do.
  return CComPtr<CComObject<CTestUIControl>>(control);
}

// Runs `act` on the host once it is up and shown.
void WhenUp(CDialog& host, std::function<void(QDialog*)> act, int triesLeft = 100) {
  // The timer fires inside DoModal's own event loop. With triesLeft at 100 the dialog is looked
  // for up to 101 times, 10 ms apart, so for about a second; after that `act` is not run. `host`
  // is held by reference and must outlive the wait, while `act` is copied.
  QTimer::singleShot(10, [&host, act, triesLeft] {
    QDialog* box = host.Dialog();
    if (!box || !box->isVisible()) {
      if (triesLeft > 0) WhenUp(host, act, triesLeft - 1);
      return;
    }
    act(box);
  });
}

TEST(AxHostTest, TheControlGivesCaptionSizeAndStyle) {
  auto control = MakeControl();
  Host host(static_cast<IQueryUIControl*>(control.p), nullptr, nullptr, 0);
  EXPECT_EQ(host.Mode(), 0);
  // The style is checked before DoModal: a control that answers "resizable" trades the fixed modal
  // frame for a sizing one.
  EXPECT_EQ(host.TemplateStyle(), (qzAxTemplateStyle & ~DS_MODALFRAME) | WS_THICKFRAME);
  WhenUp(host, [&](QDialog* box) {
    EXPECT_EQ(box->windowTitle(), "Select Contacts");
    EXPECT_EQ(host.MinimumSize(), QSize(320, 200));
    // No placement and no owner: the screen's middle, not its corner.
    const QPoint middle = box->screen()->availableGeometry().center();
    // The x and y offsets are added together, so 10 across and 6 down still pass but 10 and 7 do
    // not.
    EXPECT_LE((box->frameGeometry().center() - middle).manhattanLength(), 16) << box->pos().x();
    CWnd* child = host.GetDlgItem(qzAxHostChildId);
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->GetSafeHwnd()->isAncestorOf(control->window.get()));
    EXPECT_EQ(control->shownMessages, 1);
    control->caption = "Select People";
    // The event carries no text, so the new title can only come from the host asking get_Caption
    // again.
    control->Fire(kAxEventCaption, {});
    EXPECT_EQ(box->windowTitle(), "Select People");
    control->Fire(kAxEventResult, {CComVariant(7L)});
  });
  EXPECT_EQ(host.DoModal(), 7);
  EXPECT_EQ(host.Mode(), 1);
  // Were the label still a child here, Qt would delete it with the dialog and the control's
  // unique_ptr would delete it again.
  EXPECT_EQ(control->window->parentWidget(), nullptr);  // the control keeps its window
}

TEST(AxHostTest, ADialogWithoutAPlaceOfItsOwnOpensOverTheWindowItWasOpenedFrom) {
  QWidget ownerWindow;
  ownerWindow.setGeometry(330, 240, 420, 320);
  ownerWindow.show();
  CWnd owner;
  owner.Attach(&ownerWindow);
  auto control = MakeControl();
  Host host(static_cast<IQueryUIControl*>(control.p), &owner, nullptr, 0);
  QPoint opened;
  WhenUp(host, [&](QDialog* box) {
    // The position is noted while the dialog is up and compared only after DoModal has returned.
    opened = box->frameGeometry().center();
    control->Fire(kAxEventResult, {CComVariant(1L)});
  });
  EXPECT_EQ(host.DoModal(), 1);
  owner.Detach();
  EXPECT_LE((opened - ownerWindow.frameGeometry().center()).manhattanLength(), 16)
      << opened.x() << "," << opened.y();
}

TEST(AxHostTest, TheTitleBarCloseWaitsForTheControlButItsOwnCloseEventEndsIt) {
  auto control = MakeControl();
  control->mayClose = false;
  Host host(static_cast<IQueryUIControl*>(control.p), nullptr, nullptr, 0);
  WhenUp(host, [&](QDialog* box) {
    box->close();
    EXPECT_TRUE(box->isVisible());
    // mayClose is still false here, so the result event ends the dialog without needing that
    // permission.
    control->Fire(kAxEventResult, {CComVariant(5L)});
  });
  EXPECT_EQ(host.DoModal(), 5);
}

TEST(AxHostTest, EscCancelsOnlyWhenTheControlAllowsIt) {
  auto control = MakeControl();
  control->mayCancel = false;
  Host host(static_cast<IQueryUIControl*>(control.p), nullptr, nullptr, 0);
  WhenUp(host, [&](QDialog* box) {
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_TRUE(box->isVisible());
    // The permission is flipped with the dialog open, so the second Esc works only if the host
    // asks afresh at each key press.
    control->mayCancel = true;
    QTest::keyClick(box, Qt::Key_Escape);
  });
  EXPECT_EQ(host.DoModal(), static_cast<INT_PTR>(IDCANCEL));
}

TEST(AxHostTest, AnErrorObjectCancelsAndOtherObjectsDoNot) {
  auto control = MakeControl();
  Host host(static_cast<IQueryUIControl*>(control.p), nullptr, nullptr, 0);
  WhenUp(host, [&](QDialog* box) {
    // The control itself serves as an object that is no error. The inner cast picks one of its
    // several COM bases, without which the conversion to IUnknown would be ambiguous.
    control->Fire(kAxEventErrorObject, {CComVariant(static_cast<IUnknown*>(static_cast<IQueryUIControl*>(control.p)))});
    // Lets a closing that was merely queued take place, so that the visibility check would notice
    // it.
    QCoreApplication::processEvents();
    EXPECT_TRUE(box->isVisible());
    CComPtr<ICreateErrorInfo> error;
    ASSERT_EQ(CreateErrorInfo(&error), S_OK);
    control->Fire(kAxEventErrorObject, {CComVariant(static_cast<IUnknown*>(error.p))});
  });
  EXPECT_EQ(host.DoModal(), static_cast<INT_PTR>(IDCANCEL));
}

TEST(AxHostTest, APlacementNameRemembersTheWindowUnderThePrefix) {
  const QString key = "SOFTWARE\\Brackwater\\WindowPlacement\\AB:Contacts";
  // Clears what an earlier run may have stored, so the values read below come from this dialog.
  RegDeleteTree(HKEY_CURRENT_USER, key);
  auto control = MakeControl();
  control->placementName = "Contacts";
  Host host(static_cast<IQueryUIControl*>(control.p), nullptr, "AB", 0);
  WhenUp(host, [&](QDialog* box) {
    box->setGeometry(30, 40, 360, 240);
    control->Fire(kAxEventResult, {CComVariant(1L)});
  });
  EXPECT_EQ(host.DoModal(), 1);
  EXPECT_EQ(host.PlacementName(), "AB:Contacts");
  EXPECT_EQ(RegGetString(HKEY_CURRENT_USER, key, "wp.rcNormalPosition.left"), QString("30"));
  // The stored bottom is the top plus the height, 40 + 240 = 280, where QRect::bottom() would give
  // 279.
  EXPECT_EQ(RegGetString(HKEY_CURRENT_USER, key, "wp.rcNormalPosition.bottom"), QString("280"));
}

TEST(AxHostTest, AControlWithoutQueriesClosesWithTheCurrentResult) {
  // An error-info object is used simply as a COM object that does not offer IQueryUIControl.
  CComPtr<ICreateErrorInfo> created;
  ASSERT_EQ(CreateErrorInfo(&created), S_OK);
  Host host(created, nullptr, nullptr, 0);
  WhenUp(host, [](QDialog* box) {
    QTest::keyClick(box, Qt::Key_Escape);  // cannot cancel
    EXPECT_TRUE(box->isVisible());
    box->close();
  });
  EXPECT_EQ(host.DoModal(), static_cast<INT_PTR>(IDOK));
}

}  // namespace
