"""The open formats of knotenjagd, read back by networkx and Graphviz, against its text lines.

    open_formats_check.py KNOTENJAGD EXAMPLES

For the example site, a generated site and a site of awkward names, directed and undirected:
the GraphML that networkx's read_graphml loads and the JSON that node_link_graph loads hold the
pages, names, in-degrees and links of `read`; the JSON of `search --placement` holds its answers.
For the example site and a site of names that DOT labels must escape, the SVG that Graphviz
draws from `dot` shows every name as it is.
"""

import codecs
import json
import os
import subprocess
import sys
import tempfile
from xml.etree import ElementTree

import networkx


def shown(name: bytes) -> str:
    """The project's rule for showing bytes: UTF-8 where valid, else code page 1252 per byte
    (its five unassigned bytes keep their value)."""

    def one_byte_as_cp1252(error):
        byte = error.object[error.start : error.start + 1]
        try:
            text = byte.decode("cp1252")
        except UnicodeDecodeError:
            text = chr(byte[0])
        return text, error.start + 1

    codecs.register_error("knotenjagd-cp1252", one_byte_as_cp1252)
    return name.decode("utf-8", errors="knotenjagd-cp1252")


def in_xml(text: str) -> str:
    """What XML can hold of a shown name: controls it cannot hold become U+FFFD."""
    return "".join(
        "\ufffd" if (ord(c) < 0x20 and c not in "\t\n\r") or c in "\ufffe\uffff" else c
        for c in text
    )


def run(knotenjagd, cwd, *arguments, good=(0,)) -> bytes:
    done = subprocess.run([knotenjagd, *arguments], cwd=cwd, capture_output=True, check=False)
    if done.returncode not in good:
        sys.exit(f"{arguments} in {cwd}: exit {done.returncode}: {done.stderr!r}")
    return done.stdout


def read_text(knotenjagd, cwd, start, undirected):
    """Pages (name bytes, in-degree) and links of the text lines of read. A name may hold a tab,
    so the line is split at its first tab and its last two."""
    options = ["--undirected"] if undirected else []
    pages, links = [], set()
    for number, line in enumerate(run(knotenjagd, cwd, "read", *options, start).split(b"\n")[:-1]):
        first, rest = line.split(b"\t", 1)
        name, in_degree, targets = rest.rsplit(b"\t", 2)
        assert int(first) == number, line
        pages.append((name, int(in_degree)))
        for target in targets.split():
            link = (number, int(target))
            links.add(tuple(sorted(link)) if undirected else link)
    return pages, links


def edges_of(graph, undirected, node_number):
    edges = {(node_number(a), node_number(b)) for a, b in graph.edges()}
    return {tuple(sorted(edge)) for edge in edges} if undirected else edges


def check_site(knotenjagd, cwd, start, what):
    for undirected in (False, True):
        label = f"{what}, {'undirected' if undirected else 'directed'}"
        options = ["--undirected"] if undirected else []
        pages, links = read_text(knotenjagd, cwd, start, undirected)
        assert pages, label

        document = run(knotenjagd, cwd, "read", *options, "--format", "graphml", start)
        with tempfile.NamedTemporaryFile(suffix=".graphml") as file:
            file.write(document)
            file.flush()
            graph = networkx.read_graphml(file.name)
        assert graph.is_directed() != undirected, label
        assert sorted(graph.nodes) == sorted(f"n{i}" for i in range(len(pages))), label
        for i, (name, _) in enumerate(pages):
            assert graph.nodes[f"n{i}"]["name"] == in_xml(shown(name)), (label, name)
        assert edges_of(graph, undirected, lambda node: int(node[1:])) == links, label

        data = json.loads(run(knotenjagd, cwd, "read", *options, "--format", "json", start))
        # networkx up to 3.5 reads "links" by default, from 3.6 on "edges": the same list under
        # both keys loads in either, whichever this Python has.
        assert set(data) == {"directed", "multigraph", "graph", "nodes", "links", "edges"}, label
        assert data["links"] == data["edges"], label
        graph = networkx.node_link_graph(data)
        assert graph.is_directed() != undirected, label
        assert sorted(graph.nodes) == list(range(len(pages))), label
        for i, (name, in_degree) in enumerate(pages):
            assert graph.nodes[i]["name"] == shown(name), (label, name)
            assert graph.nodes[i]["inDegree"] == in_degree, (label, name)
        assert edges_of(graph, undirected, int) == links, label
        print(f"{label}: {len(pages)} pages, {len(links)} links")


def check_search(knotenjagd, cwd, start, structures):
    """The JSON answers equal the text lines, placements included (the traced walk, so that both
    runs find the same placement)."""
    with tempfile.TemporaryDirectory() as folder:
        options = ["--placement", "--trace", os.path.join(folder, "trace"), start, *structures]
        lines = run(knotenjagd, cwd, "search", *options).split(b"\n")[:-1]
        document = run(knotenjagd, cwd, "search", "--format", "json", *options)
    answers = json.loads(document)["answers"]
    assert len(answers) == len(lines) == len(structures)
    for line, answer in zip(lines, answers):
        fields = line.split(b"\t")
        contained = fields[2] == b"enthalten"
        assert answer["file"] == shown(fields[0]), answer
        assert answer["name"] == fields[1].decode("utf-8"), answer
        assert answer["contained"] == contained, answer
        expected = [None if page == b"-" else shown(page) for page in fields[3:]]
        assert answer["placement"] == (expected if contained else None), answer
    print(f"search: {len(answers)} answers, {sum(a['contained'] for a in answers)} contained")


def check_dot(knotenjagd, cwd, start, what):
    """Each node's text in the SVG is its page's shown name (as the JSON of read has it), its
    lines joined by line feeds. Graphviz writes each blank after the first of a run as U+00A0 to
    keep the run visible."""
    nodes = json.loads(run(knotenjagd, cwd, "read", "--format", "json", start))["nodes"]
    document = run(knotenjagd, cwd, "dot", start)
    drawn = subprocess.run(["dot", "-Tsvg"], input=document, capture_output=True, check=True)
    svg = {"svg": "http://www.w3.org/2000/svg"}
    texts = {}
    for node in ElementTree.fromstring(drawn.stdout).iterfind(".//svg:g[@class='node']", svg):
        lines = [text.text or "" for text in node.iterfind("svg:text", svg)]
        texts[int(node.find("svg:title", svg).text)] = "\n".join(lines).replace("\u00a0", " ")
    assert texts == {node["id"]: node["name"] for node in nodes}, (what, texts)
    print(f"dot, {what}: {len(texts)} names drawn as they are")
    return len(texts)


def write_site(folder, names):
    """A start page linking to every name, each page to the next and back to the start."""

    def page(targets):
        anchors = b"".join(b"<a href='" + t + b"'>x</a>" for t in targets if b"'" not in t)
        anchors += b"".join(b'<a href="' + t + b'">x</a>' for t in targets if b"'" in t)
        return b"<html><body>" + anchors + b"</body></html>"

    with open(os.path.join(folder, b"0.html"), "wb") as file:
        file.write(page(names))
    for k, name in enumerate(names):
        with open(os.path.join(folder, name), "wb") as file:
            file.write(page([names[(k + 1) % len(names)], b"0.html"]))


def write_awkward_site(folder):
    """Names that XML and JSON must escape, and bytes that are not UTF-8."""
    names = [
        b"\xe4rger.html",  # code page 1252
        "\u00fcber.html".encode("utf-8"),
        b"a&b<c>\"q'.html",
        b"tab\there.html",
        b"ctl\x01x.html",
        b"\x81\x7f.html",
        b"blank name.html",
    ]
    write_site(folder, names)


def write_dot_site(folder):
    """Names with the escapes of DOT labels (backslash sequences, HTML entities), quotes, blanks,
    a tab, a line feed and bytes that are not UTF-8; nothing that XML cannot hold."""
    names = [
        b"amp&amp;.html",
        b"lt&lt;&#38;&x.html",
        b"a&b<c>.html",
        b"back\\s\\N\\l\\.html",
        b'q"\\".html',
        b"two  blanks .html",
        b"tab\there.html",
        b"line\nfeed.html",
        b"\xe4rger \xc3\xbcber.html",
    ]
    write_site(folder, names)
    return len(names)


def main():
    knotenjagd, examples = os.path.abspath(sys.argv[1]), sys.argv[2]
    check_site(knotenjagd, examples, "0.html", "examples")
    check_dot(knotenjagd, examples, "0.html", "examples")
    stf = sorted(f for f in os.listdir(examples) if f.endswith(".stf"))
    check_search(knotenjagd, examples, "0.html", stf)
    with tempfile.TemporaryDirectory() as folder:
        run(knotenjagd, folder, "generate", "--quotes", os.path.join(examples, "zitate.html"),
            "--seed", "7", "-n", "300", "--avoid", os.path.join(examples, "kreis.stf"),
            os.path.join(examples, "dreieck.stf"), good=(0, 3))
        check_site(knotenjagd, folder, "0.html", "generated")
    with tempfile.TemporaryDirectory() as folder:
        write_awkward_site(os.fsencode(folder))
        check_site(knotenjagd, folder, "0.html", "awkward names")
    with tempfile.TemporaryDirectory() as folder:
        names = write_dot_site(os.fsencode(folder))
        assert check_dot(knotenjagd, folder, "0.html", "names that labels escape") == 1 + names


if __name__ == "__main__":
    main()
