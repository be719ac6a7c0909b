#include "css/trace_sink.h"
