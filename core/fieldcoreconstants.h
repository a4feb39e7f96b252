// What several files of the general library share: its own texts and the
// suite's codes and rights that they pass on, the characters its contact
// fields take, and the styles, colours and sizes of its lookup controls and
// dialogs.  For the library's own source files: its headers do not include
// it, so that the names stay out of the module's other components.
#pragma once

#include "win/windef.h"

// The library's own text "Cannot launch #dll#" (Fieldcore.strings).
inline constexpr UINT kCannotLaunch = 13029;
// The help contexts of the library's dialogs: help major 605 in the high word.
inline constexpr DWORD kHelpContextBase = 605u << 16;

// The address book's category of contacts that the look-ups and the
// pickers read.
inline constexpr long kContactCategory = 1;
// The suite's rights to add a company contact and a person contact.
inline constexpr long kAddCompanyRight = 4100;
inline constexpr long kAddPersonRight = 4200;

// The key format of a cost code (xk_unformat_alpha).
inline constexpr short kCostCodeKey = 18;
// xio_num's kind that finds a field by its name in one table.
inline constexpr short kFieldByName = 2;
// A data source's focus on no row.
inline constexpr int kNoRow = -1;

// The character codes that keys type into a contact field.
inline constexpr UINT kBackspaceCharacter = 0x08;
inline constexpr UINT kTabCharacter = 0x09;
inline constexpr UINT kReturnCharacter = 0x0D;
inline constexpr UINT kEscapeCharacter = 0x1B;

// A lookup's drop-down list: a pop-up with a border (WS_POPUP | WS_BORDER).
inline constexpr DWORD kDropDownWindowStyle = 0x80800000;
// A lookup combo that shows its text formatted.
inline constexpr unsigned long kComboStyleFormatted = 0x10;
// The column styles of the lookups' grids: the plain one, and the one of
// the job-cost and tax-group lists.
inline constexpr DWORD kColumnStyle = 0x201;
inline constexpr DWORD kEditColumnStyle = 0x251;
// The data manager's width units of a character, and the narrowest heading
// of a drop-down list's column.
inline constexpr int kCharacterWidth = 5;
inline constexpr int kMinimumHeadingWidth = 25;
// The find and list buttons beside a field: a visible child, centred, drawn
// by its owner (BS_CENTER | BS_VCENTER | BS_OWNERDRAW).
inline constexpr DWORD kCentredBitmapButtonStyle = 0x50000F0B;
// The colour of the buttons' bitmaps that is drawn transparent.
inline constexpr unsigned kTransparentMagenta = 0xFF00FF;
// The margin of the library's dialogs, in dialog units.
inline constexpr int kDialogMargin = 7;
