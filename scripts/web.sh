#!/usr/bin/env bash
# Builds the page into a folder and serves it with Python's http.server. The folder is static and
# self-contained: copy it to any web server to host the program there.
# Usage: scripts/web.sh [PORT [ADDRESS]]    (8000 and 127.0.0.1 unless given; the folder is
#        build-web/site). ADDRESS 0.0.0.0 serves every network this machine is on, so that a phone
#        on the same network can open the page at http://<this machine's address>:PORT/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
port=${1:-8000}
address=${2:-127.0.0.1}
[[ "$port" =~ ^[0-9]+$ ]] || { echo "web: the port is a number: $port" >&2; exit 2; }
"$root/scripts/setup.sh" --progress web
cmake --preset web >/dev/null
nice cmake --build --preset web-site
site="$root/build-web/site"
echo "web: the page is in $site"
if [[ "$address" == 0.0.0.0 || "$address" == :: ]]; then
  echo "web: serving it on every address of this machine, port $port:"
  for a in $(hostname -I 2>/dev/null); do echo "  http://$a:$port/"; done
  echo "  http://127.0.0.1:$port/ (Ctrl+C stops)"
else
  echo "web: serving it at http://$address:$port/ (Ctrl+C stops)"
fi
exec python3 -m http.server "$port" --bind "$address" --directory "$site"
