#include "com/registrar.h"
