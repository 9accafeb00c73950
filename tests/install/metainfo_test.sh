#!/usr/bin/env bash
# metainfo_test.sh METAINFO DESKTOP_FILE
# Checks the configured AppStream file (install/sokuro.metainfo.xml.in after
# CMake has filled it in) against appstreamcli and against the desktop entry.
# Every check runs; each failure is reported on its own line. Without
# appstreamcli the other checks still run, and the test then reports itself
# skipped (77).
set -uo pipefail
if [[ $# -ne 2 ]]; then
  echo "usage: $0 METAINFO DESKTOP_FILE" >&2
  exit 2
fi
metainfo=$1 desktop=$2

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# appstreamcli says "does not exist" for a missing file and still exits with 0.
for file in "$metainfo" "$desktop"; do
  if [[ ! -f $file || ! -r $file ]]; then
    echo "FAIL: cannot read '$file'" >&2
    exit 1
  fi
done

# --- every @VARIABLE@ was filled in -------------------------------------------
# A template installed without configure_file keeps its placeholders; the
# validator lets most of them through (a version "@PROJECT_VERSION@" is fine
# to it).
if left=$(grep -n -E '@[A-Za-z_][A-Za-z0-9_]*@' "$metainfo"); then
  fail "placeholders left in $metainfo:"$'\n'"$left"
fi

# --- the launchable, the names and summaries, against the desktop entry -------
# The software centre finds the program's menu entry through the launchable,
# and shows the metainfo's name and summary where the menu shows the entry's
# Name and Comment: both must say the same, in English and in Japanese.
if ! python3 - "$metainfo" "$desktop" <<'EOF'
import os, sys
import xml.etree.ElementTree as ET

metainfo, desktop = sys.argv[1], sys.argv[2]
LANG = '{http://www.w3.org/XML/1998/namespace}lang'
failures = 0


def fail(message):
    global failures
    print('FAIL: ' + message, file=sys.stderr)
    failures += 1


try:
    root = ET.parse(metainfo).getroot()
except (ET.ParseError, OSError) as error:
    print(f'FAIL: cannot parse {metainfo}: {error}', file=sys.stderr)
    sys.exit(1)
if root.tag != 'component':
    fail(f'the root element is <{root.tag}>, expected <component>')

# [Desktop Entry] keys, with their locale in brackets as in the file.
entry, group = {}, None
with open(desktop, encoding='utf-8') as f:
    for line in f:
        line = line.strip()
        if not line or line.startswith('#'):
            continue
        if line.startswith('['):
            group = line
        elif group == '[Desktop Entry]' and '=' in line:
            key, value = line.split('=', 1)
            entry[key.strip()] = value.strip()

desktop_id = os.path.basename(desktop)
launchables = [l.text.strip() if l.text else ''
               for l in root.findall('launchable')
               if l.get('type') == 'desktop-id']
if desktop_id not in launchables:
    fail(f'no <launchable type="desktop-id">{desktop_id}</launchable> '
         f'(desktop-id launchables: {launchables})')

for tag, key in (('name', 'Name'), ('summary', 'Comment')):
    for lang, desktop_key in ((None, key), ('ja', f'{key}[ja]')):
        label = f'<{tag}>' if lang is None else f'<{tag} xml:lang="{lang}">'
        texts = [(e.text or '').strip() for e in root.findall(tag)
                 if e.get(LANG) == lang]
        if len(texts) != 1 or not texts[0]:
            fail(f'{label}: expected one with text, found {texts}')
            continue
        expected = entry.get(desktop_key)
        if expected is None:
            fail(f'{desktop} has no {desktop_key}= to compare {label} with')
        elif texts[0] != expected:
            fail(f'{label} is "{texts[0]}" but {desktop_id} has '
                 f'{desktop_key}={expected}')

sys.exit(1 if failures else 0)
EOF
then
  failures=$((failures + 1))
fi

# --- appstreamcli: no error and no warning --------------------------------------
# appstreamcli 0.16 fails on warnings as well as errors, but its exit status is
# not all there is to it (it exits with 0 for a file it could not find), so the
# YAML report is read too: it holds no issue of severity error or warning, and
# says "Passed: yes" or, for a file without any issue, nothing at all. Infos
# and pedantic notes are allowed.
if ! command -v appstreamcli >/dev/null 2>&1; then
  if ((failures > 0)); then
    echo "$failures check(s) failed; appstreamcli is not installed, the validation did not run" >&2
    exit 1
  fi
  echo "SKIP: appstreamcli is not installed (Debian package appstream); the other checks passed"
  exit 77
fi

report=$(AS_VALIDATE_NONET=1 appstreamcli validate --no-net --format yaml "$metainfo" 2>&1)
status=$?
if [[ $status -ne 0 ]] ||
   { [[ -n $report ]] && ! grep -q -x 'Passed: yes' <<<"$report"; } ||
   grep -q -E '^[[:space:]-]*severity: (error|warning)[[:space:]]*$' <<<"$report"; then
  fail "appstreamcli validate --no-net $metainfo (exit status $status):"$'\n'"$report"
fi

if ((failures > 0)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "metainfo OK: $metainfo"
