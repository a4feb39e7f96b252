// A frame and the end of the program, as the host's Quit meets it: asked
// whether it agrees to the end (WM_QUERYENDSESSION), a frame asks what its
// close asks; the close that follows an end it agreed to asks nothing more,
// but once the end is called off (WM_ENDSESSION with FALSE, another window
// having refused) its next close asks again.  A close or an end that leaves the frame open gives the keys
// back to the field where they rested, off the button the question put them
// on, unless the frame put them in a field of its own.

#include "mfc/afxframe.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

constexpr UINT kFrame = 4201;

void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

TEST(FrameEnd, AFrameThatAgreedToAnEndCalledOffAsksAgainAtItsNextClose) {
  for (const BOOL endGoesAhead : {TRUE, FALSE}) {
    SCOPED_TRACE(endGoesAhead ? "the end goes ahead" : "the end is called off");
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->LoadFrame(kFrame, 0));
    int asked = 0;
    frame->SetCanClose([&asked] { return ++asked > 0; });
    const QPointer<QWidget> window = frame->GetSafeHwnd();
    window->show();
    EXPECT_EQ(frame->SendMessage(WM_QUERYENDSESSION), TRUE);
    EXPECT_EQ(asked, 1);
    (void)frame->SendMessage(WM_ENDSESSION, endGoesAhead);
    window->close();  // as its title bar, or Quit once every window agreed, closes it
    EXPECT_EQ(asked, endGoesAhead ? 1 : 2);
    EXPECT_FALSE(window && window->isVisible()) << "the frame stayed open";
    FlushDeletes();
  }
}

// A frame whose client holds two fields and a Close button; its close asks
// through `question`, which may move the keys.
class FrameWithFields {
 public:
  FrameWithFields() {
    frame_ = new CFrameWnd;
    if (!frame_->LoadFrame(kFrame, 0)) return;
    auto* client = new QWidget;
    auto* layout = new QHBoxLayout(client);
    field = new QLineEdit;
    other = new QLineEdit;
    close = new QPushButton(QStringLiteral("&Close"));
    for (QWidget* control : {static_cast<QWidget*>(field), static_cast<QWidget*>(other), static_cast<QWidget*>(close)})
      layout->addWidget(control);
    frame_->MainWindow()->setCentralWidget(client);
    frame_->SetCanClose([this] { return question(); });
  }
  ~FrameWithFields() {
    if (frame_ && frame_->GetSafeHwnd()) frame_->DestroyWindow();
    FlushDeletes();
  }
  FrameWithFields(const FrameWithFields&) = delete;
  FrameWithFields& operator=(const FrameWithFields&) = delete;

  CFrameWnd* Frame() const { return frame_; }
  QWidget* Window() const { return frame_->GetSafeHwnd(); }

  QPointer<QLineEdit> field;
  QPointer<QLineEdit> other;
  QPointer<QPushButton> close;
  std::function<bool()> question;

 private:
  CFrameWnd* frame_ = nullptr;
};

TEST(FrameEnd, AFrameLeftOpenGivesTheKeysBackWhereTheyRested) {
  const struct {
    const char* how;
    bool tabbedToClose;    // the keys rested on Close: the person took them there with Tab
    bool questionPutsRight;  // the question put the keys in the other field to have it put right
    std::function<void(CFrameWnd&)> leaveOpen;
  } cases[] = {
      {"a close refused", false, false, [](CFrameWnd& frame) { frame.GetSafeHwnd()->close(); }},
      {"an end refused", false, false, [](CFrameWnd& frame) { (void)frame.SendMessage(WM_QUERYENDSESSION); }},
      {"an end agreed to, then called off", false, false,
       [](CFrameWnd& frame) {
         (void)frame.SendMessage(WM_QUERYENDSESSION);
         (void)frame.SendMessage(WM_ENDSESSION, FALSE);
       }},
      {"a close refused, the keys tabbed to Close", true, false,
       [](CFrameWnd& frame) { frame.GetSafeHwnd()->close(); }},
      {"a close refused for a field to put right", false, true,
       [](CFrameWnd& frame) { frame.GetSafeHwnd()->close(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    FrameWithFields frame;
    ASSERT_NE(frame.Frame()->GetSafeHwnd(), nullptr);
    frame.Window()->show();
    frame.Window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.Window()));
    QTest::mouseClick(frame.field, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), frame.field);
    if (c.tabbedToClose) {
      QTest::keyClick(frame.field, Qt::Key_Tab);
      QTest::keyClick(frame.other, Qt::Key_Tab);
      ASSERT_EQ(QApplication::focusWidget(), frame.close);
    }
    const bool agrees = QString::fromLatin1(c.how).contains(QStringLiteral("agreed"));
    frame.question = [&frame, &c, agrees] {
      // The window checks the field left on its way to Close, then asks.
      frame.close->setFocus(Qt::OtherFocusReason);
      if (c.questionPutsRight) frame.other->setFocus(Qt::OtherFocusReason);
      return agrees;
    };
    c.leaveOpen(*frame.Frame());
    ASSERT_TRUE(frame.Window()->isVisible()) << "the frame closed";
    const QWidget* expected = c.questionPutsRight ? static_cast<QWidget*>(frame.other)
                              : c.tabbedToClose   ? static_cast<QWidget*>(frame.close)
                                                  : static_cast<QWidget*>(frame.field);
    EXPECT_EQ(QApplication::focusWidget(), expected);
  }
}

}  // namespace
