# Sourced by start.sh and test.sh: installs the Debian packages that are
# missing, or, when not root, prints the exact apt-get line and stops.

korvel_missing_packages() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' \
            || missing+=("$p")
    done
    echo "${missing[@]:-}"
}

korvel_ensure_packages() {
    local missing
    missing=$(korvel_missing_packages "$@")
    if [ -z "$missing" ]; then
        return 0
    fi
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing Debian packages. Please run:" >&2
        echo "  sudo apt-get install -y $missing" >&2
        exit 1
    fi
    echo "Installing: $missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    # shellcheck disable=SC2086
    apt-get install -y -qq $missing
}

# Tests check that files use a full stop under a comma locale.
korvel_ensure_locale() {
    if locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
        return 0
    fi
    if [ "$(id -u)" -ne 0 ]; then
        echo "The de_DE.UTF-8 locale is missing; tests that need it will be skipped." >&2
        return 0
    fi
    sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
    locale-gen >/dev/null
}

KORVEL_BUILD_PACKAGES="cmake ninja-build g++ qt6-base-dev"
KORVEL_TEST_PACKAGES="libgtest-dev libbenchmark-dev xvfb xauth xdotool locales clang libclang-rt-14-dev"
