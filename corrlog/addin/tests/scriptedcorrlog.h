// A scripted log client for the add-ins' tests: entries are scripted entries
// kept open by id, jobs and answers come from a script, and every call is
// recorded.  Also doubles of Letterview's message service and the suite's
// save notice that record what they were asked to show.
#pragma once

#include "corrlog/addin/IqzCorrLog.h"

#include <QString>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace scripted {

struct ShownMessage {
  QString text;
  unsigned short style;
  unsigned short helpId;
};

struct CorrLogScript {
  long loginCount = 0;
  long loginError = qzError_SUCCESS;  // what Login reports
  std::vector<std::pair<long, QString>> jobs;
  std::map<long, QString> closedJobs;  // names GetJobName knows beyond the list
  QString dataFolder = QStringLiteral("/data/Main");
  QString jobFolderRoot;               // GetJobFolder: <root>/<number>
  bool formConfirms = true;            // the entry form's answer
  long formJob = -1;                   // a job the user picks in the form
  HRESULT saveResult = S_OK;           // SaveLogEntry's result when not S_OK
  QString validationText;
  std::vector<std::string> calls;      // "Login", "New:4", "Close:100", "Save:100", "Clone:100", "Form:100"
  std::map<long, CComPtr<ICorrLogEntry>> open;
  std::vector<ShownMessage> messages;  // shown through the message service
  short answer = 6;                    // the button the user presses (IDYES)
  std::vector<QString> notices;        // save notices: "title|text|kind"
};

CorrLogScript& Script();
// A fresh script.
void ResetScript();
// The open entry `id`, or null.
ICorrLogEntry* Entry(long id);
// Message `id` of the loaded Phrasebank.
QString Phrase(UINT id);
// The calls made, joined with blanks.
std::string Calls();

// Makes the scripted log, the message service and the save notice the
// classes of their identities (and the log's ProgID) while it lives.
class ScriptedClasses {
 public:
  ScriptedClasses();
  ~ScriptedClasses();

 private:
  std::vector<DWORD> cookies_;
};

}  // namespace scripted
