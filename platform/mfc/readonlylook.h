// How a read-only edit looks: on the window's face colour, so that a field
// the user cannot type into does not look like one that takes typing.
#pragma once

class QWidget;

void vyShowReadOnly(QWidget* edit, bool readOnly);
