#!/usr/bin/env bash
# End-to-end run of the real window under a virtual X server, driven by real key presses
# (xdotool): the unsaved-changes question on Ctrl+Q (Cancel keeps the window, Save writes the
# file and closes, Discard closes and leaves the file as it was), undo and redo of a name and
# of a deletion, and Ctrl+F with a number. Each scenario is a function; add one and list it
# in SCENARIOS.
#
#   tests/e2e/desktop_keys.sh BUILD_DIR        (runs itself again under xvfb-run)
#
# Exits 77 (skipped) when xvfb-run or xdotool is missing.
set -euo pipefail

build="$(cd "${1:?usage: desktop_keys.sh BUILD_DIR}" && pwd)"
app="$build/app/quillfold"

if [ -z "${QUILLFOLD_E2E_INSIDE:-}" ]; then
  for tool in xvfb-run xdotool; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIP: $tool is missing (scripts/setup installs xvfb and xdotool)"
      exit 77
    fi
  done
  exec env QUILLFOLD_E2E_INSIDE=1 xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi

work="$(mktemp -d)"
app_pid=""
cleanup() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then kill "$app_pid"; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The program's settings live in the run's own folder, in English.
export XDG_CONFIG_HOME="$work/config" HOME="$work/home" QT_QPA_PLATFORM=xcb
mkdir -p "$XDG_CONFIG_HOME/Quillfold" "$HOME"
printf '[General]\nlanguage=en\n' >"$XDG_CONFIG_HOME/Quillfold/Quillfold.conf"

fail() {
  echo "FAIL: $*"
  if [ -n "${QUILLFOLD_E2E_SHOT:-}" ] && command -v import >/dev/null; then import -window root "$QUILLFOLD_E2E_SHOT"; fi
  exit 1
}
step() { echo "-- $*"; }

# Three cards; the first is selected when the file opens.
fixture() {
  printf 'BEGIN:VCARD\nVERSION:2.1\nN:;Ann;;;\nFN:Ann\nTEL;CELL:0912-345-678\nEND:VCARD\n'
  printf 'BEGIN:VCARD\nVERSION:2.1\nN:;Bob;;;\nFN:Bob\nTEL;WORK:555-0101\nEND:VCARD\n'
  printf 'BEGIN:VCARD\nVERSION:2.1\nN:;Cy;;;\nFN:Cy\nTEL;HOME:555-0102\nEND:VCARD\n'
}

# Waits (up to 10 s) for a visible window whose title matches; prints its id.
wait_window() {
  local id
  for _ in $(seq 100); do
    id="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1 || true)"
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  fail "no window titled '$1'"
}
# Without a window manager nobody gives the focus back once a dialog closes: take it back.
wait_no_window() {
  for _ in $(seq 100); do
    if ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; then
      if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
        xdotool windowfocus --sync "$main_window" 2>/dev/null || true
        sleep 0.2
      fi
      return 0
    fi
    sleep 0.1
  done
  fail "window '$1' is still there"
}
keys() {
  local k
  for k in "$@"; do xdotool key "$k"; sleep 0.25; done
}
type_text() { xdotool type --delay 30 "$1"; sleep 0.2; }

# Starts the window on a fresh copy of the fixture; sets main_window.
start() {
  fixture >"$work/$1"
  "$app" "$work/$1" >"$work/app.log" 2>&1 &
  app_pid=$!
  main_window="$(wait_window "^$1")"
  xdotool windowfocus --sync "$main_window"
  sleep 0.6  # the editor shows the name after a short delay
}
wait_exit() {
  for _ in $(seq 100); do
    kill -0 "$app_pid" 2>/dev/null || { app_pid=""; return 0; }
    sleep 0.1
  done
  fail "the window did not close"
}
# Clicks into the name field (the first field of the editor, right of the 200-wide list).
focus_name() {
  xdotool mousemove --window "$main_window" 420 133 click 1
  sleep 0.2
}
rename() {
  focus_name
  keys ctrl+a
  type_text "$1"
  keys Tab  # leaving the field writes it
}
# Saves through Ctrl+S and the save dialog under a new name.
save_as() {
  keys ctrl+s
  wait_window "output file" >/dev/null
  keys ctrl+a
  type_text "$work/$1"
  keys Return
  wait_no_window "output file"
  [ -s "$work/$1" ] || [ -f "$work/$1" ] || fail "$1 was not written"
}
has() { grep -q "$2" "$work/$1" || fail "$1 lacks $2"; }
lacks() { ! grep -q "$2" "$work/$1" || fail "$1 still holds $2"; }

scenario_question_cancel_then_save() {
  start cancel.vcf
  rename Changed
  keys ctrl+q
  wait_window "Unsaved changes" >/dev/null
  keys Escape
  wait_no_window "Unsaved changes"
  kill -0 "$app_pid" || fail "Cancel closed the window"
  xdotool search --onlyvisible --name "cancel.vcf\\*" >/dev/null || fail "no modified mark"
  lacks cancel.vcf Changed
  keys ctrl+q
  wait_window "Unsaved changes" >/dev/null
  keys Return  # Save
  wait_window "output file" >/dev/null
  keys ctrl+a
  type_text "$work/saved.vcf"
  keys Return
  wait_exit
  has saved.vcf "Changed"
}

scenario_question_discard() {
  start discard.vcf
  local before
  before="$(cat "$work/discard.vcf")"
  rename Changed
  keys ctrl+q
  wait_window "Unsaved changes" >/dev/null
  keys ctrl+d  # Discard
  wait_exit
  [ "$(cat "$work/discard.vcf")" = "$before" ] || fail "Discard changed the file"
}

scenario_undo_redo_name() {
  start name.vcf
  rename Robert
  keys ctrl+z
  save_as name-undone.vcf
  has name-undone.vcf "Ann"
  lacks name-undone.vcf Robert
  keys ctrl+shift+z
  save_as name-redone.vcf
  has name-redone.vcf "Robert"
  keys ctrl+y  # nothing more to redo
  kill "$app_pid"; app_pid=""
}

scenario_undo_redo_deletion() {
  start deletion.vcf
  focus_name
  keys shift+Tab  # the list
  keys Down       # selects Bob
  keys space      # ticks Bob
  keys Delete
  keys Tab Return  # the confirmation: Cancel, then Delete
  save_as deleted.vcf
  lacks deleted.vcf "Bob"
  keys ctrl+z
  save_as restored.vcf
  has restored.vcf "Bob"
  keys ctrl+shift+z
  save_as deleted-again.vcf
  lacks deleted-again.vcf "Bob"
  has deleted-again.vcf "Cy"
  kill "$app_pid"; app_pid=""
}

# Ctrl+F and a number typed with other separators than the card's: only Cy's card is left in
# the list; ticking and deleting there removes Cy alone, and Ctrl+Z brings Cy back.
scenario_find_number() {
  start find.vcf
  keys ctrl+f
  type_text "555 0102"
  keys Tab   # the filtered list
  keys Down  # its only row: Cy
  keys space
  keys Delete
  keys Tab Return  # the confirmation: Cancel, then Delete
  save_as found-deleted.vcf
  lacks found-deleted.vcf "Cy"
  has found-deleted.vcf "Ann"
  has found-deleted.vcf "Bob"
  keys ctrl+z
  save_as found-restored.vcf
  has found-restored.vcf "Cy"
  kill "$app_pid"; app_pid=""
}

SCENARIOS=(
  scenario_question_cancel_then_save
  scenario_question_discard
  scenario_undo_redo_name
  scenario_undo_redo_deletion
  scenario_find_number
)

# Each scenario runs in a subshell of its own. A machine under heavy load can drop a key press
# sent while a window is still being mapped, so a scenario that fails gets one more try, from a
# fresh window; a fault in the program fails both.
for scenario in "${SCENARIOS[@]}"; do
  step "$scenario"
  if ! ("$scenario"); then
    pkill -f -- "$app" 2>/dev/null || true
    sleep 1
    step "$scenario (second try)"
    ("$scenario") || exit 1
  fi
done
echo "PASS: ${#SCENARIOS[@]} scenarios"
