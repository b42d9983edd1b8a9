# Sourced by the install tests: `install_into_temporary_prefix CMAKE BUILD_FOLDER` runs
# cmake --install into a new temporary folder, named by $prefix and removed on exit.

fail() { echo "FAIL: $*" >&2; exit 1; }

install_into_temporary_prefix() {
  prefix=$(mktemp -d)
  trap 'rm -rf "$prefix"' EXIT
  "$1" --install "$2" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
}

# The tarnwick-cli of this build runs without its leak report, which a test's short runs don't need.
export ASAN_OPTIONS=detect_leaks=0
