#include "testsupport/plantedsaves.h"

#include "testsupport/hangbound.h"
#include "testsupport/plantings.h"
#include "testsupport/readiness.h"
#include "testsupport/replacedfiles.h"
#include "testsupport/useractions.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>

namespace vytest {

namespace {

// Answers each message box as it comes up (a save may say its failure in
// more than one: the key factory's, then the entry's), keeping what each
// said.
class BoxAnswers {
 public:
  BoxAnswers() {
    poll_.setInterval(kPollMs);
    QObject::connect(&poll_, &QTimer::timeout, [this] { AnswerShown(); });
    poll_.start();
  }
  const QStringList& Said() const { return said_; }

 private:
  static constexpr int kPollMs = 50;
  // Answered from a call of its own, so that the watch goes on while the
  // answer's handling opens the next box (a timer's call is not made again
  // while it runs).
  void AnswerShown() {
    // A box is answered once it has the keys, as a person answers it.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || box == answering_ || !box->isVisible() || !box->isActiveWindow()) return;
    answering_ = box;
    said_ << box->windowTitle() + QStringLiteral(": ") + box->text();
    const QPointer<QMessageBox> answered(box);
    QTimer::singleShot(0, &poll_, [answered] {
      if (answered && answered->isVisible()) user::ClickButton(answered, QStringLiteral("OK"));
    });
  }

  // A box up meanwhile is one this answers, however long a busy machine
  // makes it wait for the keys.
  const user::ArmedWatch armed_;
  QTimer poll_;
  QPointer<QMessageBox> answering_;
  QStringList said_;
};

// One save with `planting` at `journal`, its boxes answered, then made
// again once the name is clear.
void SaveThrough(const QString& journal, const PlantedFile& file, const Planting& planting, const ThirdMembersFile& hers,
                 const QString& text, const RowSaver& window) {
  const HangBound bound("a save with " + std::string(planting.what) + " at " + journal.toStdString());
  ASSERT_NO_FATAL_FAILURE(window.type(text));
  ASSERT_TRUE(PlantAt(journal, planting, hers));
  {
    const BoxAnswers boxes;
    window.save();
    ASSERT_TRUE(user::WaitFor([&] { return !boxes.Said().isEmpty() || !window.keeps(text); }))
        << "the save neither said why nor went through";
    EXPECT_TRUE(user::WaitForNoModal());
    if (boxes.Said().isEmpty()) {
      EXPECT_FALSE(file.surelyMet) << "saved, though " << planting.what << " stands in the way";
    } else {
      const bool named = boxes.Said().front().contains(QStringLiteral("\"%1\"").arg(journal)) &&
                         boxes.Said().front().contains(planting.what);
      EXPECT_TRUE(named || (file.unnamed && std::strcmp(file.unnamed, planting.what) == 0))
          << boxes.Said().join(u'\n').toStdString();
      EXPECT_FALSE(boxes.Said().join(u'\n').contains(QStringLiteral("unexpected"))) << boxes.Said().join(u'\n').toStdString();
      EXPECT_TRUE(window.keeps(text)) << "the typed row is gone";
    }
    EXPECT_EQ(ContentOf(hers.path), hers.content) << "written through " << planting.what;
  }
  ASSERT_TRUE(ClearPlanting(journal));
  const BoxAnswers boxes;
  if (window.keeps(text)) window.save();
  EXPECT_TRUE(user::WaitFor([&] { return window.stored(text); })) << "not saved once the name was clear";
  EXPECT_TRUE(boxes.Said().isEmpty()) << boxes.Said().join(u'\n').toStdString();
}

}  // namespace

void SaveThroughEachPlanting(const std::vector<PlantedFile>& files, const RowSaver& window) {
  const ThirdMembersFile hers = MakeThirdMembersFile();
  ASSERT_FALSE(hers.path.isEmpty());
  int rows = 0;
  for (const PlantedFile& file : files) {
    const QString journal = QFileInfo(file.path).canonicalFilePath() + QStringLiteral("-journal");
    for (const Planting& planting : kPlantings) {
      SCOPED_TRACE(QFileInfo(file.path).fileName().toStdString() + " with " + planting.what + " at its journal");
      const QString text = QStringLiteral("Row %1").arg(++rows);
      SaveThrough(journal, file, planting, hers, text, window);
      if (!::testing::Test::HasFailure()) continue;
      (void)ClearPlanting(journal);  // what a failed step left in the way of the next
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

void SaveAfterEachReplace(const std::vector<PlantedFile>& files, const RowSaver& window) {
  int rows = 0;
  for (const PlantedFile& file : files) {
    if (!file.surelyMet) continue;
    SCOPED_TRACE(QFileInfo(file.path).fileName().toStdString() + " replaced");
    const HangBound bound("a save after " + file.path.toStdString() + " was replaced");
    const QString text = QStringLiteral("Replaced %1").arg(++rows);
    ASSERT_NO_FATAL_FAILURE(window.type(text));
    const ReplacedFile replaced(file.path);
    ASSERT_TRUE(replaced.Done());
    const BoxAnswers boxes;
    window.save();
    EXPECT_TRUE(user::WaitFor([&] { return !boxes.Said().isEmpty() || window.stored(text); }));
    EXPECT_TRUE(user::WaitForNoModal());
    EXPECT_TRUE(boxes.Said().isEmpty()) << boxes.Said().join(u'\n').toStdString();
    EXPECT_TRUE(window.stored(text)) << "not in the file at the name";
    EXPECT_TRUE(replaced.Untouched()) << "written into the file replaced";
    if (::testing::Test::HasFailure()) return;  // the row left unsaved would be saved by the next
  }
}

}  // namespace vytest
