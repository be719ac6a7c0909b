#include "css/structure_search.h"
