// The host's account of what it found, as text lines.
#pragma once

#include "host/componentcatalog.h"

#include <QStringList>

QStringList FormatComponentReport(const QList<ComponentInfo>& components);
