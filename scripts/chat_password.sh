#!/usr/bin/env bash
# Prints a user's chat password: the text the back-end login sends as "p.str2", which is the
# login name (the phone number) followed by the password under the credential cipher
# (AES-128-CBC with PKCS#7 padding, Base64, then percent-encoded: + / = become %2B %2F %3D).
#
# Usage: scripts/chat_password.sh LOGIN_NAME PASSWORD
# Key and vector: EXH_CIPHER_KEY and EXH_CIPHER_IV (32 hex digits each) from the environment,
# else the ones the build in BUILD_DIR (default: build) was configured with.
# Needs: openssl.
set -euo pipefail
[[ $# -eq 2 ]] || { echo "usage: $0 LOGIN_NAME PASSWORD" >&2; exit 2; }
cache=${BUILD_DIR:-build}/CMakeCache.txt
setting() {
  [[ -n ${!1:-} ]] && { echo "${!1}"; return; }
  [[ -r $cache ]] || { echo "$1 is not set and $cache cannot be read" >&2; exit 2; }
  sed -n "s/^$1:[A-Z]*=//p" "$cache"
}
key=$(setting EXH_CIPHER_KEY)
iv=$(setting EXH_CIPHER_IV)
[[ $key =~ ^[0-9A-Fa-f]{32}$ && $iv =~ ^[0-9A-Fa-f]{32}$ ]] || { echo "the key and vector need 32 hex digits each" >&2; exit 2; }
printf '%s%s' "$1" "$2" | openssl enc -aes-128-cbc -K "$key" -iv "$iv" -base64 -A | sed 's/+/%2B/g; s|/|%2F|g; s/=/%3D/g'
echo
