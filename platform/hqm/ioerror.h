// The data-file library's error display: the text of a status in a
// one-button error message.
#pragma once

// Shows the status's text (style 102) and answers the display's answer.
int xio_io_error(short mode, short status);
