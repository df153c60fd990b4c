# The project's image for the tests that run it under podman: podman set up for
# this machine, the larkspan-convert package of this tree, a Debian 12 base
# holding the package's dependencies, and the image built without network.
# shellcheck shell=bash

# use_podman WORK_FOLDER: podman as root with runc and cgroupfs, as `podman`
# (an array) and for scripts/build-image; skips when it cannot run here.
use_podman() {
    need_root "podman as root (without root it needs subordinate id ranges)"
    need_tools podman runc mmdebstrap dpkg-deb python3
    # crun refuses this kind of machine's cgroup layout; runc and cgroupfs work.
    # Some sandboxes refuse the limits podman gives a container (and the host's
    # own too); lower ones are always allowed. Set here rather than on the
    # command line: `podman kube play` takes no --ulimit.
    cat >"$1/containers.conf" <<'CONF'
[containers]
default_ulimits = ["nofile=4096:4096", "nproc=4096:4096"]
[engine]
runtime = "runc"
cgroup_manager = "cgroupfs"
CONF
    export CONTAINERS_CONF=$1/containers.conf PODMAN=podman
    podman=(podman)
    podman info >/dev/null 2>&1 || skip "podman cannot run here: $(podman info 2>&1 | tail -n 1)"
}

# build_test_image SOURCE_FOLDER PACKAGE_FOLDER WORK_FOLDER IMAGE: builds IMAGE
# with scripts/build-image and sets `deb` to the package it holds. Reuses the
# larkspan-convert package the package test left in PACKAGE_FOLDER when it is
# newer than every file of the tree, and builds one otherwise. The base image
# is kept between runs (it holds only Debian's packages).
build_test_image() {
    local source_dir=$1 packages=$2 work=$3 image=$4 newest_source started depends base
    step "the larkspan-convert package of this tree"
    newest_source=$(cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
        xargs -0 stat -c %Y 2>/dev/null | sort -n | tail -n 1)
    deb=$(ls -t "$packages"/larkspan-convert_*.deb 2>/dev/null | head -n 1 || true)
    if [ -n "$deb" ] && (($(stat -c %Y "$deb") >= newest_source)); then
        echo "reusing $deb"
    else
        started=$(date +%s)
        "$source_dir/scripts/build-image" --package-into "$work/deb"
        deb=$(echo "$work"/deb/larkspan-convert_*_"$(dpkg --print-architecture)".deb)
        echo "built $deb in $(($(date +%s) - started)) s"
    fi

    step "a Debian 12 base holding the package's dependencies"
    # The first alternative of each dependency, without versions.
    depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/|.*//; s/(.*)//; s/ //g' |
        grep -v '^$' | sort -u | paste -sd, -)
    echo "dependencies: $depends"
    base=localhost/larkspan-test-base:$(echo "$depends" | sha256sum | cut -c1-12)
    if "${podman[@]}" image exists "$base"; then
        echo "reusing $base"
    else
        started=$(date +%s)
        local mirror=() sources
        for sources in /etc/apt/sources.list.d/debian.sources /etc/apt/sources.list; do
            [ -s "$sources" ] && { mirror=("$sources"); break; }
        done
        mmdebstrap --quiet --variant=minbase --include="$depends" bookworm "$work/base.tar" "${mirror[@]}"
        "${podman[@]}" import "$work/base.tar" "$base" >/dev/null
        rm -f "$work/base.tar"
        echo "made $base in $(($(date +%s) - started)) s"
    fi

    step "scripts/build-image, without network"
    started=$(date +%s)
    "$source_dir/scripts/build-image" --deb "$deb" --base "$base" --tag "$image" -- --network=none >"$work/image.log" 2>&1 ||
        { tail -n 30 "$work/image.log"; fail "the image did not build"; }
    echo "built in $(($(date +%s) - started)) s"
}
