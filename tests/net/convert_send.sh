#!/usr/bin/env bash
# quillfold-convert --send asked by curl on 127.0.0.1, as a phone would ask it: the download
# is the saved text, wrong paths and methods are refused, one download ends the program (0),
# the time limit too (1), and afterwards nothing answers. Skipped (77) without curl or python3.
# usage: convert_send.sh QUILLFOLD_CONVERT CORPUS_DIR
set -euo pipefail
convert="$1"
input="$2/vcf/chinese40_18cards_version_last.vcf"
for tool in curl python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work="$(mktemp -d)"
server=""
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/out" ] && cat "$work/out" >&2; exit 1; }
ask() { curl --noproxy '*' --silent --max-time 20 "$@"; }

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Starts the server in the background on a free port of 127.0.0.1 and sets link to its link.
start() {
  for attempt in 1 2 3; do
    port="$(free_port)"
    "$convert" --send "$input" --bind 127.0.0.1 --port "$port" "$@" >"$work/out" 2>"$work/err" &
    server=$!
    for _ in $(seq 200); do
      link="$(grep -o 'http://[^ ]*' "$work/out" || true)"
      [ -n "$link" ] && return 0
      kill -0 "$server" 2>/dev/null || break
      sleep 0.05
    done
    wait "$server" || true
    server=""
    grep -q "Cannot listen" "$work/err" || fail "no link printed: $(cat "$work/err")"
  done
  fail "no free port"
}

"$convert" "$input" "$work/expected.vcf"

start
case "$link" in
  "http://127.0.0.1:$port/"*/contacts.vcf) ;;
  *) fail "unexpected link $link" ;;
esac
token="${link#http://127.0.0.1:$port/}"
token="${token%/contacts.vcf}"
[ "${#token}" = 32 ] || fail "token $token is not 32 hex digits"
# The terminal drawing of the code comes before the link.
grep -q '█' "$work/out" || fail "no QR code printed"

status() { ask --output /dev/null --write-out '%{http_code}' "$@"; }
[ "$(status "http://127.0.0.1:$port/00000000000000000000000000000000/contacts.vcf")" = 404 ] ||
  fail "a wrong token was not 404"
[ "$(status "http://127.0.0.1:$port/")" = 404 ] || fail "the root was not 404"
[ "$(status --request POST --data x=1 "$link")" = 405 ] || fail "POST was not 405"
[ "$(status --head "$link")" = 200 ] || fail "HEAD was not 200"

ask --dump-header "$work/headers" --output "$work/got.vcf" "$link" || fail "download failed"
cmp "$work/got.vcf" "$work/expected.vcf" || fail "the download differs from the saved text"
grep -qi '^content-type: text/vcard; charset=utf-8' "$work/headers" || fail "content type"
grep -qi '^content-disposition: attachment; filename="contacts.vcf"' "$work/headers" ||
  fail "content disposition"

code=0
wait "$server" || code=$?
server=""
[ "$code" = 0 ] || fail "exit status $code after a download"
grep -q "Downloaded by 127.0.0.1" "$work/out" || fail "the download was not reported"
code=0
ask --output /dev/null "$link" || code=$?
[ "$code" = 7 ] || fail "the server still answered after its download (curl exit $code)"

# The time limit ends the program with 1 and closes the link.
start --time-limit 1
code=0
wait "$server" || code=$?
server=""
[ "$code" = 1 ] || fail "exit status $code after the time limit"
code=0
ask --output /dev/null "$link" || code=$?
[ "$code" = 7 ] || fail "the server still answered after its time limit (curl exit $code)"

# It never listens on every interface.
code=0
"$convert" --send "$input" --bind 0.0.0.0 >"$work/out" 2>"$work/err" || code=$?
[ "$code" = 1 ] || fail "--bind 0.0.0.0 gave exit status $code"
grep -q "every interface" "$work/err" || fail "--bind 0.0.0.0 did not say why"
echo "ok"
