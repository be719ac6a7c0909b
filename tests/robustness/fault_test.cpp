#include "robustness/child_process.h"
#include "support/fixtures.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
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
    // The full disk is a file-size limit with SIGXFSZ at its default action, as from a shell
    // after "ulimit -f".
    bool LimitSignal = false;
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
            test::CliResult result;
            if (place.LimitSignal) {
                test::ChildSetup child;
                child.Cwd = dir.path();
                child.FileSizeLimit = setup.fileSizeLimit;
                result = test::Child(writer.Call, child).wait();
            } else {
                result = runCli(writer.Call, setup);
            }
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
        {"an old file past the file-size limit and its signal",
         [](const WriteDir&, const std::string& t) { putFile(t, "alt"); }, false, true, false,
         true},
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

// Every entry under a folder, hidden ones included, by its path below the folder.
std::set<std::string> entriesUnder(const std::string& folder) {
    std::set<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        entries.insert(fs::relative(entry.path(), folder).string());
    }
    return entries;
}

// The entries that came ("+name") and went ("-name"), one a line.
std::string changedEntries(const std::set<std::string>& before,
                           const std::set<std::string>& after) {
    std::string changes;
    for (const std::string& name : after) {
        if (!before.contains(name)) {
            changes += "+" + name + "\n";
        }
    }
    for (const std::string& name : before) {
        if (!after.contains(name)) {
            changes += "-" + name + "\n";
        }
    }
    return changes;
}

// Standard output into a file past the file-size limit, with the limit's signal at its default
// action ("ulimit -f" and "read > file" in a shell): the command says so and ends with 1, and
// the file holds what fitted.
TEST(FaultWrite, StandardOutputPastTheFileSizeLimit) {
    const std::vector<std::vector<std::string>> calls = {
        {"read", "0.html"},
        {"dot", "0.html"},
        {"search", "--trace", "-", "0.html", "pfad.stf"},
    };
    const std::string message = "Ausgabe kann nicht geschrieben werden\n";
    for (const auto& call : calls) {
        WriteDir dir;
        const std::string whole = runCli(call, dir.path()).out;
        const rlim_t limit = whole.size() / 2;
        ASSERT_GT(limit, message.size()) << call.front() << ": the error message must fit";
        std::set<std::string> expected = entriesUnder(dir.path());
        expected.insert("ausgabe.txt");
        test::ChildSetup setup;
        setup.Cwd = dir.path();
        setup.OutputFile = "ausgabe.txt";
        setup.FileSizeLimit = limit;
        const auto result = test::Child(call, setup).wait();
        EXPECT_EQ(result.exitCode, 1) << call.front();
        EXPECT_EQ(result.err, message) << call.front();
        EXPECT_EQ(test::readBytes(dir.file("ausgabe.txt")), whole.substr(0, limit)) << call.front();
        EXPECT_EQ(changedEntries(expected, entriesUnder(dir.path())), "") << call.front();
    }
}

// A writer ended by a signal in the middle of a long trace leaves nothing behind: the trace grows
// in a file without a name, which goes with the program on any death, SIGKILL included (on file
// systems that make such files, as the test folder's do). The old file stays as it was.
TEST(FaultWrite, ASignalInTheMiddleOfALongWriteLeavesNothingBehind) {
    for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
        const std::string what = ::strsignal(number);
        test::TempDir dir;
        // 300 pages, each linking to the next ten; three separate links, the last wanting more
        // incoming links than any page has: the walk tries every placement, a line each.
        for (int i = 0; i < 300; ++i) {
            std::vector<std::string> targets;
            for (int k = 1; k <= 10; ++k) {
                targets.push_back(std::to_string((i + k) % 300) + ".html");
            }
            dir.write(std::to_string(i) + ".html", pageLinkingTo(targets));
        }
        dir.write("lang.stf", test::structureBytes(6, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 1000000},
                                                   "Lang", {0, 1, -1, 2, 3, -1, 4, 5}));
        dir.write("out/t.txt", "alt");
        const std::set<std::string> before = entriesUnder(dir.path());
        test::ChildSetup setup;
        setup.Cwd = dir.path();
        test::Child child({"search", "--trace", "out/t.txt", "0.html", "lang.stf"}, setup);
        const std::string out = dir.file("out");
        const bool writing = child.waitUntil(
            [&] {
                const auto open = test::filesOpenIn(child.pid(), out);
                return std::any_of(open.begin(), open.end(),
                                   [](const auto& file) { return file.second >= (1 << 20); });
            },
            std::chrono::seconds(60));
        EXPECT_TRUE(writing) << what << ": no megabyte of trace written";
        child.signal(number);
        const auto result = child.wait();
        EXPECT_EQ(result.exitCode, 128 + number) << what;
        EXPECT_EQ(result.err, "") << what;
        EXPECT_EQ(changedEntries(before, entriesUnder(dir.path())), "") << what;
        EXPECT_EQ(test::readBytes(dir.file("out/t.txt")), "alt") << what;
    }
}

// Whether a process is stopped (by SIGSTOP), from its state in /proc.
bool isStopped(pid_t pid) {
    const std::string stat = test::readBytes("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t end = stat.rfind(')');
    return end != std::string::npos && stat.substr(end + 2, 1) == "T";
}

// The one moment at which a writer's file has a name that is not the target's: linked under its
// hidden name, before the rename over the old file. A preloaded renameat kills or stops the
// writer right there. A killed writer's file is removed by the next write of the same name, and
// nothing else is: neither a live writer's file nor names that only look alike.
TEST(FaultWrite, AKillBetweenLinkAndRenameIsClearedByTheNextWrite) {
    const Writer& writer = writers().at(2);
    const std::string reference = filesWritten(writer).at(writer.Target);
    WriteDir dir;
    putFile(dir.file(writer.Target), "alt");
    const std::vector<std::string> alike = {
        ".x.stf.abcdefghijkl", ".x.stf.abcdefghijk", ".x.stf.abcdefghijklm", ".y.stf.abcdefghijkl",
        "x.stf.abcdefghijkl",  ".x.st.abcdefghijkl", ".X.stf.abcdefghijkl"};
    for (const std::string& name : alike) {
        putFile(dir.file("out/" + name), "fremd");
    }
    const std::set<std::string> before = entriesUnder(dir.path());
    auto stoppedBeforeRename = [&](const char* signal) {
        test::ChildSetup setup;
        setup.Cwd = dir.path();
        const char* asan = std::getenv("ASAN_OPTIONS");
        setup.Environment = {
            std::string("LD_PRELOAD=") + SIGNAL_BEFORE_RENAME,
            std::string("KJ_TEST_SIGNAL_BEFORE_RENAME=") + signal,
            // The sanitizers' run time wants to come first, ahead of the preloaded library.
            std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") +
                ":verify_asan_link_order=0",
        };
        return std::make_unique<test::Child>(writer.Call, setup);
    };

    const auto killed = stoppedBeforeRename("KILL")->wait();
    EXPECT_EQ(killed.exitCode, 128 + SIGKILL);
    EXPECT_EQ(kindOf(dir.file(writer.Target)), "Datei alt");
    const std::string left = changedEntries(before, entriesUnder(dir.path()));
    // "+out/.x.stf.", 12 letters and the line's end.
    ASSERT_TRUE(left.starts_with("+out/.x.stf.") && left.size() == 12 + 12 + 1) << left;
    EXPECT_EQ(kindOf(dir.file(left.substr(1, left.size() - 2))), "Datei " + reference);

    // A writer held in the same moment keeps its file while another writes the name, then
    // completes its own write.
    auto held = stoppedBeforeRename("STOP");
    EXPECT_TRUE(held->waitUntil([&] { return isStopped(held->pid()); }, std::chrono::seconds(60)));
    EXPECT_EQ(changedEntries(before, entriesUnder(dir.path())), left) << "its file in place";
    putFile(dir.file(writer.Target), "alt");
    const auto meanwhile = runCli(writer.Call, dir.path());
    EXPECT_EQ(meanwhile.exitCode, 0) << meanwhile.err;
    EXPECT_EQ(kindOf(dir.file(writer.Target)), "Datei " + reference);
    EXPECT_EQ(changedEntries(before, entriesUnder(dir.path())), left) << "a live writer's file";
    putFile(dir.file(writer.Target), "alt");
    held->signal(SIGCONT);
    const auto completed = held->wait();
    EXPECT_EQ(completed.exitCode, 0) << completed.err;
    EXPECT_EQ(kindOf(dir.file(writer.Target)), "Datei " + reference);
    EXPECT_EQ(changedEntries(before, entriesUnder(dir.path())), "");

    // The killed writer's file again, and the next plain write that clears it.
    EXPECT_EQ(stoppedBeforeRename("KILL")->wait().exitCode, 128 + SIGKILL);
    EXPECT_EQ(changedEntries(before, entriesUnder(dir.path())), left);
    const auto next = runCli(writer.Call, dir.path());
    EXPECT_EQ(next.exitCode, 0) << next.err;
    EXPECT_EQ(kindOf(dir.file(writer.Target)), "Datei " + reference);
    EXPECT_EQ(changedEntries(before, entriesUnder(dir.path())), "");
    for (const std::string& name : alike) {
        EXPECT_EQ(kindOf(dir.file("out/" + name)), "Datei fremd") << name;
    }
}

// A folder tree whose path is this long, made a level at a time below root: a path near the
// system's limit cannot be made in one call.
std::string deepFolder(const std::string& root, std::size_t length) {
    constexpr std::size_t Longest = 250;
    std::string path = root;
    int folder = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    while (folder >= 0 && path.size() + 1 < length) {
        const std::size_t rest = length - path.size() - 1;
        // Not a last part of nothing: its "/" would be one byte too many.
        const std::size_t size = rest <= Longest       ? rest
                                 : rest - Longest >= 2 ? Longest
                                                       : Longest - 10;
        const std::string part(size, 'd');
        const int next = ::mkdirat(folder, part.c_str(), 0700) == 0
                             ? ::openat(folder, part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)
                             : -1;
        ::close(folder);
        folder = next;
        path += "/" + part;
    }
    if (folder < 0 || path.size() != length) {
        throw std::runtime_error("cannot make a folder tree of " + std::to_string(length));
    }
    ::close(folder);
    return path;
}

// Whether a name can be written the plain way (as "echo > name" does), then removed again.
bool plainlyWritable(const std::string& name) {
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return ::unlink(name.c_str()) == 0;
}

// Only the last part of a name must fit its limit: every writer writes a name of 4,090 bytes and
// a last part of 255, as the plain way can, also where a file stands at the name already.
TEST(FaultWrite, NamesNearTheLengthLimitsAreWritten) {
    WriteDir dir;
    const std::string deep = deepFolder(dir.path(), 4090 - std::string("/x.stf").size());
    const std::string longest(255, 'n');
    ASSERT_TRUE(plainlyWritable(deep + "/y.stf"));
    ASSERT_TRUE(plainlyWritable(dir.file("out/" + longest)));
    ASSERT_FALSE(plainlyWritable(dir.file("out/" + longest + "n"))) << "a last part too long";
    struct TCase {
        const char* What;
        std::vector<std::string> Call;
        std::vector<std::string> Written;
        bool OldFiles;
    };
    const std::string stf = deep + "/x.stf";
    const std::vector<std::string> pages = test::pagesNamed(deep + "/", 5);
    const std::vector<TCase> cases = {
        {"make-stf", {"make-stf", stf, "--name", "N", "--path", "0,1"}, {stf}, false},
        {"make-stf over an old file",
         {"make-stf", stf, "--name", "N", "--path", "0,1"},
         {stf},
         true},
        {"a trace",
         {"search", "--trace", deep + "/t.txt", "0.html", "pfad.stf"},
         {deep + "/t.txt"},
         true},
        {"pages", {"generate", "--dir", deep, "-n", "5", "--seed", "7", "stern.stf"}, pages, true},
        {"the longest last part",
         {"make-stf", "out/" + longest, "--name", "N", "--path", "0,1"},
         {dir.file("out/" + longest)},
         false},
        {"the longest last part over an old file",
         {"make-stf", "out/" + longest, "--name", "N", "--path", "0,1"},
         {dir.file("out/" + longest)},
         true},
    };
    for (const TCase& c : cases) {
        for (const std::string& name : c.Written) {
            ::unlink(name.c_str());
            if (c.OldFiles) {
                putFile(name, "alt");
            }
        }
        const auto result = runCli(c.Call, dir.path());
        EXPECT_EQ(result.exitCode, 0) << c.What;
        EXPECT_EQ(result.err, "") << c.What;
        for (const std::string& name : c.Written) {
            const std::string kind = kindOf(name);
            EXPECT_TRUE(kind.starts_with("Datei ") && kind != "Datei alt") << c.What;
        }
        for (const std::string& folder : {deep, dir.file("out")}) {
            for (const auto& entry : fs::directory_iterator(folder)) {
                EXPECT_NE(entry.path().filename().string().front(), '.') << c.What;
            }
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
