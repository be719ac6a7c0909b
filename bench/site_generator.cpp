#include "bench/site_generator.h"

#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <unistd.h>

namespace kj::bench {

namespace {

// A memory file system where there is one: a million small files written and removed on a disk
// take minutes, and the benchmarks measure the crawl, not the disk.
std::string siteRoot() {
    return std::filesystem::is_directory("/dev/shm")
               ? "/dev/shm"
               : std::filesystem::temp_directory_path().string();
}

} // namespace

TGeneratedSite::TGeneratedSite(std::int32_t pages, std::uint32_t seed)
    : folder_(siteRoot()), pages_(pages) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::int32_t> linkCount(5, 15);
    std::uniform_int_distribution<std::int32_t> anyPage(0, pages - 1);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::bernoulli_distribution popular(0.5);
    std::string text;
    for (std::int32_t i = 0; i < pages; ++i) {
        const std::string number = std::to_string(i);
        text = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Seite " + number +
               "</title></head>\n<body>\n<h1>Seite " + number +
               "</h1>\n<p>Ein kurzer Absatz, wie ihn jede Seite hat.</p>\n<ul>\n";
        const std::int32_t count = linkCount(random);
        for (std::int32_t k = 0; k < count; ++k) {
            std::int32_t target = (i + 1) % pages;
            if (k > 0) {
                const double u = unit(random);
                target = popular(random)
                             ? std::min(pages - 1, static_cast<std::int32_t>(pages * u * u * u))
                             : anyPage(random);
            }
            const std::string name = std::to_string(target);
            text += "<li><a href=\"" + name + ".html\">Seite " + name + "</a></li>\n";
        }
        links_ += count;
        text += "</ul>\n</body></html>\n";
        const std::string file = fileOf(i);
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
            ::close(fd) != 0) {
            throw std::runtime_error("cannot write " + file);
        }
        bytes_ += static_cast<std::int64_t>(text.size());
    }
    // As a mirror that was made some time ago: the crawl lists a folder only once it has been
    // quiet for a second.
    test::waitUntilQuiet(folder_.path());
}

std::string TGeneratedSite::fileOf(std::int32_t page) const {
    return folder_.file(std::to_string(page) + ".html");
}

} // namespace kj::bench
