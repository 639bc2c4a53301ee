#!/usr/bin/env bash
# Builds the Debian package in the given build folder, checks it with lintian (no errors allowed)
# and runs the installed command line from a throwaway root: ./scripts/check-deb.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
deb=$(DEB_BUILD_DIR=${1:-build} ./scripts/make-deb.sh | tail -n 1)
echo "package: $deb"
# Errors fail the check; warnings are shown.
report=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v 'root privileges' || true)
[ -z "$report" ] || printf '%s\n' "$report"
if printf '%s\n' "$report" | grep -q '^E:'; then echo "lintian reports errors" >&2; exit 1; fi

root=$(mktemp -d)
trap 'chmod -R u+w "$root"; rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
# The unpacked program folder is read-only, as an installed one: settings go to the user's folders.
chmod -R a-w "$root/usr/share/varomet"
export HOME="$root/home" XDG_CONFIG_HOME="$root/home/.config" XDG_DATA_HOME="$root/home/.local/share"
mkdir -p "$HOME"
cli="$root/usr/bin/varomet-cli"
"$cli" --version
"$cli" info "$root/usr/share/varomet/Sample.vnx" >/dev/null
if "$cli" --help 2>&1 | grep -q selftest; then "$cli" selftest; fi
# Drawing commands run in the helper program the package installs beside the others.
test -x "$root/usr/libexec/varomet/varomet-draw"
test -x "$root/usr/libexec/varomet/varomet-cli-run"
"$cli" chart --kind XR --n 5 --project "$root/usr/share/varomet/Sample.vnx" --sheet 0 --column A \
  --out "$HOME/chart.png" >/dev/null
test -s "$HOME/chart.png"
test -f "$root/usr/share/man/man1/varomet-cli.1.gz"
desktop-file-validate "$root/usr/share/applications/varomet.desktop"
# The plant dashboard's server, when the package carries it: its usage, and a bad address refused.
server="$root/usr/bin/varomet-server"
if [ -e "$server" ]; then
  "$server" --help | grep -q -- '--db-rule'
  test -f "$root/usr/share/man/man1/varomet-server.1.gz"
  if "$server" --db-rule Plant --listen nowhere 2>"$HOME/server.err"; then exit 1; fi
  grep -q 'is not an address and port' "$HOME/server.err"
fi
echo "installed package runs"
