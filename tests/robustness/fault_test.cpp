#include "support/run_cli.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace kj {
namespace {

namespace fs = std::filesystem;
using test::runCli;

std::string pageLinkingTo(const std::vector<std::string>& targets) {
    std::string page = "<html><body>";
    for (const std::string& target : targets) {
        page += "<a href=\"" + target + "\">x</a>";
    }
    return page + "</body></html>";
}

// A socket file: it exists and is no directory when a link to it is tested, but nobody can open
// it for reading, root included, which is what a page that vanishes before its turn looks like.
class SocketFile {
public:
    explicit SocketFile(const std::string& name) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (name.size() >= sizeof address.sun_path) {
            throw std::runtime_error("socket path too long");
        }
        name.copy(address.sun_path, name.size());
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            throw std::runtime_error("cannot bind " + name);
        }
    }
    SocketFile(const SocketFile&) = delete;
    SocketFile& operator=(const SocketFile&) = delete;
    ~SocketFile() { ::close(fd_); }

private:
    int fd_;
};

bool runningAsRoot() {
    return ::geteuid() == 0;
}

TEST(FaultRead, PageThatCannotBeOpenedWhenItsTurnComesEndsTheReadWithoutOutput) {
    test::TempDir dir;
    dir.write("0.html", pageLinkingTo({"a.html", "weg.html"}));
    dir.write("a.html", pageLinkingTo({}));
    const SocketFile gone(dir.file("weg.html"));
    for (const char* command : {"read", "dot"}) {
        const auto result = runCli({command, "0.html"}, dir.path());
        EXPECT_EQ(result.exitCode, 1) << command;
        EXPECT_EQ(result.err, "Datei weg.html kann nicht geöffnet werden\n") << command;
        EXPECT_EQ(result.out, "") << command;
    }
    dir.write("s.stf", test::structureBytes(1, "S", {0}));
    const auto search = runCli({"search", "0.html", "s.stf"}, dir.path());
    EXPECT_EQ(search.exitCode, 1);
    EXPECT_EQ(search.out, "");
}

TEST(FaultRead, PageWithoutReadPermission) {
    if (runningAsRoot()) {
        GTEST_SKIP() << "root reads files without read permission";
    }
    test::TempDir dir;
    dir.write("0.html", pageLinkingTo({"geheim.html"}));
    const std::string secret = dir.write("geheim.html", pageLinkingTo({}));
    fs::permissions(secret, fs::perms::none);
    const auto result = runCli({"read", "0.html"}, dir.path());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "Datei geheim.html kann nicht geöffnet werden\n");
}

TEST(FaultRead, HostilePagesAreReadByTheRules) {
    test::TempDir dir;
    std::string garbage;
    for (int i = 0; i < 70000; ++i) {
        // Control bytes and the upper half: nothing that opens a tag or a quote.
        const int byte = (i * 7919) % 160;
        garbage.push_back(static_cast<char>(byte < 32 ? byte : byte + 96));
    }
    dir.write("0.html", pageLinkingTo({"leer.html", "binaer.html", "0.html", "ordner.html"}) +
                            "<a href=\"offen.html\">");
    dir.write("leer.html", "");
    dir.write("binaer.html", garbage + "<body ><a href='leer.html'>" + garbage);
    fs::create_directory(dir.file("ordner.html"));
    dir.write("offen.html", "<body><a href=\"0.html" + std::string(1 << 20, '<'));
    const auto result = runCli({"read", "0.html"}, dir.path());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "0\t0.html\t1\t1 2 0 3\n"
                          "1\tleer.html\t2\t\n"
                          "2\tbinaer.html\t1\t1\n"
                          "3\toffen.html\t1\t\n");
}

// A working directory ready for generation: quotation file and a three-vertex path.
class GenerateDir : public test::TempDir {
public:
    GenerateDir() {
        write("zitate.html", " <B>Verfasser</B><br>\r\nEins.<br>\r\nZwei.<br>\r\n");
        write("pfad.stf", test::structureBytes(3, "Pfad", {0, 1, 2}));
    }
    bool hasPage(const std::string& directory, int i) const {
        return fs::exists(file(directory + std::to_string(i) + ".html"));
    }
};

TEST(FaultGenerate, PageThatCannotBeCreatedKeepsTheEarlierPages) {
    struct Case {
        const char* what;
        void (*block)(const GenerateDir&);
    };
    const std::vector<Case> cases = {
        {"a directory", [](const GenerateDir& d) { fs::create_directories(d.file("out/2.html")); }},
        {"a link into nowhere",
         [](const GenerateDir& d) {
             fs::create_directories(d.file("out"));
             fs::create_symlink(d.file("nirgends/x.html"), d.file("out/2.html"));
         }},
        {"a full disk",
         [](const GenerateDir& d) {
             fs::create_directories(d.file("out"));
             fs::create_symlink("/dev/full", d.file("out/2.html"));
         }},
    };
    for (const Case& c : cases) {
        GenerateDir dir;
        c.block(dir);
        const auto result =
            runCli({"generate", "--dir", "out", "-n", "5", "--seed", "1", "pfad.stf"}, dir.path());
        EXPECT_EQ(result.exitCode, 1) << c.what;
        EXPECT_EQ(result.err, "Datei out/2.html kann nicht erstellt werden\n") << c.what;
        EXPECT_TRUE(dir.hasPage("out/", 0) && dir.hasPage("out/", 1)) << c.what;
        EXPECT_FALSE(dir.hasPage("out/", 3) || dir.hasPage("out/", 4)) << c.what;
    }
}

TEST(FaultGenerate, ReadOnlyPageFile) {
    if (runningAsRoot()) {
        GTEST_SKIP() << "root writes into read-only files";
    }
    GenerateDir dir;
    const std::string locked = dir.write("out/1.html", "alt");
    fs::permissions(locked, fs::perms::owner_read);
    const auto result = runCli({"generate", "--dir", "out", "-n", "3", "pfad.stf"}, dir.path());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "Datei out/1.html kann nicht erstellt werden\n");
    EXPECT_EQ(test::readBytes(locked), "alt");
}

TEST(FaultGenerate, BrokenQuotationFiles) {
    struct Case {
        const char* what;
        std::string quotations;
        int exitCode;
        std::string err;
    };
    const std::vector<Case> cases = {
        {"empty", "", 1, "Fehler bei Bereichsprüfung\n"},
        {"only an author line", " <B>Allein</B>\r\n", 1, "Fehler bei Bereichsprüfung\n"},
        {"empty lines", " <B>A</B>\r\n\r\nZitat.\r\n\r\n", 0, ""},
    };
    for (const Case& c : cases) {
        GenerateDir dir;
        dir.write("zitate.html", c.quotations);
        fs::create_directories(dir.file("out"));
        const auto result = runCli({"generate", "--dir", "out", "-n", "6", "pfad.stf"}, dir.path());
        EXPECT_EQ(result.exitCode, c.exitCode) << c.what;
        EXPECT_EQ(result.err, c.err) << c.what;
        EXPECT_EQ(dir.hasPage("out/", 0), c.exitCode == 0) << c.what;
    }
}

TEST(FaultBounds, HugeClaimsFailAtOnce) {
    test::TempDir dir;
    std::string hugeVertexCount = test::structureBytes(1, "A", {0});
    hugeVertexCount.replace(0, 4, std::string("\x00\x65\xCD\x1D", 4)); // 500,000,000
    dir.write("m.stf", hugeVertexCount);
    std::string hugeName = test::structureBytes(1, "A", {0});
    hugeName.replace(12, 4, std::string("\xFF\xFF\xFF\x7F", 4)); // a name of 2^31 - 1 bytes
    dir.write("name.stf", hugeName);
    for (const char* file : {"m.stf", "name.stf"}) {
        const auto result = runCli({"show-stf", file}, dir.path());
        EXPECT_EQ(result.exitCode, 1) << file;
        EXPECT_EQ(result.err, "Strukturdatei " + std::string(file) + " ist unvollständig\n");
    }
}

} // namespace
} // namespace kj
