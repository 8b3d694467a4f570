#!/usr/bin/env bash
# Runs one tool against a platform root laid out like a user's and fails
# when the tool leaves anything in it. "@OUT@" in the arguments stands for a
# scratch folder for the tool's own output.
#   own-root-check.sh TOOL [ARGS...]
set -euo pipefail
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/root/drive_c/bloat" "$work/out"
args=()
for a in "$@"; do
    args+=("${a//@OUT@/$work/out}")
done
KD_PLATFORM_ROOT="$work/root" QT_QPA_PLATFORM=offscreen "${args[@]}"
left="$(find "$work/root" -mindepth 1 ! -path "$work/root/drive_c" ! -path "$work/root/drive_c/bloat")"
if [ -n "$left" ]; then
    echo "$1 wrote into the user's platform root:" >&2
    echo "$left" >&2
    exit 1
fi
