#include "picture/graph_picture.h"

#include "types/error.h"
#include "types/messages.h"
#include "types/text.h"

#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>

#include <cassert>
#include <limits>
#include <memory>
#include <mutex>

namespace kj {

namespace {

// Measured on random sites of four links a page: dot takes 0.3 s for 100 pages with its effort
// bounded and 14 s for 200, sfdp 1.8 s for 1,000 pages; a chain of 2,000 pages takes sfdp 3 s and
// draws labels of 4,000 items too small to read on a screen.
constexpr std::int64_t MaxPictureItems = 5000;
constexpr std::int64_t MaxRankedItems = 500;
// Below this dot's full effort costs nothing worth bounding.
constexpr std::int64_t FreeRankedItems = 150;
// A PNG is shrunk to this many inches a side (at 96 dots an inch), so that its pixels stay in
// the tens of megabytes; the SVG keeps every size.
constexpr std::string_view MaxPngInches = "40,40";

// Graphviz keeps global state (its error level, the symbols of the graph being read) and is not
// made for two threads at once.
std::mutex graphvizInUse;

// Graphviz prints its warnings and errors itself; ours reach the user as one German message.
int discardMessage(char*) {
    return 0;
}

struct TContextDeleter {
    void operator()(GVC_t* context) const { gvFreeContext(context); }
};
struct TGraphDeleter {
    void operator()(Agraph_t* graph) const { agclose(graph); }
};
struct TRenderDeleter {
    void operator()(char* data) const { gvFreeRenderData(data); }
};

// One context for the whole run, made at the first picture: Graphviz 2.42's text layout (the
// pango plugin) keeps the name of the last font it measured in a static pointer into the
// context's font table, which freeing the context leaves dangling for the next picture's
// comparison of names.
GVC_t* sharedContext() {
    static const std::unique_ptr<GVC_t, TContextDeleter> Context(gvContext());
    if (!Context) {
        throw errors::outOfMemory();
    }
    return Context.get();
}

std::int32_t countOf(int count) {
    return count < 0 ? 0 : count;
}

// The layout stays attached to the graph until the renderer is done with it.
class TLayout {
public:
    TLayout(GVC_t* context, Agraph_t* graph, const char* engine)
        : context_(context), graph_(graph) {
        if (gvLayout(context_, graph_, engine) != 0) {
            throw TError(std::string(texts::PictureFailed));
        }
    }
    TLayout(const TLayout&) = delete;
    TLayout& operator=(const TLayout&) = delete;
    ~TLayout() { gvFreeLayout(context_, graph_); }

private:
    GVC_t* context_;
    Agraph_t* graph_;
};

} // namespace

// Inside the quotes a label has two kinds of escapes of its own: backslash sequences (a line
// break is "\n") and HTML entities such as "&lt;", which Graphviz decodes in ordinary labels too.
std::string dotString(std::string_view bytes) {
    std::string quoted = "\"";
    for (const char c : showText(bytes)) {
        switch (c) {
        case '&':
            quoted += "&amp;";
            break;
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        default:
            quoted += c;
        }
    }
    return quoted + "\"";
}

bool fitsInPicture(std::int64_t nodes, std::int64_t edges) {
    return nodes + edges <= MaxPictureItems;
}

namespace {

void setGraphAttribute(Agraph_t* graph, const char* name, std::string_view value) {
    const std::string text(value);
    agsafeset(graph, const_cast<char*>(name), const_cast<char*>(text.c_str()),
              const_cast<char*>(""));
}

// dot where it is quick, its search for few crossings bounded on larger graphs; sfdp beyond.
const char* chooseLayout(Agraph_t* graph, TPictureFormat format) {
    const std::int64_t items = std::int64_t{agnnodes(graph)} + agnedges(graph);
    if (format == TPictureFormat::Png) {
        setGraphAttribute(graph, "size", MaxPngInches);
    }
    if (items <= FreeRankedItems) {
        return "dot";
    }
    if (items <= MaxRankedItems) {
        setGraphAttribute(graph, "mclimit", "0.3");
        setGraphAttribute(graph, "nslimit", "2");
        setGraphAttribute(graph, "nslimit1", "2");
        return "dot";
    }
    setGraphAttribute(graph, "overlap", "prism");
    return "sfdp";
}

} // namespace

TPicture drawDot(std::string_view dot, TPictureFormat format) {
    const std::lock_guard lock(graphvizInUse);
    agseterr(AGMAX);
    agseterrf(discardMessage);
    const std::string text(dot); // Graphviz reads a string that ends in NUL
    GVC_t* const context = sharedContext();
    const std::unique_ptr<Agraph_t, TGraphDeleter> graph(agmemread(text.c_str()));
    if (!graph) {
        throw TError(std::string(texts::PictureFailed));
    }
    assert(fitsInPicture(agnnodes(graph.get()), agnedges(graph.get())));
    const TLayout layout(context, graph.get(), chooseLayout(graph.get(), format));
    char* data = nullptr;
    unsigned int length = 0;
    const char* renderer = format == TPictureFormat::Svg ? "svg" : "png";
    const int failed = gvRenderData(context, graph.get(), renderer, &data, &length);
    const std::unique_ptr<char, TRenderDeleter> rendered(data);
    if (failed != 0 || data == nullptr) {
        throw TError(std::string(texts::PictureFailed));
    }
    return {std::string(data, length), countOf(agnnodes(graph.get())),
            countOf(agnedges(graph.get()))};
}

} // namespace kj
