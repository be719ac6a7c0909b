#include "crawl/lexical_path.h"

#include <algorithm>
#include <optional>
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

// The last count folders of the absolute directory, outermost first, or all of them where it has
// fewer; folders tells how many.
std::string_view lastFolders(std::string_view directory, std::size_t count, std::size_t& folders) {
    while (directory.ends_with('/')) {
        directory.remove_suffix(1);
    }
    std::size_t start = directory.size();
    folders = 0;
    while (folders < count && start > 0) {
        start = directory.rfind('/', start - 1);
        ++folders;
    }
    return folders == 0 ? std::string_view() : directory.substr(start + 1);
}

// The name spelt lexically without the ".." it begins with that the folders after them undo, or
// nothing where there are none.
std::optional<std::string> backInside(std::string_view spelt, std::string_view workingDirectory) {
    if (!spelt.starts_with("../") || !workingDirectory.starts_with('/')) {
        return std::nullopt;
    }
    std::size_t ups = 0;
    std::string_view rest = spelt;
    while (rest.starts_with("../")) {
        ++ups;
        rest.remove_prefix(3);
    }
    // Above the root there is only the root: the ".." beyond it leave nothing.
    std::size_t left = 0;
    std::string_view folders = lastFolders(workingDirectory, ups, left);
    std::size_t back = 0;
    while (back < left) {
        // Only folders come back; the name's last component is what it names.
        const std::size_t slash = rest.find('/');
        const std::size_t folderEnd = std::min(folders.find('/'), folders.size());
        if (slash == std::string_view::npos ||
            rest.substr(0, slash) != folders.substr(0, folderEnd)) {
            break;
        }
        rest.remove_prefix(slash + 1);
        folders.remove_prefix(std::min(folderEnd + 1, folders.size()));
        ++back;
    }
    if (back == 0) {
        return std::nullopt;
    }
    std::string inside;
    for (std::size_t k = back; k < left; ++k) {
        inside += "../";
    }
    inside += rest;
    return inside.empty() ? "." : inside;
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

std::string lexicalPath(std::string_view name, std::string_view workingDirectory) {
    std::string spelt = lexicalPath(name);
    std::optional<std::string> inside = backInside(spelt, workingDirectory);
    return inside ? std::move(*inside) : spelt;
}

bool isLexicalPath(std::string_view name, std::string_view workingDirectory) {
    return isLexicalPath(name) && !backInside(name, workingDirectory);
}

} // namespace kj
