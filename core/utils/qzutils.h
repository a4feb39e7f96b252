// Small shared helpers of the module: rounding, file-name cleaning, the
// submittal states and the job-change notice of the contact controls.
#pragma once

#include "mfc/afxstr.h"

#include <QStringList>

// x rounded to n decimal places, halves away from zero (a negative n rounds
// to tens, hundreds, ...).
double Round(double x, int n);

// Deletes every character that a file name cannot hold: / \ : * ? " < > |
void SanitizeFileName(CString& name);

// What the contact and job-cost lookups are told when the job of a form
// changes: the new job's id, and its contact-list and distribution-list
// group ids (the contact controls filter "GroupID" by the first).
struct qzJobChangeInfo {
  long jobId = 0;
  CString contactListGroupId;
  CString distributionListGroupId;
};

// Where a submittal stands, worked out from the dates that mark it.
class qzSubmittalState {
 public:
  enum StateType : int {
    AwaitingReceipt = 0,
    ReceivedAndUnsent = 1,
    AwaitingReturn = 2,
    ReturnedAndNotForwarded = 3,
    Forwarded = 4,
  };

  // The texts of the states, by value.
  static const QStringList StateStrList;

  static StateType Default() { return AwaitingReceipt; }
  // From the dates of forwarding, return, sending and receipt, in that
  // order: the state of the latest step that has a date.
  static StateType CalcState(const CString& forwarded, const CString& returned, const CString& sent,
                             const CString& received);
  // Every text reads as the default state.
  static StateType StateVal(const CString& text);
  // The text of a state; empty for a value that is no state.
  static CString StrVal(const StateType& state);
};
