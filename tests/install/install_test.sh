#!/usr/bin/env bash
# Installs the built game into a temporary prefix (through DESTDIR), validates its desktop
# entry and metainfo, and plays a level headless from another directory, proving that the
# installed binary reads the installed assets, not the build tree's.
set -euo pipefail
build="$1"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
prefix=/opt/glacimel-test

DESTDIR="$root" cmake --install "$build" --prefix "$prefix" >/dev/null
inst="$root$prefix"
id=org.glacimel.Glacimel
for f in bin/glacimel share/glacimel/assets/data/items.json share/glacimel/assets/fonts/DejaVuSans-Bold.ttf \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/scalable/apps/$id.svg share/icons/hicolor/48x48/apps/$id.png \
         share/icons/hicolor/256x256/apps/$id.png; do
  [ -e "$inst/$f" ] || { echo "not installed: $f"; exit 1; }
done
desktop-file-validate "$inst/share/applications/$id.desktop"
appstreamcli validate --no-net --pedantic "$inst/share/metainfo/$id.metainfo.xml" >/dev/null

cd /
unset GLACIMEL_ASSETS
# A damaged installed table must be the error: the game reads the installed copy.
cp "$inst/share/glacimel/assets/data/items.json" "$root/items.json"
echo '{ not json' > "$inst/share/glacimel/assets/data/items.json"
if out="$("$inst/bin/glacimel" --headless --data-dir "$root/data1" --frames 60 2>&1)"; then
  echo "the installed game ignored its damaged installed table"; exit 1
fi
grep -q "$inst/share/glacimel/assets/data/items.json" <<<"$out" || { echo "error does not name the installed table:"; echo "$out"; exit 1; }
cp "$root/items.json" "$inst/share/glacimel/assets/data/items.json"

# GLACIMEL_ASSETS overrides where the assets are looked for.
mkdir -p "$root/other"
cp -r "$inst/share/glacimel/assets" "$root/other/assets"
echo '[' > "$root/other/assets/data/items.json"
if out="$(GLACIMEL_ASSETS="$root/other/assets" "$inst/bin/glacimel" --headless --data-dir "$root/data3" --frames 60 2>&1)"; then
  echo "GLACIMEL_ASSETS was not used"; exit 1
fi
grep -q "$root/other/assets/data/items.json" <<<"$out" || { echo "error does not name the GLACIMEL_ASSETS table:"; echo "$out"; exit 1; }

line="$("$inst/bin/glacimel" --headless --data-dir "$root/data2" --autoplay 1 --ads none --seed 3)"
grep -q '"level"' <<<"$line" || { echo "no level line: $line"; exit 1; }
echo "installed game played: $line"
