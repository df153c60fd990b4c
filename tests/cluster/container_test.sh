#!/bin/bash
# Builds the container image with scripts/build-image from a Debian 12 base
# made here from Debian's packages (no registry is needed), runs a conversion in
# it without network on a mounted folder, and runs the pod command of
# docs/cluster/convert-indexed-job.yaml in it for two indexes of a three-way split.
# Usage: container_test.sh SOURCE_FOLDER LARKSPAN_CONVERT PACKAGE_FOLDER WORK_FOLDER
# Reuses the larkspan-convert package that the package test left in
# PACKAGE_FOLDER when it is newer than every file of the tree; builds one otherwise. The base image is kept between
# runs (it holds only Debian's packages); the image built here is removed.
# Exit status 77 (skipped): not root, or podman cannot run containers here.
set -euo pipefail

cluster_tests=$(dirname "$(readlink -f "$0")")
# shellcheck source=common.sh
source "$cluster_tests/common.sh"
# shellcheck source=image.sh
source "$cluster_tests/image.sh"
source_dir=$(readlink -f "$1")
convert=$(readlink -f "$2")
packages=$(readlink -m "$3")
work=$(readlink -m "$4")

rm -rf "$work"
mkdir -p "$work"
use_podman "$work"

image=localhost/larkspan-convert-test:$$
cleanup() {
    "${podman[@]}" rmi -f "$image" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

build_test_image "$source_dir" "$packages" "$work" "$image"
run=("${podman[@]}" run --rm --network=none)
user=$("${run[@]}" --entrypoint id "$image" -u)
[ "$user" != 0 ] || fail "the image runs as root"

# run_in_image SHARED ARGUMENT...: the image with the shared folder as the
# pod's volume, no network, and a throwaway cache as the pod's emptyDir.
run_in_image() {
    local shared=$1
    shift
    chown -R "$user" "$shared"
    "${run[@]}" --volume "$shared:/archive" --workdir /archive \
        --tmpfs /cache:mode=1777 --env XDG_CACHE_HOME=/cache "$@"
}

step "a conversion inside the image on a mounted folder"
shared=$work/plain
make_tree "$shared" 8
mkdir "$shared/converted"
run_in_image "$shared" "$image" --out converted sources
count=0
for doc in "$shared"/converted/*.doc; do
    head -c 8 "$doc" | od -An -tx1 | grep -q "d0 cf 11 e0 a1 b1 1a e1" || fail "$doc is not a Word 97 file"
    count=$((count + 1))
done
((count == 8)) || fail "$count outputs for 8 sources"
echo "8 sources, 8 Word 97 files"

step "the Indexed Job's pod command, indexes 0 and 2 of 3"
job=$source_dir/docs/cluster/convert-indexed-job.yaml
# The pod's command and script, with the job's 16 shards made 3.
version=$(sed -n '1s/.*(\(.*\)).*/\1/p' "$source_dir/debian/changelog")
python3 - "$job" "$work/pod.sh" "larkspan-convert:$version" <<'PY' || fail "the Job does not fit this test"
import sys, yaml
def containers(node):
    """The pod's containers, wherever the Job's layout puts them."""
    if isinstance(node, dict):
        if "containers" in node:
            return node["containers"]
        node = list(node.values())
    if isinstance(node, list):
        for child in node:
            found = containers(child)
            if found:
                return found
    return None

job = yaml.safe_load(open(sys.argv[1]))
container = containers(job)[0]
# The name and tag scripts/build-image gives, under the user's registry.
name = container["image"].rsplit("/", 1)[-1]
assert name == sys.argv[3], f"the Job names image {container['image']}, not .../{sys.argv[3]}"
assert container["command"] == ["/bin/sh", "-c"], container["command"]
script = container["args"][0]
assert script.count('/16"') == 1, "the shard count is not where the test expects it"
open(sys.argv[2], "w").write(script.replace('/16"', '/3"'))
PY
shared=$work/job
make_tree "$shared" 30
for index in 0 2; do
    run_in_image "$shared" --env JOB_COMPLETION_INDEX=$index --volume "$work/pod.sh:/pod.sh:ro" \
        --entrypoint /bin/sh "$image" /pod.sh
done
# Share 1, converted here, must fill exactly the gap the two pods left.
(cd "$shared" && XDG_CACHE_HOME=$work/cache "$convert" --shard 1/3 --jobs 1 --existing skip --journal journals/shard-1.jsonl \
    --out converted sources >/dev/null)
check_journals "$shared" 3 30
echo "the image converts without network, and its pods split the batch as the host does"
