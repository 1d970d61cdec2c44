#include "UniqueNames.h"
