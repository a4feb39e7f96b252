// What the waits of the process for other programs' holds say as they
// begin (vycommon/heldwait.h), for the tests of a wait that is said, or of
// one that must not be made.
#pragma once

#include "vycommon/heldwait.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

namespace vytestwaits {

// Takes the process's reporter while it lives: the words of each wait that
// began (past half a second), after which `then` runs, where there is one.
class SaidWaits {
 public:
  explicit SaidWaits(std::function<void()> then = {})
      : then_(std::move(then)), was_(vyioHeldWait::SetReporter([this](vyioHeldWait::Phase phase, const QString& what) {
          if (phase != vyioHeldWait::Phase::Begins) return;
          said_ << what;
          if (then_) then_();
        })) {}
  ~SaidWaits() { (void)vyioHeldWait::SetReporter(was_); }
  SaidWaits(const SaidWaits&) = delete;
  SaidWaits& operator=(const SaidWaits&) = delete;

  const QStringList& Said() const { return said_; }

 private:
  QStringList said_;
  std::function<void()> then_;
  vyioHeldWait::Reporter was_;
};

}  // namespace vytestwaits
