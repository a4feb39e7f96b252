// A control task of the desktop: the control is made by its class, shows
// its window in a task frame of its own under its caption, with the
// program's icon and at least at its preferred size, decides whether the frame may close, closes it
// through its events, and keeps its window when the frame goes.  A control
// that cannot be made is said so.
#include "host/controltask.h"
#include "host/vytaskentry.h"

#include "com/atlbase.h"
#include "com/connpt.h"
#include "com/errorinfo.h"
#include "com/runtime.h"
#include "mfc/dlgtemplate.h"
#include "mfc/icons.h"
#include "suite/vyAxControlUI.h"
#include "win/module.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

extern CComModule theModule;  // the program's, from the suite's test support

namespace {

constexpr CLSID kTestControlClass = MakeGuid("6D1C6A0E-3F1B-4C55-9A7E-2B8D4F60A913");
constexpr char kTestControl[] = "{6D1C6A0E-3F1B-4C55-9A7E-2B8D4F60A913}";

class CTestControl;
using EventsPoint = IConnectionPointImpl<CTestControl, &DIID__IAxControlUIEvents>;

// A control that answers the host's questions from its fields and fires
// its events when the test says so.
class CTestControl : public CComObjectRootEx<CComSingleThreadModel>,
                     public CComCoClass<CTestControl, &kTestControlClass>,
                     public IQueryUIControl,
                     public IConnectionPointContainerImpl<CTestControl, EventsPoint>,
                     public EventsPoint {
 public:
  VY_COM_INTERFACES(CTestControl, VY_COM_ENTRY(IQueryUIControl), VY_COM_ENTRY(IConnectionPointContainer))

  CTestControl() { last = this; }
  ~CTestControl() {
    if (last == this) last = nullptr;
    delete window.data();  // the control's own
  }

  HRESULT get_MayClose(VARIANT_BOOL* answer) override {
    ++closeQuestions;
    *answer = mayClose ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT get_Resizable(VARIANT_BOOL* answer) override {
    *answer = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT get_PlacementName(BSTR* name, VARIANT_BOOL* use) override {
    *name = nullptr;
    *use = VARIANT_FALSE;
    return S_OK;
  }
  HRESULT get_PreferredSize(long* unit, long* width, long* height, VARIANT_BOOL* valid) override {
    *unit = 1;  // dialog units
    *width = 200;
    *height = 100;
    *valid = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT get_Caption(BSTR* text) override {
    *text = SysAllocStringFromQString(caption);
    return S_OK;
  }
  HRESULT get_Window(HWND* out) override {
    *out = window.data();
    return S_OK;
  }
  HRESULT get_MayCancel(VARIANT_BOOL* answer) override {
    *answer = VARIANT_FALSE;
    return S_OK;
  }

  void Fire(DISPID id, CComVariant argument) {
    DISPPARAMS params{&argument, nullptr, 1, 0};
    for (const CComPtr<IDispatch>& sink : EventsPoint::SinksAs<IDispatch>())
      (void)sink->Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
  }

  static inline CTestControl* last = nullptr;
  bool mayClose = true;
  int closeQuestions = 0;
  QString caption = QStringLiteral("Test Log");
  QPointer<QLabel> window = new QLabel(QStringLiteral("the control's window"));
};

QList<QMainWindow*> Frames() {
  QList<QMainWindow*> frames;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* frame = qobject_cast<QMainWindow*>(window);
    if (frame && frame->isVisible() && frame->objectName() == QStringLiteral("qzTaskFrame")) frames << frame;
  }
  return frames;
}

class ControlTaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(S_OK, CoInitialize(nullptr));
    CComObjectNoLock<CComClassFactory>* made = nullptr;
    ASSERT_EQ(S_OK, CComObjectNoLock<CComClassFactory>::CreateInstance(&made));
    factory_ = made;
    made->SetCreator(&CTestControl::CreateInstance, &theModule);
    ASSERT_EQ(S_OK, CoRegisterClassObject(kTestControlClass, factory_, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                          &cookie_));
  }
  void TearDown() override {
    for (QMainWindow* frame : Frames()) frame->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    (void)CoRevokeClassObject(cookie_);
    factory_.Release();
    CoUninitialize();
  }
  // Opens the control of the task and answers its frame.
  QMainWindow* Open(const char* control = kTestControl) {
    const vyTaskEntry task{4100, u"Test Log", nullptr, control};
    if (!vyControlTaskFrame::Open(task, nullptr) || Frames().size() != 1) return nullptr;
    return Frames().front();
  }

 private:
  CComPtr<IClassFactory> factory_;
  DWORD cookie_ = 0;
};

TEST_F(ControlTaskTest, TheControlsWindowFillsAFrameUnderItsCaptionAtLeastAtItsSize) {
  QMainWindow* frame = Open();
  ASSERT_NE(frame, nullptr);
  CTestControl* control = CTestControl::last;
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(frame->windowTitle(), QStringLiteral("Test Log"));
  EXPECT_EQ(frame->centralWidget(), control->window.data());
  const QSize preferred = vyMapDialogRect(QRect(0, 0, 200, 100)).size();
  EXPECT_EQ(control->window->minimumSize(), preferred);
  EXPECT_GE(control->window->width(), preferred.width());
  control->caption = QStringLiteral("Test Log - Job 7");
  control->Fire(kAxEventCaption, CComVariant());
  EXPECT_EQ(frame->windowTitle(), QStringLiteral("Test Log - Job 7"));
}

// The frame's title bar shows the program's icon (its icon 1), as every
// task frame does.
TEST_F(ControlTaskTest, TheFrameShowsTheProgramsIcon) {
  HMODULE program = GetModuleHandleA(nullptr);
  const HICON kept = LoadIconA(program, 1);
  const QIcon before = kept ? *kept : QIcon();
  QPixmap picture(16, 16);
  picture.fill(Qt::darkCyan);
  vyRegisterIcon(program, 1, QIcon(picture));
  QMainWindow* frame = Open();
  if (before.isNull()) {
    vyUnregisterIcon(program, 1);
  } else {
    vyRegisterIcon(program, 1, before);
  }
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->windowIcon().pixmap(16).toImage(), picture.toImage());
}

TEST_F(ControlTaskTest, TheControlDecidesWhetherTheFrameClosesButItsOwnCloseIsNotAsked) {
  QPointer<QMainWindow> frame = Open();
  ASSERT_NE(frame, nullptr);
  CComPtr<IUnknown> control(static_cast<IQueryUIControl*>(CTestControl::last));
  CTestControl* test = CTestControl::last;
  test->mayClose = false;
  frame->close();
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(test->closeQuestions, 1);
  // The log's Close button: the control asks for the frame to close.
  test->Fire(kAxEventResult, CComVariant(8L));
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(frame.isNull());
  EXPECT_EQ(test->closeQuestions, 1);
  // The control keeps its window, and ends it itself.
  ASSERT_TRUE(test->window);
  EXPECT_EQ(test->window->parentWidget(), nullptr);
}

TEST_F(ControlTaskTest, AnErrorObjectClosesTheFrameAndOtherObjectsDoNot) {
  QPointer<QMainWindow> frame = Open();
  ASSERT_NE(frame, nullptr);
  CTestControl* test = CTestControl::last;
  test->mayClose = false;
  test->Fire(kAxEventErrorObject, CComVariant(static_cast<IUnknown*>(static_cast<IQueryUIControl*>(test))));
  QCoreApplication::sendPostedEvents();
  EXPECT_FALSE(frame.isNull());
  CComPtr<ICreateErrorInfo> error;
  ASSERT_EQ(S_OK, CreateErrorInfo(&error));
  test->Fire(kAxEventErrorObject, CComVariant(static_cast<IUnknown*>(error.p)));
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(frame.isNull());
}

TEST_F(ControlTaskTest, AControlThatCannotBeMadeIsSaidSo) {
  QString said;
  QTimer::singleShot(0, [&said] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      said = box->text();
      box->close();
    }
  });
  EXPECT_EQ(Open("Brackwater.Nowhere.Control"), nullptr);
  EXPECT_TRUE(said.startsWith(QStringLiteral("The task \"Test Log\" cannot be opened"))) << said.toStdString();
  EXPECT_TRUE(Frames().isEmpty());
}

}  // namespace
