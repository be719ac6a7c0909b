#include "css/link_scan.h"
