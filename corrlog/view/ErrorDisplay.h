// The error display of Letterview: a message followed by the description of
// an HRESULT, in a message box captioned "Corvell".  The suite's abort
// HRESULT shows no box; it runs the suite's abort with the message.
#pragma once

#include "com/types.h"

#include <QString>
#include <stdexcept>

namespace letterview {

// A failed COM call, thrown to the operation that reports it.
class ComError : public std::runtime_error {
 public:
  explicit ComError(HRESULT hr) : std::runtime_error("COM error"), hr_(hr) {}
  HRESULT Result() const { return hr_; }

 private:
  HRESULT hr_;
};

inline void ThrowIfFailed(HRESULT hr) {
  if (hr < 0) throw ComError(hr);
}

// The HRESULT of the suite's abort.
inline constexpr HRESULT kAbortResult = static_cast<HRESULT>(0x80440200u);
// The HRESULTs whose description is the COM-utility strings' text.
inline constexpr HRESULT kFirstComUtilsResult = static_cast<HRESULT>(0x80440330u);
inline constexpr HRESULT kLastComUtilsResult = static_cast<HRESULT>(0x80440346u);

// The text shown for a message and an HRESULT (the abort HRESULT aside).
QString ErrorText(const QString& message, HRESULT hr);
// Shows the message and the description of `hr`.
void DisplayHRError(const QString& message, HRESULT hr);
// The same with a string of Letterview's own string table.
void DisplayHRError(unsigned stringId, HRESULT hr);
// A message and the reason the refusing layer gave ("message  reason"),
// the message alone when it gave none.
QString JoinedReason(const QString& message, const QString& reason);
// What the layer that refused a call left as its reason (the thread's
// error information), taken; empty when it left none.
QString TakeErrorDescription();
// For a save or a deletion that failed: what keeps the log's data files
// (its entries' and its ids') from being opened or written, such as what a
// member put at a name they are opened through, or whose file it is and
// what to change, or which of them another program holds; empty when
// nothing does (or the call went through).  A refusal may come back as any
// failure of the layers between (a data source that did not open, a move
// whose read was kept out), so every failure is looked into.
QString WhyDataFilesRefuse(HRESULT hr);
// Shows that a save failed with `hr`: Letterview message 115 ("Unable to
// save Correspondence Log entry."), then why: what keeps the data files
// from it where something does (WhyDataFilesRefuse, which says it whole:
// neither the refusing layer's words, which tell only how the layers
// passed it up, nor a general description of `hr` is added, and a box
// says it for the suite's abort too), else `layerWords` (what the refusing
// layer said) and the description of `hr`, as the error display gives
// them.
void DisplayRefusedSave(HRESULT hr, const QString& layerWords);
// Shows that the deletion of an entry failed with `hr`: the box of
// Letterview message 120 ("Entry Not Deleted"), which says that the entry
// could not be deleted and why: what keeps the data files from it where
// something does (WhyDataFilesRefuse), else `layerWords`, else the
// description of `hr`.
void DisplayRefusedDeletion(HRESULT hr, const QString& layerWords);
// A string of Letterview's own string table; empty when it has none.
QString LetterviewString(unsigned id);

}  // namespace letterview
