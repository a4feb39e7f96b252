#include "testsupport/plantedsaves.h"

#include "testsupport/eventwait.h"
#include "testsupport/hangbound.h"
#include "testsupport/heldfiles.h"
#include "testsupport/plantings.h"
#include "testsupport/readiness.h"
#include "testsupport/replacedfiles.h"
#include "testsupport/useractions.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace vytest {

namespace {

// Answers each message box as it comes up (a save may say its failure in
// more than one: the key factory's, then the entry's), keeping what each
// said.
class BoxAnswers {
 public:
  BoxAnswers() {
    sinceMade_.start();
    poll_.setInterval(kPollMs);
    QObject::connect(&poll_, &QTimer::timeout, [this] { AnswerShown(); });
    poll_.start();
  }
  const QStringList& Said() const { return said_; }
  // How long after this was made the first box came up.
  std::chrono::milliseconds FirstCameAfter() const { return firstCameAfter_; }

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
    if (said_.isEmpty()) firstCameAfter_ = std::chrono::milliseconds(sinceMade_.elapsed());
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
  QElapsedTimer sinceMade_;
  std::chrono::milliseconds firstCameAfter_{0};
};

// The busy wait of a save whose box is timed: the box comes once the wait
// is over, and before a second wait could be.
void ExpectOneWholeWait(std::optional<std::chrono::milliseconds> wait, std::chrono::milliseconds cameAfter) {
  if (!wait) return;
  EXPECT_GE(cameAfter, *wait) << "the box came before the wait was over";
  EXPECT_LT(cameAfter, 2 * *wait) << "the save waited more than once";
}

// One save with `obstacle` in its way, its boxes answered, then made again
// once it is taken away.
void SaveThrough(const InTheWay& obstacle, const PlantedFile& file, const QString& text, const RowSaver& window,
                 std::optional<std::chrono::milliseconds> wholeWait = std::nullopt) {
  const HangBound bound("a save with " + obstacle.what);
  ASSERT_NO_FATAL_FAILURE(window.type(text));
  ASSERT_TRUE(obstacle.put()) << obstacle.what;
  {
    const BoxAnswers boxes;
    RunAsAnActOfTheEventLoop(window.save);
    ASSERT_TRUE(user::WaitFor([&] { return !boxes.Said().isEmpty() || !window.keeps(text); }))
        << "the save neither said why nor went through";
    EXPECT_TRUE(user::WaitForNoModal());
    if (boxes.Said().isEmpty()) {
      EXPECT_FALSE(file.surelyMet) << "saved, though " << obstacle.what;
    } else {
      const QStringList mustName = obstacle.namedInEveryBox ? boxes.Said() : boxes.Said().mid(0, 1);
      for (const QString& said : mustName) EXPECT_TRUE(obstacle.named(said)) << boxes.Said().join(u'\n').toStdString();
      EXPECT_FALSE(boxes.Said().join(u'\n').contains(QStringLiteral("unexpected"))) << boxes.Said().join(u'\n').toStdString();
      EXPECT_TRUE(window.keeps(text)) << "the typed row is gone";
      ExpectOneWholeWait(wholeWait, boxes.FirstCameAfter());
    }
    obstacle.untouched();
  }
  ASSERT_TRUE(obstacle.clear()) << obstacle.what;
  const BoxAnswers boxes;
  if (window.keeps(text)) window.save();
  EXPECT_TRUE(user::WaitFor([&] { return window.stored(text); })) << "not saved once it was gone";
  EXPECT_TRUE(boxes.Said().isEmpty()) << boxes.Said().join(u'\n').toStdString();
}

// The save with each of `obstacles` in turn, a row of its own each.
void SaveThroughEach(const std::vector<std::pair<PlantedFile, InTheWay>>& obstacles, const RowSaver& window) {
  int rows = 0;
  for (const auto& [file, obstacle] : obstacles) {
    SCOPED_TRACE(obstacle.what);
    const QString text = QStringLiteral("Row %1").arg(++rows);
    SaveThrough(obstacle, file, text, window);
    if (!::testing::Test::HasFailure()) continue;
    (void)obstacle.clear();  // what a failed step left in the way of the next
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace

InTheWay PlantingAt(const QString& journal, const PlantedFile& file, const Planting& planting,
                    const ThirdMembersFile& hers) {
  return {QFileInfo(file.path).fileName().toStdString() + " with " + planting.what + " at its journal " +
              journal.toStdString(),
          [=, &planting] { return PlantAt(journal, planting, hers); },
          [journal] { return ClearPlanting(journal); },
          [=, &planting](const QString& said) {
            const bool named = said.contains(QStringLiteral("\"%1\"").arg(journal)) && said.contains(planting.what);
            return named || (file.unnamed && std::strcmp(file.unnamed, planting.what) == 0);
          },
          [hers, &planting] { EXPECT_EQ(ContentOf(hers.path), hers.content) << "written through " << planting.what; }};
}

InTheWay HoldOf(const PlantedFile& file, Hold kind) {
  const QString path = QFileInfo(file.path).canonicalFilePath();
  auto held = std::make_shared<std::unique_ptr<OtherProgramsHold>>();
  return {std::string("another program's ") + HoldWords(kind) + " on " + path.toStdString(),
          [path, held, kind] {
            *held = std::make_unique<OtherProgramsHold>(path, kind);
            return (*held)->Holds();
          },
          [held] {
            held->reset();
            return true;
          },
          [path](const QString& said) {
            return said.contains(path) && (said.contains(QStringLiteral("another program is writing it")) ||
                                           said.contains(QStringLiteral("is busy")));
          },
          [] {},
          true};
}

void SaveThroughEachPlanting(const std::vector<PlantedFile>& files, const RowSaver& window) {
  const ThirdMembersFile hers = MakeThirdMembersFile();
  ASSERT_FALSE(hers.path.isEmpty());
  std::vector<std::pair<PlantedFile, InTheWay>> obstacles;
  for (const PlantedFile& file : files) {
    const QString journal = QFileInfo(file.path).canonicalFilePath() + QStringLiteral("-journal");
    for (const Planting& planting : kPlantings) obstacles.emplace_back(file, PlantingAt(journal, file, planting, hers));
  }
  SaveThroughEach(obstacles, window);
}

void SaveWhileEachFileIsHeld(const std::vector<PlantedFile>& files, const RowSaver& window, Hold kind) {
  std::vector<std::pair<PlantedFile, InTheWay>> obstacles;
  for (PlantedFile file : files) {
    file.surelyMet = file.surelyMet && (file.written || kind == Hold::Exclusive);
    obstacles.emplace_back(file, HoldOf(file, kind));
  }
  SaveThroughEach(obstacles, window);
}

void SaveWhileAFileIsHeldPastTheWholeWait(const PlantedFile& file, const RowSaver& window, Hold kind,
                                          std::chrono::milliseconds wait) {
  SaveThrough(HoldOf(file, kind), file, QStringLiteral("Row waited"), window, wait);
}

namespace {

InTheWay CopyPutAt(const PlantedFile& file) {
  const QString path = file.path;
  auto replaced = std::make_shared<std::optional<ReplacedFile>>();
  return {"a copy put in place of " + path.toStdString(),
          [path, replaced] { return replaced->emplace(path).Done(); },
          [] { return true; },
          // No box may speak of it: a save meets the file now at the name.
          [](const QString&) { return false; },
          [replaced] { EXPECT_TRUE(*replaced && (*replaced)->Untouched()) << "written into the file replaced"; }};
}

}  // namespace

std::vector<std::pair<PlantedFile, InTheWay>> CopiesPutAt(const std::vector<PlantedFile>& files) {
  std::vector<std::pair<PlantedFile, InTheWay>> copies;
  for (PlantedFile file : files) {
    if (!file.surelyMet) continue;
    InTheWay copy = CopyPutAt(file);
    file.surelyMet = false;  // in no save's way
    copies.emplace_back(file, std::move(copy));
  }
  return copies;
}

void SaveAfterEachReplace(const std::vector<PlantedFile>& files, const RowSaver& window) {
  SaveThroughEach(CopiesPutAt(files), window);
}

}  // namespace vytest
