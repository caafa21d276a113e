# Shared by run.sh and test.sh: package set-up and step timing.
# shellcheck shell=bash

QB_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
QB_PACKAGES=(
  cmake ninja-build g++ ccache mold pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-svg-dev libgl1-mesa-dev adwaita-icon-theme
  zlib1g-dev libminizip-dev
  fonts-dejavu-core locales
  pciutils pci.ids
  poppler-utils
)

# clang with its sanitizer and libFuzzer runtimes: the sanitizer test build
# and the fuzz build add these.
QB_CLANG_PACKAGES=(clang libclang-rt-14-dev)

# Wide fonts that ./scripts/test.sh fonts makes the default families.
QB_FONTS_PACKAGES=(fonts-urw-base35)

qb_step_start=0
qb_step() {
  qb_step_name=$1
  qb_step_start=$(date +%s)
  echo "==> $qb_step_name"
}
qb_step_done() {
  local now
  now=$(date +%s)
  echo "==> $qb_step_name: $((now - qb_step_start)) s"
}

# Installs the Debian packages that are missing (needs root when any is).
qb_install_packages() {
  local missing=()
  local pkg
  for pkg in "${QB_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  if [ ${#missing[@]} -eq 0 ]; then
    echo "all packages present"
    return 0
  fi
  echo "installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

qb_jobs() {
  nproc 2>/dev/null || echo 2
}

# Tests spend much of their time waiting (on the simulators, timers and
# child programs), and they wait without using the processor, so two more
# run than there are cores.
qb_test_jobs() {
  local n
  n=$(qb_jobs)
  echo $((n + 2))
}
