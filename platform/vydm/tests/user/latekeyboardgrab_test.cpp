// A drop-down of each kind opened from the keyboard on a busy machine.  On
// X the open drop-down takes the keyboard with a grab, and the server tells
// the field's window that it lost the keyboard and the drop-down that it
// has it, both at once; a busy program may read the second well after the
// first.  Here the second is held back a second, as such a machine holds it:
// the drop-down stays open all the while, takes its keys, and Escape closes
// it with the field's value as it was and the keys back in the field.
#include "testsupport/controldropdowns.h"
#include "testsupport/dropdownkeys.h"
#include "testsupport/readiness.h"
#include "testsupport/useractions.h"
#include "vydm/calendarcombo.h"
#include "vydm/controls.h"
#include "vydm/dropdownlist.h"
#include "vydm/gridcontrols.h"
#include "vydm/stringmem.h"

#include <gtest/gtest.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QObject>
#include <QTimer>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace user = vytest::user;

namespace {

// Holds back the server's word that a grab gave a window the keyboard (a
// FocusIn of the grab) and hands it to the program again, through the
// server, `heldMs` later.
class LateGrabFocusIn : public QAbstractNativeEventFilter {
 public:
  explicit LateGrabFocusIn(int heldMs) : heldMs_(heldMs) { QCoreApplication::instance()->installNativeEventFilter(this); }
  ~LateGrabFocusIn() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
  LateGrabFocusIn(const LateGrabFocusIn&) = delete;
  LateGrabFocusIn& operator=(const LateGrabFocusIn&) = delete;

  bool Held() const { return held_; }
  // Whether the held FocusIn reached the program again, or could not, its
  // window gone.
  bool Over() const { return delivered_ || windowGone_; }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_FOCUS_IN) return false;
    const auto* in = static_cast<const xcb_focus_in_event_t*>(message);
    if (in->mode != XCB_NOTIFY_MODE_GRAB) return false;
    if (held_) {
      delivered_ = delivered_ || (event->response_type & 0x80) != 0;
      return false;
    }
    held_ = true;
    std::array<char, 32> copy{};
    std::memcpy(copy.data(), in, sizeof *in);
    const xcb_window_t window = in->event;
    QTimer::singleShot(heldMs_, &timers_, [this, copy, window] {
      auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
      xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
      if (!connection) return;
      const xcb_void_cookie_t sent =
          xcb_send_event_checked(connection, 0, window, XCB_EVENT_MASK_FOCUS_CHANGE, copy.data());
      // A window gone meanwhile (its drop-down closed) takes nothing.
      if (xcb_generic_error_t* error = xcb_request_check(connection, sent)) {
        std::free(error);
        windowGone_ = true;
      }
    });
    return true;
  }

 private:
  int heldMs_;
  QObject timers_;  // the hand-back ends with the watch
  bool held_ = false;
  bool delivered_ = false;
  bool windowGone_ = false;
};

// A form of one field of each kind that drops down.
class LateKeyboardGrab : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) GTEST_SKIP() << "no X server";
    window.resize(320, 200);
    windowWnd.Attach(&window);
    form.AppendRow({"", "B-2", "01/05/2026", "Bolts"});
    form.MoveToTop();
    codes.AppendRow({"A-1", "Code A-1"});
    codes.AppendRow({"B-2", "Code B-2"});
    codesGrid = std::make_unique<vydmGridWnd>(&windowWnd, 0, vydmControlAttribs(0, 0, 200, 120, WS_POPUP),
                                              vydmGridAttribs(), &codes);
    auto* list = Keep(new vydmDropDownList(&windowWnd, 101, At(10), true));
    for (const char* item : {"Open", "Pending", "Closed"}) list->AddString(item);
    list->SetText("Pending");
    auto* code = Keep(new vydmDBComboBox(&windowWnd, 102, At(40), Column("CODE"), codesGrid.get()));
    code->ImplControl()->SetDisplayColumn("CODE");
    Keep(new vydmCalendarCombo(&windowWnd, 103, At(70), Column("DUE")));
    Keep(new vydmMultiLineEditCombo(&windowWnd, 104, At(100), Column("NOTE"), 60));
    ASSERT_TRUE(user::ShowActive(&window));
  }
  void TearDown() override {
    fields.clear();
    codesGrid.reset();
    (void)windowWnd.Detach();
  }

  vydmDEXProxy Column(const char* column) { return vydmDEXProxy(&form, form.IndexForColumn(column)); }
  static vydmControlAttribs At(int y) { return vydmControlAttribs(10, y, 260, 24); }
  template <class Control>
  Control* Keep(Control* control) {
    fields.emplace_back(control);
    return control;
  }

  QWidget window;
  CWnd windowWnd;
  vydmStringMemDataSource form{0, {"STATE", "CODE", "DUE", "NOTE"}, {}, "form"};
  vydmStringMemDataSource codes{0, {"CODE", "DESC"}, {}, "codes"};
  std::unique_ptr<vydmGridWnd> codesGrid;
  std::vector<std::unique_ptr<CWnd>> fields;
};

TEST_F(LateKeyboardGrab, ADropDownOfEachKindStaysOpenTillTheProgramLearnsItHasTheKeyboard) {
  const char* names[] = {"a list", "a look-up", "a date", "a text of several lines"};
  for (size_t at = 0; at < fields.size(); ++at) {
    const user::DropDownField field = user::FormDropDown(fields[at].get(), QString::fromLatin1(names[at]));
    SCOPED_TRACE(names[at]);
    field.reach();
    ASSERT_TRUE(user::WaitFor(field.focused)) << "the keys are in " << user::Describe(user::FocusWidget());
    const QString before = field.value();
    const LateGrabFocusIn late(1000);
    user::Key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(user::WaitFor([&late] { return late.Held(); })) << "the drop-down took no keyboard grab";
    ASSERT_TRUE(user::WaitFor([&late] { return late.Over(); })) << "the held FocusIn never came back";
    EXPECT_TRUE(field.open()) << "the drop-down closed before the program learnt it has the keyboard";
    if (!field.open()) continue;
    user::Key(Qt::Key_Escape);
    EXPECT_TRUE(user::WaitFor([&field] { return !field.open(); })) << "Escape does not close the drop-down";
    EXPECT_EQ(field.value(), before);
    EXPECT_TRUE(user::WaitFor(field.focused)) << "after Escape the keys are in " << user::Describe(user::FocusWidget());
  }
}

}  // namespace
