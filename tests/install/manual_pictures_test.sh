#!/usr/bin/env bash
# manual_pictures_test.sh MANUAL_DIR
# The manual MANUAL_DIR/Sokuro.htm and its pictures: every picture the page
# refers to (src= or href=, ending in .png, .jpg, .gif or .svg) is a file of
# MANUAL_DIR, and every picture file of MANUAL_DIR is referred to; a PNG
# shown with a width and a height is that size (a picture taken again at
# another size is not drawn squeezed).
set -uo pipefail
manual_dir=$1
page="$manual_dir/Sokuro.htm"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

[[ -s $page ]] || { echo "FAIL: $page is missing or empty" >&2; exit 1; }
referenced=$(grep -oiE '(src|href)="[^"#?]+\.(png|jpe?g|gif|svg)"' "$page" |
             sed -E 's/^[^"]*"//; s/"$//' | sort -u)
[[ -n $referenced ]] || fail "$page refers to no picture"
while IFS= read -r picture; do
  [[ -z $picture ]] && continue
  [[ -s $manual_dir/$picture ]] || fail "Sokuro.htm shows $picture, which is not in $manual_dir"
done <<<"$referenced"
while IFS= read -r -d '' file; do
  picture=${file#"$manual_dir"/}
  grep -qxF -- "$picture" <<<"$referenced" || fail "$picture is in $manual_dir, but Sokuro.htm does not show it"
done < <(find "$manual_dir" -type f \( -iname '*.png' -o -iname '*.jpg' -o -iname '*.jpeg' -o -iname '*.gif' -o -iname '*.svg' \) -print0)

# <img src="NAME.png" width="W" height="H": the PNG's header holds its width
# and height as 4-byte big-endian numbers from byte 16.
while read -r picture width height; do
  [[ -s $manual_dir/$picture ]] || continue
  read -r -a b < <(od -An -tu1 -j16 -N8 "$manual_dir/$picture")
  actual_width=$(((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3]))
  actual_height=$(((b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7]))
  [[ $actual_width == "$width" && $actual_height == "$height" ]] ||
    fail "Sokuro.htm shows $picture at ${width}x$height, but it is ${actual_width}x$actual_height"
done < <(grep -oE '<img src="[^"]+\.png" width="[0-9]+" height="[0-9]+"' "$page" |
         sed -E 's/^<img src="([^"]+)" width="([0-9]+)" height="([0-9]+)"$/\1 \2 \3/')

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "manual pictures checked: $(wc -l <<<"$referenced") in $manual_dir"
