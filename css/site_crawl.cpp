#include "css/site_crawl.h"

#include "css/link_scan.h"
#include "platform/file_existence.h"
#include "platform/file_reading.h"
#include "platform/site_matrix.h"
#include "types/checked.h"
#include "types/error.h"

namespace kj {

void ReadSite(const std::string& startFileName, bool undirected, TSites& sites,
              TProgress* progress) {
    ReadSite(startFileName, undirected, sites, ReadWholeFile, progress);
}

void ReadSite(const std::string& startFileName, bool undirected, TSites& sites,
              const TPageReader& readPage, TProgress* progress) {
    TProgress unwatched;
    TProgress& pagesRead = progress != nullptr ? *progress : unwatched;
    pagesRead.begin(TProgress::Work::Reading);
    sites.Files = std::make_unique<TStringList>();
    sites.InDegree.clear();
    sites.Matrix.clear();
    sites.Count = 0;
    TStringList& files = *sites.Files;
    sites.Links.assign(1, {});
    files.add(startFileName);

    // The pages found but not read yet, as a stack: the last found is read next.
    std::vector<std::int32_t> pending{0};
    // foundOn[t] == i: page t is on the row of page i already, which is what a case-blind search
    // of the found list of page i answers.
    std::vector<std::int32_t> foundOn{-1};
    std::vector<std::int32_t> row;
    // The page of the name that the row test looked up last, -1 when it is no page yet: the
    // scanner appends only the name it has just tested.
    std::int32_t named = -1;
    // Every name not yet on a page's row is tested; most names of a site are asked many times.
    TFileExistence existence;
    // answeredBy[t]: what the existence test keeps for page t's name, so that a name found in a
    // listing before is not looked up in it again while the listing stands.
    std::vector<std::uint64_t> answeredBy{0};
    std::uint64_t answeredByNothing = 0;

    while (!pending.empty()) {
        const std::int32_t i = pending.back();
        const std::string current = files[i];
        const std::string text = readPage(current);
        existence.newMoment();
        pending.pop_back();
        row.clear();
        scanLinks(
            text, directoryPart(current),
            [&](const std::string& name) {
                named = files.indexOf(name);
                return named != -1 && at(foundOn, named) == i;
            },
            [&](const std::string& name) {
                // Kept per page name byte for byte: a name spelt otherwise is another file.
                if (named != -1 && files[named] == name) {
                    return existence.isExistingFile(name, at(answeredBy, named));
                }
                answeredByNothing = 0;
                return existence.isExistingFile(name, answeredByNothing);
            },
            [&](const std::string& name) {
                std::int32_t t = named;
                if (t == -1) {
                    t = files.count();
                    files.add(name);
                    if (files.count() > MaxPageCount) {
                        throw errors::overflow(); // no matrix could number this site's cells
                    }
                    pending.push_back(t);
                    foundOn.push_back(i);
                    answeredBy.push_back(answeredByNothing);
                    sites.Links.emplace_back();
                } else {
                    at(foundOn, t) = i;
                }
                row.push_back(t);
            });
        at(sites.Links, i) = row;
        pagesRead.step();
    }

    prepareMatrix(sites, files.count());
    linksIntoMatrix(sites, undirected);
    if (undirected) {
        rowsFromUndirectedLinks(sites);
    }
}

} // namespace kj
