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

// The ".." a name begins with, against the working directory: undone where the folders after them
// are the directory's own, byte for byte; kept where the name stays out, or names the folder
// itself rather than a file in it.
TEST(LexicalPath, NamesThatComeBackIntoTheWorkingDirectoryAreSpeltInside) {
    struct TCase {
        std::string_view Directory;
        std::string_view Name;
        std::string_view Spelt;
    };
    const std::vector<TCase> cases = {
        // back
        {"/srv/html", "../html/x.html", "x.html"},
        {"/srv/html", "../html/sub/x.html", "sub/x.html"},
        {"/srv/html", "../../srv/html/x.html", "x.html"},
        {"/srv/html", "../../srv/y/z.html", "../y/z.html"},
        {"/srv/html", "../y/../html/x.html", "x.html"},
        {"/srv/html", "sub/../../html/./x.html", "x.html"},
        {"/srv/html/", "../html/x.html", "x.html"},
        {"/a", "../../../a/x.html", "x.html"}, // above the root is the root
        {"/srv/html", "../html/", "."},
        // out, as written
        {"/srv/html", "../y/x.html", "../y/x.html"},
        {"/srv/html", "../HTML/x.html", "../HTML/x.html"},
        {"/srv/html", "../htm/x.html", "../htm/x.html"},
        {"/srv/html", "../html", "../html"},
        {"/srv/html", "../../html/x.html", "../../html/x.html"},
        {"/srv/html", "../..", "../.."},
        {"/", "../x.html", "../x.html"},
        {"/a", "../../b/x.html", "../../b/x.html"},
        // inside already, or nowhere known
        {"/srv/html", "x.html", "x.html"},
        {"/srv/html", "html/x.html", "html/x.html"},
        {"/srv/html", "/srv/html/x.html", "/srv/html/x.html"},
        {"", "../html/x.html", "../html/x.html"},
        {"srv/html", "../html/x.html", "../html/x.html"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Directory) + " " + std::string(c.Name));
        EXPECT_EQ(lexicalPath(c.Name, c.Directory), c.Spelt);
        EXPECT_EQ(lexicalPath(c.Spelt, c.Directory), c.Spelt);
        EXPECT_EQ(isLexicalPath(c.Name, c.Directory), c.Name == c.Spelt);
        EXPECT_TRUE(isLexicalPath(c.Spelt, c.Directory));
    }
}

} // namespace
} // namespace kj
