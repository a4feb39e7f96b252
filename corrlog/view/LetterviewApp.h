// Letterview's application object: the module's start-up and shut-down, the
// two tasks it offers the suite, the string library it keeps loaded, and the
// abort handling of its COM classes.
#pragma once

#include "mfc/vyapp.h"
#include "mfc/vytask.h"
#include "vycommon/abort.h"
#include "win/windef.h"

#include <vector>

// The tasks of the module.
inline constexpr long kCorrespondenceLogTask = 3111;
inline constexpr long kEntryDetailsTask = 3112;

class CLetterviewApp : public vyComApp {
 public:
  CLetterviewApp();

  // Starts the COM module, switches aborts to exceptions with Letterview's
  // handler in front, registers the tasks and loads the string library
  // unless another component has.
  BOOL InitInstance() override;
  // Frees the string library when this module loaded it, then ends the COM
  // module.
  int ExitInstance() override;

  // The task of a number; null for a number the module does not offer.
  const vyTask* FindTask(long number) const;
  const std::vector<vyTask>& Tasks() const { return tasks_; }
  // Whether InitInstance loaded the string library itself.
  bool LoadedPhrasebank() const { return loadedPhrasebank_; }

 private:
  // The abort handler of the module: with no log window open the suite's own
  // handling runs (an exception once they are switched on).
  static void AbortHandler(short code, const QString& text, const QString& detail, short flag);

  std::vector<vyTask> tasks_;
  bool loadedPhrasebank_ = false;
  HMODULE phrasebank_ = nullptr;
  // The handler current before exceptions were switched on (put back when
  // the module goes), and the one current before this module's handler went in.
  x_abort_handler handlerBeforeExceptions_ = nullptr;
  x_abort_handler handlerBeforeOurs_ = nullptr;
};

// The module's one application object.
CLetterviewApp& LetterviewApp();
