#!/usr/bin/env bash
# Doxygen 1.9 writes the backslashes of a code block into a man page as they
# are, where troff reads "\n" as an escape of its own: each backslash that
# begins a C escape in a .nf ... .fi block becomes troff's printable "\e".
# One that Doxygen escaped already is left alone.
#   escape_man_code.sh MAN3DIR
set -euo pipefail
sed -i -E -e '/^\.nf$/,/^\.fi$/{' -e ':again' -e 's/(^|[^\\])\\([ntr0"])/\1\\e\2/' -e 't again' -e '}' "$1"/*.3
