#include "com/connpt.h"
