# Shared by the cluster recipe tests: skip and fail texts, free loopback ports,
# a tree of documents with colliding names, and the journal checks.
# shellcheck shell=bash

skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "--- $(date +%T) $*"; }

need_root() {
    [ "$(id -u)" -eq 0 ] || skip "$1 needs root"
}

need_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || PATH=$PATH:/usr/sbin command -v "$tool" >/dev/null 2>&1 ||
            skip "$tool is missing: run scripts/install-deps"
    done
}

# Ports the kernel hands out now: nothing fixed can be listening on them.
free_ports() {
    python3 - "$1" <<'PY'
import socket, sys
held = []
for _ in range(int(sys.argv[1])):
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    held.append(s)
print(" ".join(str(s.getsockname()[1]) for s in held))
PY
}

# make_tree SHARED COUNT [PAGES]: COUNT documents of PAGES pages (default 1)
# under SHARED/sources, the same names in several folders (their outputs
# collide in one folder).
make_tree() {
    python3 - "$1/sources" "$2" "$cluster_tests/../../bench/convert" "${3:-1}" <<'PY'
import random, sys
from pathlib import Path
sys.path.insert(0, sys.argv[3])
from make_set import write_odt
root, count, pages = Path(sys.argv[1]), int(sys.argv[2]), int(sys.argv[4])
for i in range(count):
    folder = root / f"d{i % 4}"
    folder.mkdir(parents=True, exist_ok=True)
    write_odt(folder / f"note {i // 4:02d}.odt", random.Random(i), f"Note {i}", pages)
PY
}

# check_journals SHARED SHARDS COUNT: each shard's journal ends with its counts,
# every source was converted exactly once (a cancelled run's files not
# converted aside), and no temporary is left.
check_journals() {
    python3 - "$1" "$2" "$3" <<'PY' || fail "the journals or outputs are wrong (above)"
import json, os, sys
shared, shards, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
converted, problems = {}, []

def relative(source):
    # Journals name sources as the program saw them: here, or in a container's /archive.
    for root in (shared + "/", "/archive/"):
        if source.startswith(root):
            return source[len(root):]
    return source

for shard in range(shards):
    path = os.path.join(shared, "journals", f"shard-{shard}.jsonl")
    if not os.path.exists(path):
        problems.append(f"no journal {path}")
        continue
    lines = [json.loads(line) for line in open(path, encoding="utf-8")]
    if not lines or "source" in lines[-1]:
        problems.append(f"{path} does not end with its counts")
    for line in lines:
        if line.get("status") == "converted":
            converted.setdefault(relative(line["source"]), []).append(shard)
        # A task cancelled and requeued names what it left before it ended;
        # the requeued run converts those.
        elif "source" in line and line.get("status") not in ("skipped", "not_converted"):
            problems.append(f"{path}: {line}")
sources = [os.path.relpath(os.path.join(d, f), shared)
           for d, _, files in os.walk(os.path.join(shared, "sources")) for f in files]
for source in sources:
    if len(converted.get(source, [])) != 1:
        problems.append(f"{source} converted {len(converted.get(source, []))} times")
outputs = os.listdir(os.path.join(shared, "converted"))
hidden = [name for name in outputs if name.startswith(".")]
if hidden:
    problems.append(f"temporaries left: {hidden}")
if len(sources) != count or len(outputs) != count:
    problems.append(f"{len(sources)} sources and {len(outputs)} outputs, not {count}")
print("\n".join(problems) if problems else f"{count} sources, each converted exactly once")
sys.exit(1 if problems else 0)
PY
}
