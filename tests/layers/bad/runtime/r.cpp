#include "host/session.h"
#include "pc/machine.h"
