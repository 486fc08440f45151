# Sourced by the scripts that fill the per-machine cache from Debian's
# packages (libopenmpt.sh and video_codecs.sh cross-build source packages for
# 32-bit Windows, game-music.sh unpacks data packages): the cache folder, the
# versions the machine's package lists offer, a private apt configuration for
# the sources, and the unpacking of one source package.

cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/tessaro-suite
host=i686-w64-mingw32
mkdir -p "$cache_root"

# Prints "package version" for each binary package named, as the machine's own
# package lists offer it (binary packages, so no source index is needed to find
# the cache); a binary rebuild suffix is dropped. Reading the lists takes
# seconds, so the answer is kept in the memo file until the lists change.
#   package_versions MEMO PACKAGE...
package_versions() {
  local memo=$cache_root/$1
  shift
  local lists_stamp
  lists_stamp=$(stat -c %Y /var/lib/apt/lists 2>/dev/null || echo 0)
  if [ "$(sed -n 1p "$memo" 2>/dev/null)" != "$lists_stamp" ]; then
    local versions
    versions=$(apt-cache show --no-all-versions "$@" 2>/dev/null |
      awk '/^Package:/ { p = $2 } /^Version:/ { sub(/\+b[0-9]+$/, "", $2); print p, $2 }')
    printf '%s\n%s\n' "$lists_stamp" "$versions" >"$memo"
  fi
  sed 1d "$memo"
}

# The common start of a cache entry, for the cache folder PREFIX and the
# script's own arguments: "--prefix" prints the folder and ends the script,
# as does a folder that is filled already; otherwise sets work (a scratch
# folder removed at the end) and started (for the time the entry took).
#   begin_cache PREFIX "$@"
begin_cache() {
  local prefix=$1
  if [ "${2:-}" = "--prefix" ]; then
    echo "$prefix"
    exit 0
  fi
  [ -f "$prefix/done" ] && exit 0
  work=$(mktemp -d "$cache_root/build.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  started=$SECONDS
}

# The same for a build from source packages, with the private apt
# configuration for them in work.
#   begin_cache_build PREFIX "$@"
begin_cache_build() {
  begin_cache "$@"
  private_apt "$work"
}

# A private apt configuration in WORK/apt with the deb-src twins of the
# machine's own sources, so that nothing of the system's configuration
# changes; sets apt_opts for fetch_source.
#   private_apt WORK
private_apt() {
  local apt_dir=$1/apt f
  mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  : >"$apt_dir/sources.list"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    sed -E 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/parts/$(basename "$f")"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -e "$f" ] || continue
    sed -n -E 's/^deb[[:space:]]/deb-src /p' "$f" >>"$apt_dir/sources.list"
  done
  apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "APT::Sandbox::User=root")
  apt-get "${apt_opts[@]}" -qq update
}

# Downloads a source package into WORK/src/NAME and unpacks it as dpkg-source
# does (the original tarball, then the debian folder and its patch series);
# prints the unpacked tree. Only files whose checksum matches the package's
# signed description are used: some archives lack an optional upstream
# signature file, which makes apt-get report failure.
#   fetch_source WORK NAME VERSION
fetch_source() {
  local name=$2 version=$3 dir=$1/src/$2
  mkdir -p "$dir"
  (cd "$dir" && apt-get "${apt_opts[@]}" -qq source --download-only "$name=$version" >/dev/null 2>&1) || true
  local dsc
  dsc=$(ls "$dir"/*.dsc)
  (cd "$dir" && awk '/^Checksums-Sha256:/ { f = 1; next } /^[^ ]/ { f = 0 } f && $3 !~ /\.asc$/ { print $1 "  " $3 }' \
    "$dsc" | sha256sum -c --quiet)
  mkdir -p "$dir/tree"
  tar -xf "$(ls "$dir"/*.orig.tar.* | grep -v '\.asc$')" -C "$dir/tree" --strip-components=1
  tar -xf "$(ls "$dir"/*.debian.tar.*)" -C "$dir/tree"
  if [ -f "$dir/tree/debian/patches/series" ]; then
    local p
    for p in $(grep -v '^#' "$dir/tree/debian/patches/series"); do
      patch -d "$dir/tree" -p1 -s <"$dir/tree/debian/patches/$p"
    done
  fi
  echo "$dir/tree"
}
