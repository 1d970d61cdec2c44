#include "AlbumJob.h"
