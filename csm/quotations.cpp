#include "csm/quotations.h"
