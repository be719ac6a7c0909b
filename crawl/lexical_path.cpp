#include "crawl/lexical_path.h"

#include <algorithm>
#include <vector>

namespace kj {

namespace {

// Calls take(component) for each "/"-separated component of name after a leading "/", empty
// ones included.
template <typename TTake> void forEachComponent(std::string_view name, const TTake& take) {
    std::size_t start = name.starts_with('/') ? 1 : 0;
    while (start <= name.size()) {
        const std::size_t slash = std::min(name.find('/', start), name.size());
        take(name.substr(start, slash - start), slash == name.size());
        start = slash + 1;
    }
}

} // namespace

std::string lexicalPath(std::string_view name) {
    const bool absolute = name.starts_with('/');
    std::vector<std::string_view> kept;
    std::size_t leadingUps = 0; // of a relative name: the ".." it begins with
    forEachComponent(name, [&](std::string_view component, bool) {
        if (component.empty() || component == ".") {
            return;
        }
        if (component != "..") {
            kept.push_back(component);
        } else if (kept.size() > leadingUps) {
            kept.pop_back();
        } else if (!absolute) {
            kept.push_back(component);
            ++leadingUps;
        }
    });
    std::string spelt = absolute ? "/" : "";
    for (std::size_t k = 0; k < kept.size(); ++k) {
        spelt.append(kept[k]);
        if (k + 1 < kept.size() || name.ends_with('/')) {
            spelt += '/';
        }
    }
    return spelt.empty() && !name.empty() ? "." : spelt;
}

bool isLexicalPath(std::string_view name) {
    bool plain = true;
    bool seenOther = name.starts_with('/'); // a ".." after it takes something away
    forEachComponent(name, [&](std::string_view component, bool last) {
        if (component == "." || (component.empty() && !last)) {
            plain = false;
        } else if (component == "..") {
            plain = plain && !seenOther;
        } else if (!component.empty()) {
            seenOther = true;
        }
    });
    return plain || name == ".";
}

} // namespace kj
