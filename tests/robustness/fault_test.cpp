#include "support/fixtures.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace kj {
namespace {

namespace fs = std::filesystem;
using test::pageLinkingTo;
using test::runCli;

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

using GenerateDir = test::GenerationFolder;

void putFile(const std::string& name, std::string_view bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
}

// What stands at a name, with a file's bytes, as one comparable word.
std::string kindOf(const std::string& name) {
    struct stat info {};
    if (::lstat(name.c_str(), &info) != 0) {
        return "nichts";
    }
    if (S_ISLNK(info.st_mode)) {
        return "Link auf " + fs::read_symlink(name).string();
    }
    if (S_ISREG(info.st_mode)) {
        return "Datei " + test::readBytes(name);
    }
    if (S_ISDIR(info.st_mode)) {
        return "Ordner mit " +
               std::to_string(
                   std::distance(fs::directory_iterator(name), fs::directory_iterator())) +
               " Einträgen";
    }
    return S_ISFIFO(info.st_mode) ? "FIFO" : S_ISSOCK(info.st_mode) ? "Socket" : "Gerät";
}

// The working directory of the writer faults: a site, a structure whose vertex 2 links to all
// others (its page is the largest), the target folder "out" and, outside it, a precious file.
class WriteDir : public GenerateDir {
public:
    WriteDir() {
        write("stern.stf", test::structureBytes(5, "Stern", {2, 0, -1, 2, 1, -1, 2, 3, -1, 2, 4}));
        // A search for the path tries every page: a trace longer than the error message.
        std::vector<std::string> pages;
        for (int i = 1; i <= 8; ++i) {
            pages.push_back(std::to_string(i) + ".html");
            write(pages.back(), pageLinkingTo({}));
        }
        write("0.html", pageLinkingTo(pages));
        write("anderswo/wertvoll.txt", "kostbar");
        fs::create_directories(file("out"));
    }
};

// One of the three writers, with the name it writes.
struct Writer {
    const char* What;
    std::vector<std::string> Call;
    std::string Target;
};

const std::vector<Writer>& writers() {
    static const std::vector<Writer> All = {
        {"page", {"generate", "--dir", "out", "-n", "5", "--seed", "7", "stern.stf"}, "out/2.html"},
        {"trace", {"search", "--trace", "out/t.txt", "0.html", "pfad.stf"}, "out/t.txt"},
        {"structure file",
         {"make-stf", "out/x.stf", "--name", std::string(200, 'N'), "--path", "0,1,2"},
         "out/x.stf"},
    };
    return All;
}

// What one writer leaves in a fresh directory: every file in "out" with its bytes.
std::map<std::string, std::string> filesWritten(const Writer& writer) {
    WriteDir dir;
    const auto result = runCli(writer.Call, dir.path());
    EXPECT_EQ(result.exitCode, 0) << writer.What << ": " << result.err;
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir.file("out"))) {
        files["out/" + entry.path().filename().string()] = test::readBytes(entry.path());
    }
    return files;
}

// The largest file that holds every page before the target but not the target itself.
rlim_t fileSizeLimitFor(const std::map<std::string, std::string>& written, const Writer& w) {
    std::size_t before = 0;
    for (const auto& [name, bytes] : written) {
        if (w.Target == "out/2.html" && (name == "out/0.html" || name == "out/1.html")) {
            before = std::max(before, bytes.size());
        }
    }
    const std::size_t target = written.at(w.Target).size();
    EXPECT_GT(target, before + 2) << w.What;
    const rlim_t limit = (before + target) / 2;
    EXPECT_GT(limit, 100U) << w.What << ": the error message must fit";
    return limit;
}

// What stands at a writer's name before it runs, and whether it is replaced or refused.
struct Place {
    const char* What;
    void (*Make)(const WriteDir& dir, const std::string& target);
    bool Replaced;
    bool FullDisk = false;
    bool WholeFolder = false; // the fault hits every name in "out", so the first name fails
};

void runPlaces(const std::vector<Place>& places) {
    for (const Writer& writer : writers()) {
        const std::map<std::string, std::string> reference = filesWritten(writer);
        for (const Place& place : places) {
            const std::string what = std::string(writer.What) + " at " + place.What;
            WriteDir dir;
            const std::string target = dir.file(writer.Target);
            place.Make(dir, target);
            const std::string before = kindOf(target);
            test::CliSetup setup;
            setup.cwd = dir.path();
            setup.timeoutSeconds = 60; // a writer that waits on a FIFO fails, not hangs
            if (place.FullDisk) {
                setup.fileSizeLimit = fileSizeLimitFor(reference, writer);
            }
            const auto result = runCli(writer.Call, setup);
            if (place.Replaced) {
                EXPECT_EQ(result.exitCode, 0) << what;
                EXPECT_EQ(result.err, "") << what;
                EXPECT_EQ(kindOf(target), "Datei " + reference.at(writer.Target)) << what;
            } else {
                EXPECT_EQ(result.exitCode, 1) << what;
                const std::string failed =
                    place.WholeFolder ? reference.begin()->first : writer.Target;
                EXPECT_EQ(result.err, "Datei " + failed + " kann nicht erstellt werden\n") << what;
                EXPECT_EQ(kindOf(target), before) << what;
            }
            // Nothing outside the name changed, and no temporary file stayed behind.
            EXPECT_EQ(kindOf(dir.file("anderswo/wertvoll.txt")), "Datei kostbar") << what;
            EXPECT_EQ(kindOf(dir.file("anderswo/neu.txt")), "nichts") << what;
            for (const auto& entry : fs::directory_iterator(dir.file("out"))) {
                const std::string name = "out/" + entry.path().filename().string();
                if (name == writer.Target) {
                    continue;
                }
                // Pages before the failed one stay written; the later ones are not written.
                const bool expected =
                    reference.contains(name) &&
                    (place.Replaced ||
                     (!place.WholeFolder && (name == "out/0.html" || name == "out/1.html")));
                EXPECT_TRUE(expected) << what << ": " << name;
                if (expected) {
                    EXPECT_EQ(kindOf(entry.path()), "Datei " + reference.at(name)) << what;
                }
            }
            if (place.Replaced) {
                for (const auto& [name, bytes] : reference) {
                    EXPECT_EQ(kindOf(dir.file(name)), "Datei " + bytes) << what << ": " << name;
                }
            }
        }
    }
}

TEST(FaultWrite, LinksAreReplacedAndOtherFilesRefusedByEveryWriter) {
    std::vector<Place> places = {
        {"nothing", [](const WriteDir&, const std::string&) {}, true},
        {"an old file", [](const WriteDir&, const std::string& t) { putFile(t, "alt"); }, true},
        {"a symbolic link to a file",
         [](const WriteDir&, const std::string& t) {
             fs::create_symlink("../anderswo/wertvoll.txt", t);
         },
         true},
        {"a hard link",
         [](const WriteDir& d, const std::string& t) {
             fs::create_hard_link(d.file("anderswo/wertvoll.txt"), t);
         },
         true},
        {"a dangling link",
         [](const WriteDir&, const std::string& t) {
             fs::create_symlink("../anderswo/neu.txt", t);
         },
         true},
        {"a link to a FIFO",
         [](const WriteDir& d, const std::string& t) {
             ASSERT_EQ(::mkfifo(d.file("anderswo/fifo").c_str(), 0600), 0);
             fs::create_symlink(d.file("anderswo/fifo"), t);
         },
         true},
        {"a link to a directory",
         [](const WriteDir& d, const std::string& t) { fs::create_symlink(d.file("anderswo"), t); },
         true},
        {"a link to a full device",
         [](const WriteDir&, const std::string& t) { fs::create_symlink("/dev/full", t); }, true},
        {"a FIFO",
         [](const WriteDir&, const std::string& t) { ASSERT_EQ(::mkfifo(t.c_str(), 0600), 0); },
         false},
        {"a socket", [](const WriteDir&, const std::string& t) { const SocketFile socket(t); },
         false},
        {"a directory", [](const WriteDir&, const std::string& t) { fs::create_directory(t); },
         false},
        {"an old file on a disk that fills up",
         [](const WriteDir&, const std::string& t) { putFile(t, "alt"); }, false, true},
    };
    if (runningAsRoot()) { // only root may make a device node
        places.push_back({"a device node",
                          [](const WriteDir&, const std::string& t) {
                              ASSERT_EQ(::mknod(t.c_str(), S_IFCHR | 0666, ::makedev(1, 7)), 0);
                          },
                          false});
    }
    runPlaces(places);
}

TEST(FaultWrite, PermissionsAreKept) {
    if (runningAsRoot()) {
        GTEST_SKIP() << "root writes into read-only files and folders";
    }
    runPlaces({
        {"a read-only file",
         [](const WriteDir&, const std::string& t) {
             putFile(t, "alt");
             fs::permissions(t, fs::perms::owner_read);
         },
         false},
        {"an old file in a read-only folder",
         [](const WriteDir& d, const std::string& t) {
             putFile(t, "alt");
             fs::permissions(d.file("out"), fs::perms::owner_read | fs::perms::owner_exec);
         },
         false, false, true},
    });
}

TEST(FaultWrite, NewFilesGetTheUsualModeOfANewFile) {
    WriteDir dir;
    const std::string target = dir.file("out/x.stf");
    putFile(target, "alt");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ASSERT_EQ(runCli(writers().at(2).Call, dir.path()).exitCode, 0);
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0666 & ~mask);
}

// Standard output that cannot be written is said on standard error; a closed one is never
// taken by a file the command writes.
TEST(FaultWrite, StandardOutput) {
    struct Case {
        const char* What;
        std::vector<std::string> Call;
        test::CliOutput Output;
        int ExitCode;
    };
    const std::vector<Case> cases = {
        {"read to a full disk", {"read", "0.html"}, test::CliOutput::DevFull, 1},
        {"read, closed", {"read", "0.html"}, test::CliOutput::Closed, 1},
        {"read into a closed pipe", {"read", "0.html"}, test::CliOutput::BrokenPipe, 1},
        {"dot to a full disk", {"dot", "0.html"}, test::CliOutput::DevFull, 1},
        {"show-stf, closed", {"show-stf", "pfad.stf"}, test::CliOutput::Closed, 1},
        {"search into a closed pipe",
         {"search", "0.html", "pfad.stf"},
         test::CliOutput::BrokenPipe,
         1},
        {"search --all into a closed pipe",
         {"search", "--all", "0.html", "stern.stf"},
         test::CliOutput::BrokenPipe,
         1},
        {"search --count to a full disk",
         {"search", "--count", "0.html", "stern.stf"},
         test::CliOutput::DevFull,
         1},
        {"search with its trace to a full disk",
         {"search", "--trace", "-", "0.html", "pfad.stf"},
         test::CliOutput::DevFull,
         1},
        {"generate, closed", writers().at(0).Call, test::CliOutput::Closed, 0},
        {"make-stf, closed", writers().at(2).Call, test::CliOutput::Closed, 0},
    };
    for (const Case& c : cases) {
        WriteDir dir;
        test::CliSetup setup;
        setup.cwd = dir.path();
        setup.output = c.Output;
        const auto result = runCli(c.Call, setup);
        EXPECT_EQ(result.exitCode, c.ExitCode) << c.What;
        EXPECT_EQ(result.err, c.ExitCode == 0 ? "" : "Ausgabe kann nicht geschrieben werden\n")
            << c.What;
    }
    for (const std::size_t w : {0U, 2U}) {
        const std::map<std::string, std::string> reference = filesWritten(writers().at(w));
        WriteDir dir;
        test::CliSetup setup;
        setup.cwd = dir.path();
        setup.output = test::CliOutput::Closed;
        ASSERT_EQ(runCli(writers().at(w).Call, setup).exitCode, 0);
        for (const auto& [name, bytes] : reference) {
            EXPECT_EQ(kindOf(dir.file(name)), "Datei " + bytes) << name;
        }
    }
}

TEST(FaultGenerate, BrokenQuotationFiles) {
    struct Case {
        const char* What;
        std::string Quotations;
        int ExitCode;
        std::string Err;
    };
    const std::vector<Case> cases = {
        {"empty", "", 1, "Fehler bei Bereichsprüfung\n"},
        {"only an author line", " <B>Allein</B>\r\n", 1, "Fehler bei Bereichsprüfung\n"},
        {"empty lines", " <B>A</B>\r\n\r\nZitat.\r\n\r\n", 0, ""},
    };
    for (const Case& c : cases) {
        GenerateDir dir;
        dir.write("zitate.html", c.Quotations);
        fs::create_directories(dir.file("out"));
        const auto result = runCli({"generate", "--dir", "out", "-n", "6", "pfad.stf"}, dir.path());
        EXPECT_EQ(result.exitCode, c.ExitCode) << c.What;
        EXPECT_EQ(result.err, c.Err) << c.What;
        EXPECT_EQ(dir.hasPage("out/", 0), c.ExitCode == 0) << c.What;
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
