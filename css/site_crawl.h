#pragma once

#include "platform/progress.h"
#include "types/sites.h"

#include <functional>
#include <string>

namespace kj {

// Reads the site from its start page depth-first into the empty record sites: pages numbered in
// order of discovery, rows in link order, matrix and in-degrees by rule A; undirected also
// applies rule B. A page that cannot be opened raises the file-open error and leaves the record
// incomplete: Files holds the pages found so far, Count is 0. A site of more pages than
// MaxPageCount raises the overflow error as soon as the first page too many is found, with no
// matrix made. Each page read is a step of progress.
void ReadSite(const std::string& startFileName, bool undirected, TSites& sites,
              TProgress* progress = nullptr);

// The whole text of a page, or the file-open error; ReadSite reads with ReadWholeFile.
using TPageReader = std::function<std::string(const std::string& fileName)>;

// The same crawl with each page's text taken from readPage, which sees every page read in
// reading order (so a caller can watch the crawl, or change files while it runs).
void ReadSite(const std::string& startFileName, bool undirected, TSites& sites,
              const TPageReader& readPage, TProgress* progress = nullptr);

} // namespace kj
