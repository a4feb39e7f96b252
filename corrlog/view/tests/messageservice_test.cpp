// The message service as the add-ins and the entry form call it: a message
// in a topmost box of the caller's style, with a Help button and context only
// when the caller gives help ids, terms replaced, and the button pressed as
// the answer; an error message followed by the description of its HRESULT
// under "Corvell", and the suite's abort HRESULT ending in the abort, not in
// a box.
#include "com/atlbase.h"
#include "com/bstr.h"
#include "com/runtime.h"
#include "corrlog/view/Letterview_i.h"
#include "mfc/msgbox.h"
#include "testsupport/testenv.h"
#include "testsupport/useractions.h"
#include "vycommon/abort.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// What a box showed.
struct Shown {
  QString caption;
  QString text;
  UINT style = 0;
  UINT helpContext = 0;
  bool hasHelp = false;
  bool topmost = false;
};

// Answers the next box with `button` once it is up, noting what it showed.
void AnswerNextBox(Shown* shown, QMessageBox::StandardButton button) {
  // The handler has to be armed before the call that shows the box: a modal box holds its caller
  // until it is answered, so nothing after that call could press the button. It keeps the pointer
  // `shown`, which must therefore still be alive when the box comes up.
  vytest::user::OnNextModalThat(
      [](QWidget* modal) { return modal->objectName() == QStringLiteral("afxMessageBox"); },
      [shown, button](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // A failed assertion here leaves only the lambda, not the test that armed it.
        ASSERT_NE(box, nullptr);
        shown->caption = box->windowTitle();
        shown->text = box->text();
        // Style and help context travel as dynamic properties of the box; a property that was not
        // set reads as 0, the same as an explicit 0.
        shown->style = box->property("afxStyle").toUInt();
        shown->helpContext = box->property("afxHelpContext").toUInt();
        shown->hasHelp = box->button(QMessageBox::Help) != nullptr;
        shown->topmost = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        vytest::SaveScreenshot(box, QStringLiteral("DisplayAFXMessage.png"));
        // The click comes last because it ends the box; everything to be noted, the screenshot
        // included, is taken while it is still up.
        box->button(button)->click();
      });
}

QString Component(const char* name) {
  return QDir(vytest::ComponentFolder()).filePath(QString::fromLatin1(name) + QStringLiteral(".so"));
}

class MessageService : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order matters: COM is started first, the libraries are registered next, and only then
    // can the class id be resolved to the service.
    ASSERT_EQ(S_OK, CoInitialize(nullptr));
    ASSERT_EQ(S_OK, RegisterServerLibrary(Component("vyComUtils")));
    ASSERT_EQ(S_OK, RegisterServerLibrary(Component("Letterview")));
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_DisplayAFXMessage, nullptr, CLSCTX_INPROC_SERVER, &service_));
  }
  void TearDown() override {
    // The service is released first, since a live reference would keep its library in use, and COM
    // is shut down only after the last interface pointer is gone.
    service_.Release();
    CoFreeUnusedLibraries();
    CoUninitialize();
  }
  CComPtr<IDisplayAFXMessage> service_;
};

TEST_F(MessageService, AMessageWithHelpIdsHasHelpAndItsContext) {
  Shown shown;
  AnswerNextBox(&shown, QMessageBox::Ok);
  short result = 0;
  ASSERT_EQ(S_OK, service_->ShowMessage(CComBSTR(u"Job Not Found\n\nJob 12 does not exist."), MB_ICONSTOP, 605, 1707,
                                        &result));
  EXPECT_EQ(static_cast<short>(IDOK), result);
  EXPECT_TRUE(shown.hasHelp);
  EXPECT_TRUE(shown.topmost);
  EXPECT_EQ((602u << 16) | 1707u, shown.helpContext);
  // The caller passed only MB_ICONSTOP; the service itself adds the topmost flag and, because help
  // ids were given, the help flag.
  EXPECT_EQ(MB_ICONSTOP | MB_TOPMOST | MB_HELP, shown.style);
  EXPECT_EQ(QStringLiteral("Job Not Found\n\nJob 12 does not exist."), shown.text);
  EXPECT_EQ(QStringLiteral("Corvell"), shown.caption);  // the library's name, not the program's
}

TEST_F(MessageService, AMessageWithoutHelpIdsHasNoHelpAndAnswersTheButtonPressed) {
  struct Case {
    UINT style;
    QMessageBox::StandardButton press;
    short answer;
  };
  // Each case presses a different button, so a service that answered with a fixed value would
  // fail: No gives IDNO, Yes gives IDYES, Cancel gives IDCANCEL.
  for (const Case& c : {Case{MB_YESNO | MB_ICONQUESTION, QMessageBox::No, IDNO},
                        Case{MB_YESNOCANCEL, QMessageBox::Yes, IDYES}, Case{MB_OKCANCEL, QMessageBox::Cancel, static_cast<short>(IDCANCEL)}}) {
    Shown shown;
    AnswerNextBox(&shown, c.press);
    short result = 0;
    // The second help id is 0 here while the first is still 605, which shows that the first alone
    // brings neither a Help button nor a context.
    ASSERT_EQ(S_OK, service_->ShowMessage(CComBSTR(u"Save Changes?"), static_cast<unsigned short>(c.style), 605, 0,
                                          &result));
    EXPECT_EQ(c.answer, result);
    EXPECT_FALSE(shown.hasHelp);
    EXPECT_EQ(0u, shown.helpContext);
  }
}

TEST_F(MessageService, TerminologyCodesAreReplacedAndANullTextShowsAnEmptyBox) {
  Shown shown;
  AnswerNextBox(&shown, QMessageBox::Ok);
  short result = 0;
  ASSERT_EQ(S_OK, service_->ShowMessage(CComBSTR(u"The <16> is closed."), MB_OK, 0, 0, &result));
  // Only the disappearance of the code is checked, not the word put in its place, so the test does
  // not depend on the wording of the terminology.
  EXPECT_FALSE(shown.text.contains(QStringLiteral("<16>"))) << shown.text.toStdString();
  // One arming answers one box, so the second message needs its own; it overwrites the same
  // `shown`, and the text checked below is that of the second box.
  AnswerNextBox(&shown, QMessageBox::Ok);
  ASSERT_EQ(S_OK, service_->ShowMessage(nullptr, MB_OK, 0, 0, &result));
  EXPECT_EQ(QString(), shown.text);
  EXPECT_EQ(static_cast<short>(IDOK), result);
}

TEST_F(MessageService, AnErrorIsShownWithTheDescriptionOfItsResult) {
  struct Case {
    HRESULT hr;
    QString expected;
  };
  const QString message = QStringLiteral("Unable to save Correspondence Log entry.");
  // The first result has a description of its own, while E_ACCESSDENIED gets the general sentence
  // about Customer Support. In both, two spaces part the message from what follows.
  const Case cases[] = {
      {static_cast<HRESULT>(0x80440331u),
       message + QStringLiteral("  The data-file layer could not carry out the request.")},
      {E_ACCESSDENIED,
       message + QStringLiteral("  If the problem continues, note the message and contact Customer Support.")},
  };
  for (const Case& c : cases) {
    Shown shown;
    AnswerNextBox(&shown, QMessageBox::Ok);
    ASSERT_EQ(S_OK, service_->DisplayHRErrorMessage(CComBSTR(message), c.hr));
    EXPECT_EQ(QStringLiteral("Corvell"), shown.caption);
    EXPECT_EQ(c.expected, shown.text);
    EXPECT_FALSE(shown.hasHelp);
  }
}

// Kept at namespace scope because the handler is a plain function with no object of its own to
// store the text in.
QString abortedWith;
void RecordAbort(short, const QString& text, const QString&, short) { abortedWith = text; }

// The abort handler the module found when it loaded gets the abort.
TEST(MessageServiceAbort, TheAbortResultEndsInTheSuitesAbortWithoutABox) {
  // Set before the service is created below, since a handler installed after the module had loaded
  // would not be the one it found.
  const x_abort_handler before = x_set_abort_handler(&RecordAbort);
  ASSERT_EQ(S_OK, CoInitialize(nullptr));
  ASSERT_EQ(S_OK, RegisterServerLibrary(Component("Letterview")));
  {
    // The inner block ends the service's life before CoFreeUnusedLibraries and CoUninitialize run.
    CComPtr<IDisplayAFXMessage> service;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_DisplayAFXMessage, nullptr, CLSCTX_INPROC_SERVER, &service));
    bool boxShown = false;
    // The timer fires only when events are processed: within the call below if a box ran its own
    // loop there, otherwise in processEvents.
    QTimer::singleShot(0, [&] {
      for (QWidget* widget : QApplication::topLevelWidgets()) boxShown |= widget->objectName() == QStringLiteral("afxMessageBox");
    });
    // RecordAbort returns instead of ending the process, so the call comes back and its S_OK can
    // be checked.
    EXPECT_EQ(S_OK, service->DisplayHRErrorMessage(CComBSTR(u"The files are damaged."), static_cast<HRESULT>(0x80440200u)));
    // Runs the pending timer now, while `boxShown`, which it holds by reference, still exists.
    QApplication::processEvents();
    EXPECT_FALSE(boxShown);
    EXPECT_EQ(QStringLiteral("The files are damaged."), abortedWith);
  }
  CoFreeUnusedLibraries();
  CoUninitialize();
  (void)x_set_abort_handler(before);
}

}  // namespace
