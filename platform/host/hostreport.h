// The host's account of what it found: as text lines (printed at start-up)
// and, through the state texts, as the desktop's component table.
#pragma once

#include "host/componentcatalog.h"

#include <QStringList>

QStringList FormatComponentReport(const QList<ComponentInfo>& components);

// What creating one object of a class answered: "ok", "registered without a
// class object" (a class the component registers on purpose but does not
// make), or "create failed (0x...)".
QString ClassStateText(const ComClassInfo& cls);
// Whether the class answered as it should (made, or registered only).
bool ClassStateIsSound(const ComClassInfo& cls);
// A component's own state: "loaded", "registration failed (0x...)" or
// "cannot be loaded: ...".
QString ComponentStateText(const ComponentInfo& component);
bool ComponentStateIsSound(const ComponentInfo& component);
