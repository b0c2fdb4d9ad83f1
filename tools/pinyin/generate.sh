#!/usr/bin/env bash
# Regenerates core/util/PinyinTables.cpp from ICU's Han-Latin readings and the Unihan readings
# (Debian packages libicu-dev and unicode-data; needs pkg-config and g++).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++20 -O2 "$root/tools/pinyin/gen_pinyin_tables.cpp" -o "$tmp/gen" $(pkg-config --cflags --libs icu-uc icu-i18n)
bzcat /usr/share/unicode/Unihan_Readings.txt.bz2 >"$tmp/Unihan_Readings.txt"
"$tmp/gen" "$tmp/Unihan_Readings.txt" "$root/core/util/PinyinTables.cpp"
