#!/usr/bin/env bash
# plmbatch as users get it, from a build folder (default: build/default): installed with cmake --install to
# a prefix, and as the Debian package (cpack, then dpkg -i); each runs the quick start as the build's own
# program does. A copy of the program without its modules says where it looked for them.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs the quick start with program $1 in a fresh copy named $2; prints what it wrote, back-ups aside.
quickstart() {
  local copy="$work/$2"
  cp -R examples/quickstart "$copy"
  rm -rf "$copy/out"
  cp -R "$copy/seed" "$copy/out"
  (cd "$copy" && "$1" run batch.xml --no-progress --quiet >/dev/null)
  (cd "$copy/out" && find . -type f ! -name '*.DLC.*' -print0 | sort -z | xargs -0 md5sum)
}

fail() { echo "test-install: $*" >&2; exit 1; }
expected=$(quickstart "$PWD/$build/bin/plmbatch" built)
[ "$(grep -c '_REL\.' <<<"$expected")" -eq 4 ] || fail "the built program did not release the quick start: $expected"

echo "-- cmake --install to a prefix"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
[ "$(quickstart "$work/prefix/bin/plmbatch" installed)" = "$expected" ] || fail "the installed program wrote another release"

echo "-- the program copied without its modules"
mkdir -p "$work/lone/bin"
cp "$build/bin/plmbatch" "$work/lone/bin/"
set +e
# In the quick start's copy, whose receiving area exists: a fresh checkout has none.
said=$("$work/lone/bin/plmbatch" check "$work/built/batch.xml" 2>&1 >/dev/null)
status=$?
set -e
[ "$status" -eq 2 ] || fail "a program without modules exits $status, not 2"
case "$said" in
  *"$work/lone/lib/plmbatch/modules"*) ;;
  *) fail "a program without modules does not say where it looked: $said" ;;
esac

echo "-- the Debian package"
(cd "$build" && rm -f plmbatch_*.deb && cpack -G DEB >/dev/null)
package=$(ls "$build"/plmbatch_*.deb)
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
"${sudo_cmd[@]}" dpkg -i "$package" >/dev/null
installed=$(quickstart /usr/bin/plmbatch packaged)
"${sudo_cmd[@]}" dpkg -r plmbatch >/dev/null
[ "$installed" = "$expected" ] || fail "the packaged program wrote another release"
[ ! -e /usr/bin/plmbatch ] || fail "removing the package left /usr/bin/plmbatch"
echo "test-install: the installed and the packaged program release as the built one does"
