#!/usr/bin/env bash
# Fetches Debian's source packages and unpacks each into a folder named after
# the package, with Debian's patches applied:
#   scripts/debian-source.sh <folder> <package>...
# apt works from a sources list, state and cache inside <folder>, so the
# machine's own apt sources, lists and hooks are left as they are. A package
# already unpacked there is kept (its version is in <package>/debian/changelog);
# remove the folder to take Debian's newest. QX_DEBIAN_MIRROR names another
# mirror than deb.debian.org (its security archive is <mirror>-security).
set -euo pipefail
out=${1:?folder}
shift
[ $# -gt 0 ] || { echo "debian-source: no package named" >&2; exit 2; }
mkdir -p "$out"
out=$(cd "$out" && pwd)

wanted=()
for p in "$@"; do
  [ -f "$out/$p/debian/changelog" ] || wanted+=("$p")
done
[ ${#wanted[@]} -gt 0 ] || exit 0

apt_dir=$out/apt
rm -rf "$apt_dir"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/empty" "$apt_dir/download"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
mirror=${QX_DEBIAN_MIRROR:-http://deb.debian.org/debian}
cat >"$apt_dir/sources.list" <<EOF
deb-src [signed-by=$keyring] $mirror bookworm main
deb-src [signed-by=$keyring] $mirror bookworm-updates main
deb-src [signed-by=$keyring] $mirror-security bookworm-security main
EOF
# The config-parts folder is an empty one: the machine's apt.conf.d (with
# its post-update hooks) is not read. apt's download sandbox user is the
# caller, who owns these folders.
cat >"$apt_dir/apt.conf" <<EOF
Dir::Etc::sourcelist "$apt_dir/sources.list";
Dir::Etc::sourceparts "$apt_dir/empty";
Dir::Etc::parts "$apt_dir/empty";
Dir::Etc::preferencesparts "$apt_dir/empty";
Dir::State::Lists "$apt_dir/lists";
Dir::Cache "$apt_dir/cache";
APT::Sandbox::User "$(id -un)";
EOF
# The machine's proxy, if it has one, is the way out for this apt too.
for scheme in http https; do
  proxy=$(apt-config shell p "Acquire::$scheme::Proxy" | sed -n "s/^p='\(.*\)'$/\1/p")
  if [ -n "$proxy" ]; then echo "Acquire::$scheme::Proxy \"$proxy\";" >>"$apt_dir/apt.conf"; fi
done
export APT_CONFIG=$apt_dir/apt.conf
apt-get -q -q update
(cd "$apt_dir/download" && apt-get -q -q source --download-only "${wanted[@]}")

for p in "${wanted[@]}"; do
  dsc=$(ls "$apt_dir/download/${p}_"*.dsc | head -n 1)
  rm -rf "$out/$p" "$out/$p.tmp"
  # The archive's own signature was checked by apt (Release file, hashes).
  dpkg-source --no-check -x "$dsc" "$out/$p.tmp" >/dev/null
  mv "$out/$p.tmp" "$out/$p"
  rm -f "$out/${p}_"*
  echo "debian-source: $(basename "$dsc" .dsc) in $out/$p"
done
rm -rf "$apt_dir"
