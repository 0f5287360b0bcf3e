#!/usr/bin/env bash
# The layer check on planted trees: a downward include passes, an upward one fails and is named.
set -euo pipefail
check="$1"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/src/site" "$tree/src/session" "$tree/src/app" "$tree/src/platform/core"
printf '#include "platform/core/Json.h"\n' >"$tree/src/site/RestApi.h"
printf '#include "site/RestApi.h"\n#include <QString>\n' >"$tree/src/session/LoginApi.h"
printf '#include "session/LoginApi.h"\n' >"$tree/src/app/AppDelegate.cpp"

if ! out=$(bash "$check" "$tree/src"); then
  echo "FAIL: a tree in layers was refused: $out"; exit 1
fi

printf '#include "app/AppDelegate.h"\n' >>"$tree/src/site/RestApi.h"
if out=$(bash "$check" "$tree/src"); then
  echo "FAIL: an upward include passed: $out"; exit 1
fi
grep -qxF 'check-layers: site/RestApi.h includes app/AppDelegate.h, a layer above its own (site < app)' <<<"$out" ||
  { echo "FAIL: not named: $out"; exit 1; }

# A feature folder reaching a later feature is upward too.
sed -i '$d' "$tree/src/site/RestApi.h"
mkdir -p "$tree/src/details"
printf '#include "details/DetailApi.h"\n' >>"$tree/src/session/LoginApi.h"
if out=$(bash "$check" "$tree/src"); then
  echo "FAIL: session including details passed: $out"; exit 1
fi
sed -i '$d' "$tree/src/session/LoginApi.h"

# However the directive is spaced; a folder is judged by its longest layer (platform/ui is
# above platform/core); the gallery and folders outside the layers are not judged.
mkdir -p "$tree/src/gallery" "$tree/src/tools" "$tree/src/platform/ui"
printf '#include "app/AppDelegate.h"\n' >"$tree/src/gallery/Gallery.cpp"
printf '#include "app/AppDelegate.h"\n' >"$tree/src/tools/Tool.cpp"
printf '#include "platform/core/Json.h"\n' >"$tree/src/platform/ui/Style.h"
printf '  #  include   "platform/ui/Style.h" // the look\n' >"$tree/src/platform/core/Json.h"
if out=$(bash "$check" "$tree/src"); then
  echo "FAIL: platform/core including platform/ui passed: $out"; exit 1
fi
expected='check-layers: platform/core/Json.h includes platform/ui/Style.h, a layer above its own (platform/core < platform/ui)'
[ "$out" = "$expected" ] || { echo "FAIL: expected only \"$expected\", got: $out"; exit 1; }
echo "check-layers-test: ok"
