#include "csm/page_graph.h"
