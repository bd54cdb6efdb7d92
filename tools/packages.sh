# Shared by run.sh and test.sh: installs the Debian packages that are missing, and only those.
# Usage: ensure_packages pkg...
ensure_packages() {
    local missing=()
    local p
    for p in "$@"; do
        dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing packages: ${missing[*]}"
    if ! command -v apt-get >/dev/null 2>&1; then
        echo "error: apt-get is not available; install these packages by hand: ${missing[*]}" >&2
        return 1
    fi
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo="sudo"
        else
            echo "error: not root and no sudo; install these packages as root: ${missing[*]}" >&2
            return 1
        fi
    fi
    $sudo apt-get update -qq || { echo "error: apt-get update failed" >&2; return 1; }
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" \
        || { echo "error: apt-get install failed for: ${missing[*]}" >&2; return 1; }
}

BUILD_PACKAGES=(
    cmake g++ make pkg-config
    libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev
    libcurl4-openssl-dev libssl-dev nlohmann-json3-dev libfontconfig-dev libcairo2-dev libcpp-httplib-dev
    libturbojpeg0-dev libexif-dev libpng-dev libunibreak-dev
    libdbus-1-dev libv4l-dev
    fonts-dejavu-core fonts-vlgothic fonts-font-awesome
)
# desktop-file-validate and appstreamcli check the installable package's desktop files, lintian
# the packages themselves (cpack works out their dependencies with dpkg-dev and file);
# dbus-daemon runs a private session bus for the file chooser's tests; python3 serves the
# content tree as a plain static server, openssl makes a server with an untrusted certificate
TEST_PACKAGES=(libgtest-dev libbenchmark-dev desktop-file-utils appstream dbus-daemon python3 openssl lintian dpkg-dev file)
