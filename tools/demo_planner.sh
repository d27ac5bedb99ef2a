#!/bin/sh
# Shows the planner on a problem file: opens it at the disk start-up in the transcript front end
# (in a temporary folder, since the planner writes REL.MSF where it runs) and prints the screen
# with the table of its saved layouts, then a line saying what was shown (the table ends on its
# own question, which would otherwise look like a program waiting) and how to start the planner.
# Usage: demo_planner.sh MESAFORM PROBLEM_FILE
set -eu
if [ $# -ne 2 ]; then
  echo "usage: $0 MESAFORM PROBLEM_FILE" >&2
  exit 2
fi
abspath() { case "$1" in /*) printf '%s\n' "$1" ;; *) printf '%s/%s\n' "$PWD" "$1" ;; esac; }
mesaform=$(abspath "$1")
problem=$(abspath "$2")
[ -f "$problem" ] || { echo "demo_planner: no problem file $2" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Title, disk start-up, the file, no department, chart or score change, past the department
# scores, selection 11 (the table), no deletion, stop.
(cd "$work" && printf '%s\n' "" D "$problem" N N N "" 11 N 9 |
  MESAFORM_START_FLAG=1 "$mesaform" > transcript.txt)

# The transcript is frames of a header line and 25 screen rows; print the table's frame.
awk '
  /^=== / { if (shown) exit; frame = ""; next }
  { frame = frame $0 "\n" }
  /DO YOU WANT TO DELETE SAVED LAYOUT/ { shown = 1 }
  END {
    if (shown) printf "%s", frame
    else { print "demo_planner: the transcript shows no table of saved layouts" > "/dev/stderr"; exit 1 }
  }
' "$work/transcript.txt"
echo "demo_planner: that was the table of the saved layouts of $2 (selection 11);"
echo "  the demo answered N to its question and ended the planner. To use the planner yourself,"
echo "  start it in a terminal: MESAFORM_START_FLAG=1 $1"
