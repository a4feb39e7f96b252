// The text forms of a job in the job lookups: job numbers are stored
// unformatted (at most 12 characters) and shown with the data folder's key
// format of kind 16; a job is shown as "<description> (<number>)".
#pragma once

#include "mfc/afxstr.h"

class vyioFileSpec;

namespace qzjobtext {

inline constexpr short kJobNumberKind = 16;
inline constexpr int kMaxJobNumberLength = 12;
// The jobs of the master file and their columns.
inline constexpr short kJobTable = 1;
inline const QString kJID = QStringLiteral("JID");
inline const QString kJNUM = QStringLiteral("JNUM");
inline const QString kJDESC = QStringLiteral("JDESC");
inline const QString kJNAME = QStringLiteral("JNAME");
inline const QString kJSTATUS = QStringLiteral("JSTATUS");
inline const QString kJCOMETH = QStringLiteral("JCOMETH");
inline const QString kJDUAL = QStringLiteral("JDUAL");
// The jobs' indexes: by id, by number and by name.
inline constexpr short kById = 0;
inline constexpr short kByNumber = 1;
inline constexpr short kByName = 6;
// The mode in which the job lookups ask for the record-level security of
// the master file.
inline constexpr short kRlsFileMode = 1;

// The master file ("QZM").
const vyioFileSpec& MasterSpec();

// The number as shown; a number too long for the format is shown as stored.
CString FormatNumber(const CString& stored);
// The number as stored; empty when the text is no job number (longer than
// 12 characters once unformatted).
CString UnformatNumber(const CString& shown);
// "<description> (<number as shown>)".
CString JobName(const CString& description, const CString& number);
// The text with its last "(...)" part taken out, trimmed.
CString DescriptionFromText(const CString& text);
// The trimmed text between the last "(" and the last ")" when it has 1 to
// 12 characters; else empty.
CString NumberFromText(const CString& text);
// The number the list button and the find dialog start from: the part after
// the last "(" (without its last character when a ")" is in it), unformatted;
// empty when the text has no "(".
CString NumberAfterLastParenthesis(const CString& text);
// Whether a job's status text is the closed status.
bool IsClosedStatus(const CString& status);
// Whether a yes/no column's text says yes.
bool IsYes(const CString& text);

}  // namespace qzjobtext
