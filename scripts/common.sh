# Shared by scripts/run and scripts/test: install what is missing, then configure and build.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${DRAMMERY_BUILD_DIR:-$ROOT/build}"

# Prints what the step since the last call cost, wall and CPU (user+sys of this script's children),
# so CI's log shows where its time goes.
step_wall=$SECONDS
step_cpu=0
step_done() {
  local cpu
  # The script's finished children, in clock ticks (fields 16 and 17 after the name in brackets).
  cpu=$(awk -v hz="$(getconf CLK_TCK)" '{ sub(/.*\) /, ""); print int(($14 + $15) / hz) }' /proc/$$/stat)
  echo "== $1: $((SECONDS - step_wall)) s wall, $((cpu - step_cpu)) s CPU"
  step_wall=$SECONDS
  step_cpu=$cpu
}

install_packages() {
  local wanted missing=()
  wanted=$(sed 's/#.*//' "$ROOT/scripts/packages.txt")
  for p in $wanted; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
  step_done "packages"
}

build_all() {
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="${DRAMMERY_BUILD_TYPE:-RelWithDebInfo}" \
    -DDRAMMERY_WERROR="${DRAMMERY_WERROR:-OFF}" >/dev/null
  step_done "configure"
  cmake --build "$BUILD" -j "$(nproc)"
  step_done "build"
}
