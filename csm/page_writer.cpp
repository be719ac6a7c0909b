#include "csm/page_writer.h"
