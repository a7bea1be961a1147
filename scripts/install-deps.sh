#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with, when any is missing, and unpacks the
# Debian source of pugixml that the Windows cross-build compiles (the binary package ships no source).
#   install-deps.sh             everything the test command needs
#   install-deps.sh --example   only what building plmbatch and running the quick start need
#   install-deps.sh PKG...      everything, and these packages too (bench/run.sh: time, valgrind)
set -euo pipefail

example_only=false
if [ "${1:-}" = "--example" ]; then
  example_only=true
  shift
fi

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev googletest libgmock-dev
  libicu-dev libpugixml-dev nlohmann-json3-dev libcli11-dev
)
if ! $example_only; then
  packages+=(
    libbenchmark-dev
    dpkg-dev  # dpkg-shlibdeps: the Debian package's dependencies (scripts/test-install.sh)
    rsync
    clang-16 libclang-rt-16-dev  # the libFuzzer harnesses (the fuzz preset, scripts/fuzz.sh)
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine wine64  # the Windows build and its tests
    slurm-wlm munge python3  # the shards of a batch as a Slurm array job (scripts/test-slurm.sh)
  )
fi
packages+=("$@")

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

$example_only && exit 0

# pugixml for Windows: the source package of the installed version, fetched by apt with a source list of
# its own (the system's apt configuration is left as it is) and unpacked into /usr/local/src.
version=$(dpkg-query -W -f='${source:Upstream-Version}' libpugixml-dev)
target=/usr/local/src/pugixml-$version
if [ ! -f "$target/src/pugixml.cpp" ]; then
  echo "Fetching the Debian source of pugixml $version"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/lists/partial" "$work/parts" "$work/download"
  # The sources of the archive that this system installs its packages from, for its release.
  suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
  archive=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Identifier: Packages' |
    awk -v suite="$suite" '$2 == suite { print $1; exit }')
  [ -n "$archive" ] || { echo "No Debian archive for $suite in the apt sources" >&2; exit 1; }
  cat >"$work/parts/debian-source.sources" <<SOURCES
Types: deb-src
URIs: $archive
Suites: $suite
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  apt_options=(-o "Dir::State::Lists=$work/lists" -o "Dir::Etc::SourceList=/dev/null"
    -o "Dir::Etc::SourceParts=$work/parts" -o "Dir::Cache=$work/cache" -o "APT::Sandbox::User=root")
  apt-get "${apt_options[@]}" update -qq
  (cd "$work/download" && apt-get "${apt_options[@]}" source --download-only -qq \
    "pugixml=$(dpkg-query -W -f='${source:Version}' libpugixml-dev)")
  tar -xf "$work"/download/pugixml_"$version".orig.tar.* -C "$work/download"
  "${sudo_cmd[@]}" mkdir -p "$target"
  "${sudo_cmd[@]}" cp -R "$work/download/pugixml-$version/src" "$work/download/pugixml-$version/LICENSE.md" "$target/"
fi
