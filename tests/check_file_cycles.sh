#!/usr/bin/env bash
# Fails when the files of a library call each other in a loop.
#
#   check_file_cycles.sh [--name NAME] OBJECT...
#   check_file_cycles.sh --self-test C++-COMPILER
#
# From the objects' symbols (nm) it makes the graph "file A uses a symbol
# that file B defines", among the given objects only, and looks for
# strongly connected components of more than one file.  Each one is
# printed with its files, one loop through it, and every edge inside it with
# the symbols that make the edge; the exit status is then 1.  Without a
# loop it prints one line and exits 0; a missing or unreadable object is 2.
#
# A symbol defined in several of the objects belongs to none of them and
# makes no edge: inline functions, templates instantiated from headers,
# inline variables and vtables of classes without a key function are
# emitted as weak (or unique) symbols into every object that uses them, and
# no file owns them.  Symbols no object of the set defines (the standard
# library, other libraries) make no edge either.
#
# --self-test compiles two files that call each other, plus an inline
# function both use, and checks that the loop is found and the inline
# function is not taken for an edge: the check itself must be able to fail.
set -euo pipefail

usage() {
    echo "usage: check_file_cycles.sh [--name NAME] OBJECT... | --self-test C++-COMPILER" >&2
    exit 2
}

self_test() {
    local cxx=$1 status=0
    dir=$(mktemp -d)
    trap 'rm -rf "$dir"' EXIT
    cat >"$dir/shared.h" <<'EOF'
inline int twice(int n) { return 2 * n; }
int ping(int n);
int pong(int n);
int alone(int n);
EOF
    cat >"$dir/ping.cpp" <<'EOF'
#include "shared.h"
int ping(int n) { return n > 0 ? pong(n - 1) : twice(alone(n)); }
EOF
    cat >"$dir/pong.cpp" <<'EOF'
#include "shared.h"
int pong(int n) { return n > 0 ? ping(n - 1) : twice(n); }
EOF
    cat >"$dir/alone.cpp" <<'EOF'
#include "shared.h"
int alone(int n) { return twice(n) + 1; }
EOF
    local file
    for file in ping pong alone; do
        "$cxx" -O0 -c "$dir/$file.cpp" -o "$dir/$file.o"
    done
    # -O0 keeps twice() out of line, weak in all three objects.
    if [[ $(nm -P -g "$dir/alone.o" | awk '$1 ~ /twice/ {print $2}') != W ]]; then
        echo "self-test: the inline function is not a weak symbol in alone.o" >&2
        return 1
    fi

    local out
    out=$("$BASH" "$0" --name loop "$dir/ping.o" "$dir/pong.o" "$dir/alone.o") && status=0 || status=$?
    if ((status != 1)); then
        echo "self-test: a loop between ping.o and pong.o went unreported (exit $status):" >&2
        echo "$out" >&2
        return 1
    fi
    if ! grep -qx '  ping -> pong: pong(int)' <<<"$out" ||
        ! grep -qx '  pong -> ping: ping(int)' <<<"$out" ||
        ! grep -qx 'cycle among 2 files of loop:' <<<"$out" || grep -q 'alone\|twice' <<<"$out"; then
        echo "self-test: the loop is reported wrongly:" >&2
        echo "$out" >&2
        return 1
    fi

    # Without pong.o the loop is gone; twice(), defined in both remaining
    # objects, must not make an edge either way.
    out=$("$BASH" "$0" --name no-loop "$dir/ping.o" "$dir/alone.o") && status=0 || status=$?
    if ((status != 0)) || ! grep -q '^no cycle among 2 files of no-loop: 1 edge,' <<<"$out"; then
        echo "self-test: two files without a loop were reported (exit $status):" >&2
        echo "$out" >&2
        return 1
    fi
    echo "self-test: a loop of two files is found, an inline function makes no edge"
}

name=objects
case ${1:-} in
    --self-test)
        [[ $# -eq 2 ]] || usage
        self_test "$2"
        exit
        ;;
    --name)
        [[ $# -ge 2 ]] || usage
        name=$2
        shift 2
        ;;
esac
(($# > 0)) || usage

symbols=$(mktemp)
trap 'rm -f "$symbols"' EXIT
for object in "$@"; do
    if [[ ! -f $object ]]; then
        echo "check_file_cycles: no such object: $object" >&2
        exit 2
    fi
    # -P: "name type [value size]", one a line; -g: global symbols only.
    if ! listing=$(nm -P -g "$object"); then
        echo "check_file_cycles: nm cannot read $object" >&2
        exit 2
    fi
    awk -v object="$object" 'NF >= 2 { print object "\t" $1 "\t" $2 }' <<<"$listing" >>"$symbols"
done

status=0
/usr/bin/python3 - "$name" "$symbols" "$@" <<'EOF' || status=$?
import os
import signal
import subprocess
import sys

signal.signal(signal.SIGPIPE, signal.SIG_DFL)  # quiet when piped into head
name, symbols_path = sys.argv[1], sys.argv[2]
objects = list(dict.fromkeys(sys.argv[3:]))

# nm's undefined kinds: U, and weak references w and v.  Every other kind
# with -g is a definition (T, W, D, B, R, V, u, C, i, ...).
REFERENCE_KINDS = {"U", "w", "v"}

defined_in = {}  # symbol -> set of objects
uses = {obj: set() for obj in objects}
with open(symbols_path) as lines:
    for line in lines:
        obj, symbol, kind = line.rstrip("\n").split("\t")
        if kind in REFERENCE_KINDS:
            uses[obj].add(symbol)
        else:
            defined_in.setdefault(symbol, set()).add(obj)

shared = {s for s, where in defined_in.items() if len(where) > 1}
owner = {s: next(iter(where)) for s, where in defined_in.items() if len(where) == 1}

edges = {obj: {} for obj in objects}  # a -> b -> symbols a uses from b
for a in objects:
    for symbol in uses[a]:
        b = owner.get(symbol)
        if b is not None and b != a:
            edges[a].setdefault(b, []).append(symbol)

# Tarjan's strongly connected components, without recursion.
index, low, on_stack, stack, components = {}, {}, set(), [], []
for root in objects:
    if root in index:
        continue
    work = [(root, iter(sorted(edges[root])))]
    index[root] = low[root] = len(index)
    stack.append(root)
    on_stack.add(root)
    while work:
        node, successors = work[-1]
        advanced = False
        for succ in successors:
            if succ not in index:
                index[succ] = low[succ] = len(index)
                stack.append(succ)
                on_stack.add(succ)
                work.append((succ, iter(sorted(edges[succ]))))
                advanced = True
                break
            if succ in on_stack:
                low[node] = min(low[node], index[succ])
        if advanced:
            continue
        work.pop()
        if work:
            parent = work[-1][0]
            low[parent] = min(low[parent], low[node])
        if low[node] == index[node]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == node:
                    break
            components.append(component)

# Files are shown from where the objects' paths part, without ".o": a
# CMake target's objects read as their sources ("core/menus.cpp").
common = os.path.commonpath([os.path.abspath(o) for o in objects]) if len(objects) > 1 else ""
def label(obj):
    path = os.path.abspath(obj)
    path = os.path.relpath(path, common) if common else os.path.basename(path)
    return path[:-2] if path.endswith(".o") else path

def demangled(symbols):
    symbols = sorted(symbols)
    try:
        out = subprocess.run(["c++filt"], input="\n".join(symbols), capture_output=True,
                             text=True, check=True).stdout.split("\n")
        if len(out) >= len(symbols):
            return sorted(out[: len(symbols)])
    except (OSError, subprocess.CalledProcessError):
        pass
    return symbols

def shortest_loop(component):
    # Breadth-first from the first file back to itself, inside the component.
    members = set(component)
    start = min(component, key=label)
    came_from = {start: None}
    frontier = [start]
    while frontier:
        following = []
        for node in frontier:
            for succ in sorted(edges[node], key=label):
                if succ == start:
                    path = [start]
                    while node is not None:
                        path.append(node)
                        node = came_from[node]
                    return path[::-1]
                if succ in members and succ not in came_from:
                    came_from[succ] = node
                    following.append(succ)
        frontier = following
    return [start]

loops = [sorted(c, key=label) for c in components if len(c) > 1]
loops.sort(key=lambda c: (-len(c), label(c[0])))
edge_count = sum(len(targets) for targets in edges.values())
for component in loops:
    members = set(component)
    print(f"cycle among {len(component)} files of {name}:")
    for obj in component:
        print(f"  {label(obj)}")
    print("one loop: " + " -> ".join(label(o) for o in shortest_loop(component)))
    print("edges inside it:")
    for a in component:
        for b in sorted(edges[a], key=label):
            if b in members:
                print(f"  {label(a)} -> {label(b)}: " + ", ".join(demangled(edges[a][b])))
if loops:
    sys.exit(1)
print(f"no cycle among {len(objects)} files of {name}: {edge_count} edge"
      f"{'' if edge_count == 1 else 's'}, {len(shared)} symbol{'' if len(shared) == 1 else 's'} "
      "defined in several files not counted")
EOF
exit "$status"
