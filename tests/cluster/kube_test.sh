#!/bin/bash
# Brings the service's Kubernetes manifests (deploy/kubernetes) up with
# `podman kube play` on the project's image, converts a sample through the
# published port with the Secret's token, and takes them down again.
# Usage: kube_test.sh SOURCE_FOLDER PACKAGE_FOLDER WORK_FOLDER
# The image is built as the container test builds it (image.sh) and removed at
# the end. Exit status 77 (skipped): not root, or podman cannot run containers here.
set -euo pipefail

cluster_tests=$(dirname "$(readlink -f "$0")")
# shellcheck source=common.sh
source "$cluster_tests/common.sh"
# shellcheck source=image.sh
source "$cluster_tests/image.sh"
source_dir=$(readlink -f "$1")
packages=$(readlink -m "$2")
work=$(readlink -m "$3")
manifests=$source_dir/deploy/kubernetes
sample="$source_dir/resources/Samples/Sample 1 - Headings and lists.odt"

# kube play makes its pods' infra containers from a pause image of its own,
# built with catatonit when no registry can be reached.
need_tools curl catatonit catdoc
rm -rf "$work"
mkdir -p "$work"
use_podman "$work"

image=localhost/larkspan-convert-test:$$
secret=larkspan-serve-token
pod="" serve="" played=false
take_down() {
    played=false
    "${podman[@]}" kube down "$work/play.yaml" >"$work/down.log" 2>&1 ||
        { cat "$work/down.log"; return 1; }
    # podman 4.3's kube down leaves the Secret and the volume made of it.
    "${podman[@]}" secret rm "$secret" >/dev/null 2>&1 || true
    "${podman[@]}" volume rm -f "$secret" >/dev/null 2>&1 || true
}
cleanup() {
    if [ -n "$serve" ] && "${podman[@]}" container exists "$serve"; then
        "${podman[@]}" logs --tail 20 "$serve" 2>&1 || true
    fi
    ! $played || take_down || true
    "${podman[@]}" rmi -f "$image" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

build_test_image "$source_dir" "$packages" "$work" "$image"
"${podman[@]}" run --rm --network=none --entrypoint larkspan-serve "$image" --version ||
    fail "the image has no larkspan-serve"

step "the manifests, and what podman is given of them"
read -r port <<<"$(free_ports 1)"
token=$(head -c 24 /dev/urandom | base64 | tr '+/' '-_')
version=$(sed -n '1s/.*(\(.*\)).*/\1/p' "$source_dir/debian/changelog")
python3 - "$manifests" "$work/play.yaml" "$image" "$port" "$token" "larkspan-convert:$version" "$secret" \
    >"$work/manifests.log" <<'PY' ||
import base64, sys, yaml
from pathlib import Path

folder, play, image, port, token, named, secret = sys.argv[1:]
kinds = {}
for path in sorted(Path(folder).glob("*.yaml")):
    for document in yaml.safe_load_all(path.read_text()):
        kinds[document["kind"]] = document
deployment, service, scaler = (kinds[k] for k in ("Deployment", "Service", "HorizontalPodAutoscaler"))

def wanted(thing):
    """What a Kubernetes object asks to be: the one part besides what names it."""
    (state,) = [value for key, value in thing.items()
                if key not in ("apiVersion", "kind", "metadata", "status")]
    return state

pod = wanted(deployment)["template"]
container = wanted(pod)["containers"][0]

def option(name):
    return container["args"][container["args"].index(name) + 1]

def mebibytes(quantity):
    units = {"Mi": 1, "Gi": 1024}
    return int(quantity[:-2]) * units[quantity[-2:]]

assert container["image"].rsplit("/", 1)[-1] == named, f"the image is {container['image']}, not .../{named}"
assert container["command"] == ["larkspan-serve"], container["command"]
assert option("--listen") == "0.0.0.0", "the service does not listen for the cluster"
served = int(option("--port"))
assert [p["containerPort"] for p in container["ports"]] == [served], container["ports"]
probes = {probe: container[probe]["httpGet"] for probe in ("readinessProbe", "livenessProbe")}
assert probes["readinessProbe"] == {"path": "/health", "port": served}, probes
assert probes["livenessProbe"] == {"path": "/health/live", "port": served}, probes
# The token file is the Secret's key "token", where the Secret is mounted.
mounts = {m["name"]: m["mountPath"] for m in container["volumeMounts"]}
volumes = {v["name"]: v for v in wanted(pod)["volumes"]}
token_folder, token_key = option("--token-file").rsplit("/", 1)
(mounted,) = [n for n, path in mounts.items() if path == token_folder]
assert volumes[mounted]["secret"]["secretName"] == secret and token_key == "token", volumes[mounted]
# The service ends an office past its limit before the container's limit is reached.
resources = container["resources"]
offices = mebibytes(option("--memory-limit") + "Mi") * int(option("--jobs"))
assert mebibytes(resources["requests"]["memory"]) <= offices < mebibytes(resources["limits"]["memory"]), resources
assert "cpu" in resources["requests"], "the autoscaler measures CPU against the request"
# The Service and the autoscaler reach the Deployment's pods.
assert wanted(service)["selector"].items() <= pod["metadata"]["labels"].items(), wanted(service)["selector"]
assert wanted(deployment)["selector"]["matchLabels"] == wanted(service)["selector"]
assert [p["targetPort"] for p in wanted(service)["ports"]] == [served], wanted(service)["ports"]
target = wanted(scaler)["scaleTargetRef"]
assert (target["kind"], target["name"]) == ("Deployment", deployment["metadata"]["name"]), target
assert 1 <= wanted(scaler)["minReplicas"] <= wanted(scaler)["maxReplicas"], wanted(scaler)
print(f"{mebibytes(resources['limits']['memory']) << 20}")
print(f"{len(kinds)} kinds: {', '.join(sorted(kinds))}; port {served}, offices {offices} MiB, "
      f"container {resources['limits']['memory']}")

# podman 4.3 plays Pod, Deployment, PersistentVolumeClaim, ConfigMap and Secret.
# It skips a Service or a HorizontalPodAutoscaler beside them ("Kube kind ...
# not supported") and refuses a file of only those: they are checked above,
# not played. One replica, its port published on a free one of this machine;
# the image is the one built here.
wanted(deployment)["replicas"] = 1
container["image"] = image
container["ports"][0]["hostPort"] = int(port)
# podman 4.3 writes the values of `data` into the files as they are, still
# base64, and drops `stringData`: the pod's token is read back from the file.
made = {"apiVersion": "v1", "kind": "Secret", "metadata": {"name": secret},
        "data": {"token": base64.b64encode(token.encode()).decode()}}
Path(play).write_text(yaml.safe_dump_all([made, deployment]))
PY
    { cat "$work/manifests.log"; fail "the manifests do not fit together (above)"; }
{ read -r memory; cat; } <"$work/manifests.log"

step "podman kube play"
played=true
"${podman[@]}" kube play "$work/play.yaml" >"$work/play.log" 2>"$work/play.err" ||
    { cat "$work/play.log" "$work/play.err"; fail "podman kube play failed"; }
pod=$(sed -n '/^Pod:/{n;p}' "$work/play.log")
read -r -a containers <<<"$("${podman[@]}" pod inspect "$pod" --format '{{range .Containers}}{{.Id}} {{end}}')"
"${podman[@]}" pod ps --filter id="$pod"
serve=$("${podman[@]}" pod inspect "$pod" --format '{{.Name}}')-serve
settings=$("${podman[@]}" inspect "$serve" --format '{{.Config.User}} {{.HostConfig.Memory}} {{.HostConfig.ReadonlyRootfs}}')
[ "$settings" = "10001:10001 $memory true" ] || fail "user, memory limit, read-only root: $settings"
# podman 4.3 drops the readiness probe and makes the liveness probe a command
# run in the container (curl, which the image has not; without systemd here
# nothing runs it): both are asked below from outside, as a kubelet asks them.
"${podman[@]}" inspect "$serve" --format '{{json .Config.Healthcheck.Test}}' | grep -q 'localhost:8490/health/live' ||
    fail "the liveness probe did not reach the container"

step "ready: the readiness probe's GET /health, through the published port"
address=http://127.0.0.1:$port
started=$(date +%s)
# Asked the way a kubelet asks its probe, until the deadline.
until [ "$(curl -s -o /dev/null -w '%{http_code}' "$address/health")" = 200 ]; do
    [ "$("${podman[@]}" inspect "$serve" --format '{{.State.Running}}')" = true ] || fail "the service ended"
    (($(date +%s) - started < 180)) || fail "not ready after 180 s"
    sleep 1
done
echo "ready after $(($(date +%s) - started)) s"
[ "$(curl -s -o /dev/null -w '%{http_code}' "$address/health/live")" = 200 ] || fail "/health/live is not 200"

step "a sample converted with the Secret's token"
held=$("${podman[@]}" exec "$serve" cat /etc/larkspan-serve/token)
[ "$held" = "$token" ] || [ "$held" = "$(printf %s "$token" | base64 -w0)" ] ||
    fail "the pod holds another token: $held"
status=$(curl -s -D "$work/head" -o "$work/out.doc" -w '%{http_code}' -H "Authorization: Bearer $held" \
    --data-binary @"$sample" "$address/convert?to=doc")
[ "$status" = 200 ] || { cat "$work/out.doc"; fail "status $status"; }
head -c 8 "$work/out.doc" | od -An -tx1 | grep -q "d0 cf 11 e0 a1 b1 1a e1" || fail "the answer is no Word 97 file"
catdoc "$work/out.doc" | grep -q "Why headings matter" || fail "the Word file lacks the sample's text"
tr -d '\r' <"$work/head" | sed -n 's/^X-Larkspan-Report: //Ip' | base64 -d >"$work/report.json"
python3 - "$work/report.json" <<'PY' || fail "the report header is not the command's record (above)"
import json, sys
report = json.load(open(sys.argv[1]))
print(json.dumps({k: report[k] for k in ("status", "source", "output", "lost")}))
assert (report["status"], report["source"], report["output"]) == ("converted", "(request)", "(response)")
assert report["content"]["source"]["words"] == report["content"]["output"]["words"] > 0, report["content"]
PY
type=$(tr -d '\r' <"$work/head" | sed -n 's/^Content-Type: //Ip')
[ "$type" = application/msword ] || fail "the Word file came as $type"
echo "$(stat -c %s "$work/out.doc") bytes of Word 97, $type"
for headers in "" "Authorization: Bearer wrong-$held"; do
    status=$(curl -s -o /dev/null -w '%{http_code}' ${headers:+-H "$headers"} --data-binary @"$sample" "$address/convert")
    [ "$status" = 401 ] || fail "a request ${headers:-without a token} got $status"
done
echo "without the token, or with another: 401"

step "podman kube down, and nothing left"
take_down
for container in "${containers[@]}"; do
    ! "${podman[@]}" container exists "$container" || fail "container $container is left"
done
! "${podman[@]}" pod exists "$pod" || fail "pod $pod is left"
! "${podman[@]}" secret inspect "$secret" >/dev/null 2>&1 || fail "the Secret is left"
! "${podman[@]}" volume exists "$secret" || fail "the Secret's volume is left"
echo "the pod, its ${#containers[@]} containers and the Secret are gone"
