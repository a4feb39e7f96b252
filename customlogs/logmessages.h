// The messages of the custom-log windows: Phrasebank messages by id, with
// their replacement values, shown through the current message sink.
#pragma once

#include "hqm/messagebox.h"

#include <QStringList>

// Help ids of the custom-log messages: major 605, minor the message id.
constexpr int kCustomLogHelpMajor = 605;

// Phrasebank messages that more than one window shows: delete the row
// (#log name#), and a custom log name already used.
constexpr UINT kMessageDeleteRow = 2;
constexpr UINT kMsgDuplicateLogName = 101;
// Phrasebank: a data file the window needs is missing (#file code#).
constexpr UINT kMessageFileMissing = 630;
// The program under which Custom Log Setup and the entry windows lock the
// master file, so that neither opens while the other is open.
constexpr unsigned short kCustomLogProgramLock = 7010;
// Tallykit strings: the set-up window's title, and the windows' context
// menus.
constexpr UINT kStringSetupTitle = 1118;  // "Custom Log Setup"
constexpr UINT kStringDeleteMenu = 1110;
constexpr UINT kStringNewMenu = 1112;
constexpr UINT kStringWhatsThis = 1113;
// Tallykit string: the line the desktop lists in place of the logs' tasks
// while another program changes their designs.
constexpr UINT kStringDesignsBeingChanged = 1171;
// The line listed in their place while their dictionary cannot be opened
// (#reason#: what stands in its way).
constexpr UINT kStringLogsNotListed = 1172;

// Shows Phrasebank message `id` in a box of `style`, with the help ids
// 605 / id when `withHelp`; answers the user's choice (hqmAnswer...).
int ShowLogMessage(UINT id, UINT style, const QStringList& values = {}, bool withHelp = false);
// Shows Tallykit string `id` as a message in a box of `style`, with its
// replacement values; answers the user's choice.
int ShowTallykitMessage(UINT id, UINT style, const QStringList& values = {});
// The text of a Tallykit string with its terminology codes replaced.
QString TallykitText(UINT id);
// What a refused name is: a log's name, a column heading, a list item.
enum class RefusedName { LogName, Heading, ListItem };
// Tells the user that a name holds a character a name cannot keep (a
// control character, an invisible format character, half of a surrogate
// pair, a noncharacter: see HasOnlyNameCharacters).
void ShowBadNameCharacters(RefusedName what = RefusedName::LogName);
// Tells the user that the default custom logs shipped in `shipped` could
// not be put in the company, and why; once in a run for a company and a
// reason.
void ShowDefaultLogsNotInstalled(const QString& shipped, const QString& why);
