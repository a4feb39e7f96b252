// The suite's warning sound, for input that a field refuses.
#pragma once

void xw_beep();
