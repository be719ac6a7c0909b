#pragma once

#include "crawl/link_scan.h"
#include "platform/progress.h"
#include "types/sites.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kj {

// What a crawl builds beside Files, the rows and InDegree.
enum class TSiteForm {
    // Nothing more: a site of any number of pages that fits in memory.
    Rows,
    // The matrix as well (addMatrix), for a consumer that asks whether a page links to another
    // in constant time; a site of more pages than MaxPageCount raises the overflow error as soon
    // as the first page too many is found, with no matrix made.
    RowsAndMatrix,
    // The rows only, of a site of at most MaxPageCount pages, refused as RowsAndMatrix refuses
    // it: the page limit of a consumer that keeps it without holding the matrix.
    LimitedRows,
};

// Reads the site from its start page depth-first into the empty record sites: pages numbered in
// order of discovery, rows in link order, in-degrees as rule A counts them. A page is named by
// the lexical spelling (lexicalPath, against the working directory) of the name it was first
// found by, the start page too, so that the spellings of one file ("./", "x/../", "//", and
// "../d/" back into the working directory d) are one page. Undirected also
// applies rule B, built from the rows. A page that cannot be opened raises the file-open error
// and leaves the record incomplete: Files holds the pages found so far, Count is 0. A site of
// more pages than a page number can count raises the overflow error. Each page read is a step of
// progress. The page files are read as ReadWholeFile reads them, breadth-first and before the
// numbering (TPageLinks::gather), a second thread reading ahead where one can be started; whether
// the names a page links to name files is told as of just after the page was read. The first page
// that cannot be read ends the reading ahead and is read again when the numbering comes to it, so
// that its error comes where it came before: the pages read by then are those read breadth-first
// before it and those the numbering reads before it.
void ReadSite(const std::string& startFileName, bool undirected, TSites& sites, TSiteForm form,
              TProgress* progress = nullptr, TLinkRules rules = TLinkRules::Exact);

// The same crawl with each page's text taken from readPage as the numbering comes to the page,
// so that readPage sees every page read in numbering order (a caller can watch the crawl, or
// change files while it runs).
void ReadSite(const std::string& startFileName, bool undirected, TSites& sites, TSiteForm form,
              const TPageReader& readPage, TProgress* progress = nullptr);

} // namespace kj
