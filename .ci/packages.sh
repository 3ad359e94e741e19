# Shared by the scripts that check for the packages of .ci/packages.
packages_file="$(dirname "${BASH_SOURCE[0]}")/packages"

listed_packages() {
    grep -v '^[[:space:]]*\(#\|$\)' "$packages_file"
}

# The named packages that dpkg does not have installed.
missing_packages() {
    local package status
    for package in "$@"; do
        status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
        [ "$status" = "install ok installed" ] || echo "$package"
    done
}

# Installs what is missing when run as root; otherwise prints the one command that does and fails.
ensure_packages() {
    local installer missing
    installer="$(dirname "${BASH_SOURCE[0]}")/install-packages"
    mapfile -t missing < <(missing_packages "$@")
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "installing: ${missing[*]}" >&2
        "$installer" "${missing[@]}"
        return
    fi
    echo "missing packages: ${missing[*]}" >&2
    echo "install them with:  sudo $installer ${missing[*]}" >&2
    return 1
}
