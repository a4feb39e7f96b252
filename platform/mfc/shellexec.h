// Opening a document or a link the way the shell's "open" does, through the
// desktop's own handler (QDesktopServices), never a shell command: nothing
// is run, no program gets arguments, and an executable file is refused.
// The answer is the shell's: above 32 the item was handed to its handler,
// else the reason it was not.
#pragma once

#include "mfc/afxmsg.h"

#include <QString>
#include <cstdint>
#include <functional>

class QUrl;

constexpr std::intptr_t SE_ERR_FNF = 2;            // the file does not exist
constexpr std::intptr_t SE_ERR_PNF = 3;            // its folder does not exist
constexpr std::intptr_t SE_ERR_ACCESSDENIED = 5;   // refused: a program, parameters, another verb
constexpr std::intptr_t SE_ERR_NOASSOC = 31;       // no handler for the kind of item
constexpr std::intptr_t kShellOpened = 42;

// `file` is a path (relative to `directory` when given) or a link with a
// scheme ("https://...", "mailto:...").  Only the "open" verb (or none) and
// no parameters are taken.
std::intptr_t ShellExecute(HWND owner, const QString& operation, const QString& file, const QString& parameters,
                           const QString& directory, int show);

// Where items are handed over: QDesktopServices::openUrl unless a test put
// a double in its place; answers the opener that was there before.
using vyUrlOpener = std::function<bool(const QUrl& url)>;
vyUrlOpener vySetUrlOpener(vyUrlOpener opener);
