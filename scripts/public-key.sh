#!/usr/bin/env bash
# Prints the base64 of the raw 32-byte public half of an Ed25519 private key
# in PEM, as the build option QUENDLE_UPDATE_KEY takes it; the same value as
# qnd_publish --public-key, for the configure step, before qnd_publish is
# built. The DER form of an Ed25519 public key ends with the raw 32 bytes.
#   public-key.sh KEY.pem
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 KEY.pem" >&2; exit 2; }
openssl pkey -in "$1" -pubout -outform DER | tail -c 32 | base64 -w 0
echo
