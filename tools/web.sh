#!/usr/bin/env bash
# The browser page: builds the collection with Emscripten into build-web/page (a static
# page that any web server can serve).
#   tools/web.sh              build the page
#   tools/web.sh serve [PORT] build it and serve it on http://localhost:PORT/ (default 8080),
#                             compressed (brotli or gzip) where the browser accepts it
#   tools/web.sh test         build it and run the browser tests (headless Chromium)
# Installs what is missing first: Debian's emscripten (and chromium for the tests), and
# playwright-core from npm into the build folder. JOBS=N sets the build's parallel jobs (6).
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-build}
build=${WEB_BUILD_DIR:-build-web}
playwright_version=1.66.1

# command:Debian package
needs=(emcc:emscripten node:nodejs npm:npm cmake:cmake ninja:ninja-build)
[ "$mode" = test ] && needs+=(chromium:chromium)
missing=()
for n in "${needs[@]}"; do
  command -v "${n%%:*}" >/dev/null || missing+=("${n#*:}")
done
# The page's scripts are minified with terser, a Node.js module without a command.
[ -f /usr/share/nodejs/terser/package.json ] || missing+=(node-terser)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# Debian's emscripten tools find their Node.js modules there.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# Built for size: the page's download is most of its start-up time. Build-time tools (the
# font compiler) run under this Node.js; emcmake's default adds an option that today's
# Node.js refuses.
# Two modules: one for browsers with stack switching, the page's first choice, and one
# instrumented with Asyncify for the others (a configuration of its own inside the first).
configure() {  # BUILD_DIR OPTIONS...
  local dir=$1
  shift
  emcmake cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_CXX_FLAGS_MINSIZEREL="-Oz -flto -DNDEBUG" -DCMAKE_C_FLAGS_MINSIZEREL="-Oz -flto -DNDEBUG" -DFARNGLOCKE_WEB=ON \
    -DFARNGLOCKE_TESTS=OFF -DFARNGLOCKE_BENCH=OFF -DFARNGLOCKE_WINDOW=OFF -DFARNGLOCKE_WERROR=ON \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)" "$@" >/dev/null
}
configure "$build/asyncify" -DFARNGLOCKE_WEB_WAIT=asyncify
cmake --build "$build/asyncify" --target farnglocke_module -j"${JOBS:-6}"
configure "$build" -DFARNGLOCKE_WEB_WAIT=jspi -DFARNGLOCKE_WEB_FALLBACK="$PWD/$build/asyncify/module"
cmake --build "$build" --target farnglocke_page -j"${JOBS:-6}"
# Each file also compressed, for servers that hand those out (tools/web.sh serve does).
node frontends/web/serve.js --pack "$build/page"
echo "The page is in $build/page"

case "$mode" in
  build) ;;
  serve)
    port=${2:-8080}
    exec node frontends/web/serve.js "$build/page" "$port"
    ;;
  test)
    npm_dir="$build/npm"
    if [ ! -f "$npm_dir/node_modules/playwright-core/package.json" ]; then
      mkdir -p "$npm_dir"
      npm install --prefix "$npm_dir" --no-audit --no-fund --silent "playwright-core@$playwright_version"
    fi
    # The native executable draws the reference picture (the headless runner's png).
    exe=${FARNGLOCKE_EXE:-build/farnglocke}
    if [ ! -x "$exe" ]; then
      tools/deps.sh
      cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFARNGLOCKE_WERROR=ON >/dev/null
      cmake --build build --target farnglocke -j"${JOBS:-6}"
      exe=build/farnglocke
    fi
    FARNGLOCKE_PAGE="$PWD/$build/page" FARNGLOCKE_EXE="$PWD/$exe" \
      NODE_PATH="$PWD/$npm_dir/node_modules" node --test tests/web/
    # Once more as a browser without stack switching sees the page.
    FARNGLOCKE_PAGE="$PWD/$build/page" FARNGLOCKE_EXE="$PWD/$exe" FARNGLOCKE_WEB_MODULE=asyncify \
      NODE_PATH="$PWD/$npm_dir/node_modules" node --test tests/web/web.test.js
    ;;
  *) echo "usage: tools/web.sh [build | serve [PORT] | test]" >&2; exit 2 ;;
esac
