# Debian source packages for the Windows libraries, through an apt configuration of its own:
# sourced by scripts/windows-libraries and scripts/windows-qt after setting $cache (the cache
# folder). The configuration lives under $cache/apt (deb-src lines made from the system's Debian
# entries), so the system's apt setup is left as it is.
#
#   apt_private apt-get|apt-cache ARGUMENTS...  apt on the private configuration
#   source_versions NAME                        every version of NAME the lists offer, newest first
#   fetch_source NAME                           downloads NAME's source into the current folder
#                                               and prints the version it got

apt_dir=$cache/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$apt_dir/sources.list.d"
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
# The system's Debian entries for this release, as source entries: one-line and deb822 files.
{
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    grep -E "^deb[[:space:]].*[[:space:]]$codename([-[:space:]]|$)" "$f" |
      sed 's/^deb[[:space:]]/deb-src /' || true
  done
} >"$apt_dir/sources.list"
rm -f "$apt_dir/sources.list.d/"*.sources
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  # Keep the stanzas of this release; every stanza becomes a source one.
  awk -v codename="$codename" '
    BEGIN { RS = ""; ORS = "\n\n" }
    $0 ~ ("Suites:[^\n]*" codename) && $0 !~ /Enabled: *no/ {
      sub(/Types:[^\n]*/, "Types: deb-src"); print
    }' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
done

apt_private() {
  tool=$1
  shift
  "$tool" -q -o Dir::Etc::sourcelist="$apt_dir/sources.list" \
    -o Dir::Etc::sourceparts="$apt_dir/sources.list.d" \
    -o Dir::State::lists="$apt_dir/lists" -o Dir::Cache="$apt_dir" \
    -o Dir::Cache::archives="$apt_dir/archives" -o Dir::Cache::pkgcache="" \
    -o Dir::Cache::srcpkgcache="" -o APT::Sandbox::User=root "$@"
}

# Versions: from the private lists, refreshed once a day.
stamp=$apt_dir/updated
if [ ! -f "$stamp" ] || [ -n "$(find "$stamp" -mmin +1440)" ]; then
  # Without the network the lists at hand serve, and with them the libraries built before.
  if apt_private apt-get update >&2; then
    touch "$stamp"
  else
    echo "$(basename "$0"): could not refresh the package lists; using those at hand" >&2
  fi
fi

source_versions() {
  apt_private apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ { print $2 }' | sort -Vru
}

# A mirror may lack the sources of the newest version (some serve only the binary packages of
# security updates): then the newest one it has is taken.
fetch_source() {
  for v in $(source_versions "$1"); do
    if apt_private apt-get source --download-only "$1=$v" >&2; then
      echo "$v"
      return 0
    fi
  done
  echo "$(basename "$0"): cannot download the source of $1" >&2
  return 1
}
