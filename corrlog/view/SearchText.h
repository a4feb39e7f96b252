// The search panel's value of a typed search text: a pattern the entry
// container reads as "holds this text".
#pragma once

#include <QString>

// Every "%" becomes "%#ESC#", and a text that is not empty is wrapped in
// "%" ("50%" gives "%50%#ESC#%"); an empty text stays empty.
QString EscapeSearchText(const QString& text);
