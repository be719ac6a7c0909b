/*
 * Declares the commands' entry points and ties their option words to struct fields through tables
 * of member pointers. A command receives a filled struct inside its TCall and can look an option's
 * word up again from the field, as makeStf does with nameOf for its error messages. Field types
 * carry the meaning: a bool is a switch, an optional tells an absent option from one with an empty
 * value, and a vector holds several values.
 */
#pragma once

#include "cli/args.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace kj::cli {

// Each command's options, bound once to typed fields. Every command gets its call and returns
// the exit code. Wrong calls throw TUsageError (exit 2), the system's errors pass through
// (message on standard error, exit 1).

struct TReadOptions {
    bool Undirected = false;
    bool Html = false;
    bool Quiet = false;
    std::optional<std::string> Format;
};
// The array size is written out by hand: a row too many does not compile, while a row too few
// leaves a value-initialized entry at the end. Change the size together with the rows.
inline constexpr std::array<TOption<TReadOptions>, 4> ReadOptions = {{
    {"--undirected", &TReadOptions::Undirected},
    {"--html", &TReadOptions::Html},
    {"--quiet", &TReadOptions::Quiet},
    {"--format", &TReadOptions::Format},
}};
static_assert(wellFormed(ReadOptions));
int readSite(const TCall<TReadOptions>& call);

struct TSearchOptions {
    bool Undirected = false;
    bool Html = false;
    bool Quiet = false;
    bool Placement = false;
    bool Count = false;
    bool All = false;
    std::optional<std::string> Trace;
    std::optional<std::string> Format;
    // Numeric options such as this one stay text here, so turning them into numbers and refusing
    // bad ones is left to the code that uses them.
    std::optional<std::string> Limit;
};
inline constexpr std::array<TOption<TSearchOptions>, 9> SearchOptions = {{
    {"--undirected", &TSearchOptions::Undirected},
    {"--html", &TSearchOptions::Html},
    {"--quiet", &TSearchOptions::Quiet},
    {"--placement", &TSearchOptions::Placement},
    {"--count", &TSearchOptions::Count},
    {"--all", &TSearchOptions::All},
    {"--trace", &TSearchOptions::Trace},
    {"--format", &TSearchOptions::Format},
    {"--limit", &TSearchOptions::Limit},
}};
static_assert(wellFormed(SearchOptions));
int searchSite(const TCall<TSearchOptions>& call);

struct TGenerateOptions {
    bool Quiet = false;
    std::vector<std::string> Avoid;
    std::optional<std::string> Dir;
    std::optional<std::string> PageCount;
    std::optional<std::string> Quotes;
    std::optional<std::string> Seed;
    std::optional<std::string> Trace;
};
inline constexpr std::array<TOption<TGenerateOptions>, 7> GenerateOptions = {{
    {"--quiet", &TGenerateOptions::Quiet},
    {"--avoid", &TGenerateOptions::Avoid},
    {"--dir", &TGenerateOptions::Dir},
    {"-n", &TGenerateOptions::PageCount},
    {"--quotes", &TGenerateOptions::Quotes},
    {"--seed", &TGenerateOptions::Seed},
    {"--trace", &TGenerateOptions::Trace},
}};
static_assert(wellFormed(GenerateOptions));
int generateSite(const TCall<TGenerateOptions>& call);

struct TMakeStfOptions {
    std::optional<std::string> Name;
    // When absent, makeStf derives the count from the degree lists, or from the paths if there are
    // no lists either.
    std::optional<std::string> Vertices;
    std::optional<std::string> MinOut;
    std::optional<std::string> MinIn;
    // One entry is one whole path, itself a list of vertices in text form. makeStf refuses a call
    // that leaves this empty.
    std::vector<std::string> Paths;
};
inline constexpr std::array<TOption<TMakeStfOptions>, 5> MakeStfOptions = {{
    {"--name", &TMakeStfOptions::Name},
    {"--vertices", &TMakeStfOptions::Vertices},
    {"--min-out", &TMakeStfOptions::MinOut},
    {"--min-in", &TMakeStfOptions::MinIn},
    {"--path", &TMakeStfOptions::Paths},
}};
// Checked while compiling, so a table that breaks the rules of wellFormed stops the build instead
// of surfacing at run time.
static_assert(wellFormed(MakeStfOptions));
int makeStf(const TCall<TMakeStfOptions>& call);

struct TShowStfOptions {
    // showStf offers text, svg and png; an absent word means text.
    std::optional<std::string> Format;
    std::optional<std::string> Output;
};
inline constexpr std::array<TOption<TShowStfOptions>, 2> ShowStfOptions = {{
    {"--format", &TShowStfOptions::Format},
    {"-o", &TShowStfOptions::Output},
}};
static_assert(wellFormed(ShowStfOptions));
int showStf(const TCall<TShowStfOptions>& call);

struct TDotOptions {
    bool Undirected = false;
    bool Html = false;
    bool Quiet = false;
    std::optional<std::string> Highlight;
    std::optional<std::string> Format;
    std::optional<std::string> Output;
};
inline constexpr std::array<TOption<TDotOptions>, 6> DotOptions = {{
    {"--undirected", &TDotOptions::Undirected},
    {"--html", &TDotOptions::Html},
    {"--quiet", &TDotOptions::Quiet},
    {"--highlight", &TDotOptions::Highlight},
    {"--format", &TDotOptions::Format},
    {"-o", &TDotOptions::Output},
}};
static_assert(wellFormed(DotOptions));
int dotSite(const TCall<TDotOptions>& call);

} // namespace kj::cli
