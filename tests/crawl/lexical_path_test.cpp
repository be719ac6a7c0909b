#include "crawl/lexical_path.h"

#include <gtest/gtest.h>

namespace kj {
namespace {

TEST(LexicalPath, SpellsEachFileOneWay) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        // spelt so already
        {"0.html", "0.html"},
        {"a/b/c.html", "a/b/c.html"},
        {"/srv/site/0.html", "/srv/site/0.html"},
        {"../x.html", "../x.html"},
        {"../../a/x.html", "../../a/x.html"},
        {"a/", "a/"},
        {".hidden/..x.html", ".hidden/..x.html"},
        {"", ""},
        {".", "."},
        {"/", "/"},
        // ".", repeated "/" and ".." after a component
        {"./0.html", "0.html"},
        {"a/./b.html", "a/b.html"},
        {"a//b.html", "a/b.html"},
        {"//a///b.html", "/a/b.html"},
        {"a/../b.html", "b.html"},
        {"a/b/../../c.html", "c.html"},
        {"a/../../c.html", "../c.html"},
        {"../a/../x.html", "../x.html"},
        {"a/x/../b/y/../../c/z.html", "a/c/z.html"},
        {"/../x.html", "/x.html"},
        {"/a/../../x.html", "/x.html"},
        {"a/b/..", "a"},
        {"a/..", "."},
        {"a/./", "a/"},
        {"./", "."},
        {"a/b/../", "a/"},
    };
    for (const auto& [name, spelt] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(lexicalPath(name), spelt);
        EXPECT_EQ(lexicalPath(spelt), spelt);
        EXPECT_EQ(isLexicalPath(name), name == spelt);
    }
}

} // namespace
} // namespace kj
