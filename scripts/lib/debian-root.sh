# Sourced by scripts/package-check and scripts/fresh-root-check: makes a fresh Debian 12
# root with debootstrap, runs commands in it with chroot, and takes it down again.
#
# The minimal root is made once and kept as a tarball in ~/.cache/quillfold (or
# $QUILLFOLD_CACHE); downloaded packages are kept beside it, so later runs unpack instead of
# downloading. Nothing is kept inside the clone. Needs root (chroot, mount).

qf_cache="${QUILLFOLD_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quillfold}"
qf_root_tarball="$qf_cache/debian12-minbase-v1.tar"
qf_root=""
qf_root_tmpfs="${qf_root_tmpfs:-}"
qf_mounts=()

# The Debian mirror apt is configured with here (deb.debian.org when none is found).
qf_mirror() {
  local uri
  uri="$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null |
    awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /^https?:/) { print $i; break } }
         $1 == "URIs:" { for (i = 2; i <= NF; i++) print $i }' |
    grep -E '/debian/?$' | head -n 1 || true)"
  echo "${uri:-http://deb.debian.org/debian}"
}

# Creates the root in a new folder under /var/tmp and mounts what programs in it need.
qf_root_up() {
  [ "$(id -u)" -eq 0 ] || { echo "$0: needs root (chroot, mount)" >&2; exit 1; }
  command -v debootstrap >/dev/null || "$qf_repo/scripts/setup" debootstrap
  mkdir -p "$qf_cache/apt-archives/partial"
  if [ ! -f "$qf_root_tarball" ]; then
    local mirror fresh
    mirror="$(qf_mirror)"
    fresh="$(mktemp -d /var/tmp/quillfold-debootstrap.XXXXXX)"
    echo "Making a Debian 12 root from $mirror (once; kept in $qf_root_tarball)"
    debootstrap --variant=minbase bookworm "$fresh" "$mirror" >"$fresh.log" 2>&1 ||
      { tail -n 20 "$fresh.log" >&2; exit 1; }
    tar -C "$fresh" -cf "$qf_root_tarball.part" . && mv "$qf_root_tarball.part" "$qf_root_tarball"
    rm -rf --one-file-system "$fresh" "$fresh.log"
  fi
  qf_root="$(mktemp -d /var/tmp/quillfold-root.XXXXXX)"
  chmod 755 "$qf_root"
  trap qf_root_down EXIT
  # A root that fits in memory ($qf_root_tmpfs is its size) unpacks and goes away quicker.
  if [ -n "${qf_root_tmpfs:-}" ]; then
    qf_mount -t tmpfs -o "size=$qf_root_tmpfs,mode=755" tmpfs "$qf_root"
  fi
  tar -C "$qf_root" -xf "$qf_root_tarball"
  # The tarball's "." is the folder debootstrap made with mktemp (0700): unpacking gives that
  # mode to the root's "/", which then only root may enter (apt's _apt user and the tests that
  # act as another user could not). "/" is 0755 on any system.
  chmod 755 "$qf_root"
  cp /etc/resolv.conf "$qf_root/etc/resolv.conf"
  local mirror
  mirror="$(qf_mirror)"
  printf 'deb %s bookworm main\ndeb %s bookworm-updates main\n' "$mirror" "$mirror" \
    >"$qf_root/etc/apt/sources.list"
  # A root thrown away afterwards needs no sync after every unpacked file.
  echo force-unsafe-io >"$qf_root/etc/dpkg/dpkg.cfg.d/quillfold-unsafe-io"
  # Services that packages would start stay stopped: there is no init in the root.
  printf '#!/bin/sh\nexit 101\n' >"$qf_root/usr/sbin/policy-rc.d"
  chmod +x "$qf_root/usr/sbin/policy-rc.d"
  qf_mount -t proc proc "$qf_root/proc"
  qf_mount -t tmpfs tmpfs "$qf_root/dev/shm"
  qf_mount -t devpts -o newinstance,ptmxmode=0666 devpts "$qf_root/dev/pts"
  qf_mount --bind "$qf_cache/apt-archives" "$qf_root/var/cache/apt/archives"
}

qf_mount() {
  mount "$@"
  qf_mounts+=("${*: -1}")
}

# Runs a shell command line in the root, as root, with a clean environment.
qf_in_root() {
  chroot "$qf_root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    DEBIAN_FRONTEND=noninteractive "$@"
}

# Unmounts everything, then removes the root; it removes nothing while a mount is left.
qf_root_down() {
  [ -n "$qf_root" ] || return 0
  local i p down=$SECONDS
  # Processes still running in the root (a display server, say) end first.
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$qf_root" ] && kill "${p#/proc/}" 2>/dev/null
  done
  sleep 1
  for ((i = ${#qf_mounts[@]} - 1; i >= 0; i--)); do
    umount "${qf_mounts[i]}" 2>/dev/null || umount -l "${qf_mounts[i]}" || true
  done
  qf_mounts=()
  if findmnt -rn -o TARGET | grep -q "^$qf_root"; then
    echo "$0: $qf_root still has mounts; left in place" >&2
    return 1
  fi
  rm -rf --one-file-system "$qf_root"
  qf_root=""
  echo "== root removed in $((SECONDS - down)) s"
}
