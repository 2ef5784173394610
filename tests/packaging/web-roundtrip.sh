#!/usr/bin/env bash
# Runs the page-to-desktop round trip in Debian's headless Chromium, with the
# browser tests' own set-up (the page build, the pinned test driver).
# usage: web-roundtrip.sh TOWER [CHROMIUM]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
"$root/scripts/web" --build >/dev/null
if [ ! -d "$root/tests/web/node_modules/playwright-core" ]; then
  (cd "$root/tests/web" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi
export TOWER_DESKTOP=$1 TOWER_CHROMIUM=${2:-/usr/bin/chromium}
exec node --test "$here/roundtrip.test.mjs"
