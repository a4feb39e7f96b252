// The conversion of the module's master file ("QZM"): job fields filled
// from the job-cost application, the document-type list extended, and the
// standard specification sections copied to every job.
#pragma once

struct UpgradeCallInfo;

// Every call for the master file: opens the job-cost state at stage 1 of
// the jobs and sets each converted job's dual-job flags; 0 to go on.
[[nodiscard]] short UpgradeQZMJobCost(UpgradeCallInfo& info);
// The file pass: the document types added since the file's version are
// appended to custom list 639; 0, or the status of writing the list.
[[nodiscard]] short UpgradeDocumentTypeList(UpgradeCallInfo& info);
// A record pass: a converted job gets the standard specification sections.
[[nodiscard]] short UpgradeQZMRecord(UpgradeCallInfo& info);
// Copies every standard specification section of the old file into the
// new file as a section of the job being converted.
[[nodiscard]] short CopyJobSpecSections(UpgradeCallInfo& info);
// What the copy answers for the status that ended its walk over the
// sections: 0 at the end of them (10) or when there is none (11).  Any other
// status is a section that could not be copied, which leaves the job
// without it: a failure, also for a section in use (9).
[[nodiscard]] inline short SectionCopyResult(short walkEnd) {
  constexpr short kEndOfRecords = 10;
  constexpr short kNoRecord = 11;
  return walkEnd == kEndOfRecords || walkEnd == kNoRecord ? short(0) : walkEnd;
}
// Frees the job-cost state (also when the library unloads).
void CloseJobCostForUpgrade();
