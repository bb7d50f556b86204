#include "CheckRunner.h"
