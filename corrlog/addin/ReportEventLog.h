// The add-in's event-log writer: every caught failure of the add-in is
// reported through it.
#pragma once

#include "com/types.h"

#include <QString>

// One error entry, source "Brackwater", category 4, event id 100, with the
// text "Message Source: Letterhook.dll", two line feeds and `text`.  E_FAIL
// when the entry cannot be written.
HRESULT ReportEventLog(const QString& text);
