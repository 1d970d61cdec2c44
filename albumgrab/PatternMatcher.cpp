#include "PatternMatcher.h"
