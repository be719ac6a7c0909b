#!/usr/bin/env bash
# The reading of real-looking pages: `knotenjagd read --html` against `knotenjagd read` (the exact
# rules) and against the floor of reading every page file once (`cat`, given the list of files), on a
# generated site.
#   bench/html_reading.sh KNOTENJAGD [PAGES] [RUNS]
# Writes PAGES pages (default 200000) in folders of a thousand into a new folder under /dev/shm,
# each about 2 KB as pages written by people and tools look: a head with a style sheet and a
# script whose strings hold quotes and an anchor, a menu of links into other folders ("../"),
# links with fragments and queries, "./" links, links to other hosts and mail addresses, a
# comment with an apostrophe after the links. Every page links to the next one plainly, so that
# both readings reach every page. Runs the three RUNS times (default 3), alternating, and prints
# the median wall-clock and CPU (user + system) seconds of each and their ratios.
set -euo pipefail
knotenjagd=$(realpath "$1")
pages=${2:-200000}
runs=${3:-3}
site=$(mktemp -d /dev/shm/knotenjagd-html-XXXXXX)
trap 'rm -rf "$site"' EXIT

python3 - "$site" "$pages" <<'PYTHON'
import os, random, sys
site, pages = sys.argv[1], int(sys.argv[2])
rnd = random.Random(2024)
def name(k):
    return f"s{k // 1000:03d}/p{k % 1000:03d}.html"
def link_from(k, target):
    here, there = name(k).split("/")[0], name(target).split("/")
    return there[1] if there[0] == here else f"../{there[0]}/{there[1]}"
for k in range(pages):
    path = os.path.join(site, name(k))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    menu = "".join(f'<li><a href="{link_from(k, m * 1000 % pages)}">Teil {m}</a></li>'
                   for m in range(4))
    links = [f'<a href="{link_from(k, (k + 1) % pages)}">weiter</a>']
    for _ in range(8):
        target = link_from(k, int(pages * rnd.random() ** 3) if rnd.random() < 0.5
                           else rnd.randrange(pages))
        kind = rnd.randrange(6)
        if kind == 0:
            target += f"#abschnitt-{rnd.randrange(20)}"
        elif kind == 1:
            target += "?sprache=de"
        elif kind == 2 and not target.startswith("../"):
            target = "./" + target
        links.append(f'<p>Siehe <a class="intern" href="{target}">Seite {rnd.randrange(10**6)}</a>.</p>')
    links.append('<a href="https://www.example.org/extern.html">extern</a>')
    links.append('<a href="mailto:redaktion@example.org">Post</a>')
    text = (
        "<!DOCTYPE html>\n<html lang=\"de\"><head><meta charset=\"utf-8\">\n"
        f"<title>Seite {k}</title><link rel=\"stylesheet\" href=\"../stil.css\">\n"
        "<script>var menu = '<a href=\"versteckt.html\">'; function zeige(x) "
        "{ return x > 0 && x < 10 ? \"ja\" : 'nein'; }</script>\n"
        "</head>\n<body class=\"seite\">\n<nav><ul>" + menu + "</ul></nav>\n"
        "<main><h1>Seite " + str(k) + "</h1>\n" + "\n".join(links) + "\n"
        "<p>" + "Ein Absatz Text, wie er auf Seiten steht. " * 12 + "</p>\n</main>\n"
        "<!-- Fu\u00dfzeile: don't edit by hand -->\n<footer>&copy; 2024</footer>\n"
        "</body></html>\n"
    )
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)
PYTHON
# The crawl lists a folder only once it has been quiet for a second, as a mirror made earlier.
sleep 2
cd "$site"
find . -name "*.html" -print0 >"$site.files"
echo "site: $pages pages, $(xargs -0 -a "$site.files" cat | wc -c) bytes"

measure() {
    local start end
    start=$(date +%s.%N)
    /usr/bin/time -o "$site.time" -f "%U %S" "$@" >/dev/null
    end=$(date +%s.%N)
    echo "$(echo "$end - $start" | bc) $(awk '{print $1 + $2}' "$site.time")"
}
median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR + 1) / 2)]}'; }

: >"$site.floor"
: >"$site.exact"
: >"$site.html"
for ((i = 0; i < runs; i++)); do
    measure xargs -0 -a "$site.files" cat >>"$site.floor"
    measure "$knotenjagd" read s000/p000.html >>"$site.exact"
    measure "$knotenjagd" read --html s000/p000.html >>"$site.html"
done
"$knotenjagd" read s000/p000.html | awk -F'\t' '{n += split($4, t, " ")} END {print "exact: " NR " pages, " n " links"}'
"$knotenjagd" read --html s000/p000.html | awk -F'\t' '{n += split($4, t, " ")} END {print "html:  " NR " pages, " n " links"}'
for what in floor exact html; do
    wall=$(cut -d' ' -f1 "$site.$what" | median)
    cpu=$(cut -d' ' -f2 "$site.$what" | median)
    printf '%-6s wall %6.2fs cpu %6.2fs\n' "$what" "$wall" "$cpu"
    eval "${what}_wall=$wall ${what}_cpu=$cpu"
done
echo "html / exact: wall $(echo "scale=2; $html_wall / $exact_wall" | bc), cpu $(echo "scale=2; $html_cpu / $exact_cpu" | bc)"
echo "html / floor: wall $(echo "scale=2; $html_wall / $floor_wall" | bc), cpu $(echo "scale=2; $html_cpu / $floor_cpu" | bc)"
rm -f "$site".*
