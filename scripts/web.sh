#!/usr/bin/env bash
# Builds the page into a folder and serves it on 127.0.0.1 with Python's http.server. The folder
# is static and self-contained: copy it to any web server to host the program there.
# Usage: scripts/web.sh [PORT]      (the folder is build-web/site)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
port=${1:-8000}
"$root/scripts/setup.sh" web
cmake --preset web >/dev/null
nice cmake --build --preset web-site
site="$root/build-web/site"
echo "web: the page is in $site"
echo "web: serving it at http://127.0.0.1:$port/ (Ctrl+C stops)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
