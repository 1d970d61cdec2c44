#include "PageFetcher.h"
