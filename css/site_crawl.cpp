#include "css/site_crawl.h"
