// A data folder for the log window's tests: the document and job-cost
// files, two jobs, one contact, the custom lists, the suite's object
// services through a factory manager, and a message sink that records and
// answers Phrasebank's messages.  Entries are saved through the entry class.
#pragma once

#include "jobcostfolder.h"

#include "business/corrlog/ICorrLogEntry.h"
#include "hqm/messagebox.h"
#include "mfc/vytask.h"
#include "testsupport/scriptedsink.h"
#include "testsupport/testenv.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

namespace logtest {

inline constexpr long kHarbour = 7;
inline constexpr long kTunnel = 8;
inline constexpr char kOwner[] =
    R"(<Contacts><ContactList><Contact Id="OWNER-1" Name="Harbour Owner"/></ContactList></Contacts>)";
// A contact the address book does not hold (deleted by another user).
inline constexpr char kGhost[] =
    R"(<Contacts><ContactList><Contact Id="GHOST-9" Name="Nobody Known"/></ContactList></Contacts>)";

using vytest::BoxesDuring;

class LogFolder : public sharedtest::JobCostFolder {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Job `id`, numbered 100000 + `id`; open unless `closed`.
  static void AddJob(long id, const char* description, bool closed = false);
  // A saved entry of a job (with a file link when one is given); its id.
  long SavedEntry(long job, const char* subject, DATE date = 46000.0, const QString& link = QString());
  CComPtr<ICorrLogEntry> LoadedEntry(long id);
  // The entry's stored properties as a fresh process reads them.
  QStringList PeerReads(long id);
  // Messages are shown to the user in message boxes from now on, not
  // answered by the sink.
  void ShowMessages() {
    scopedSink_.reset();
    scopedSink_ = std::make_unique<hqmScopedMessageSink>(boxes_);
  }

  vyTask task{3111, QStringLiteral("Correspondence Log")};
  vytest::ScriptedSink sink;

 private:
  hqmMessageBoxSink boxes_;
  std::unique_ptr<hqmScopedMessageSink> scopedSink_;
};

}  // namespace logtest
