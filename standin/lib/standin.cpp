#include "standin/lib/standin.h"
