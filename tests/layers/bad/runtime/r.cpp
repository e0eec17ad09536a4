#include "pc/machine.h"
#include "host/session.h"
