#!/usr/bin/env bash
# Checks that the manuals keep up with what they describe.
#
#   check_docs.sh reference MAN3DIR LIST        every name in LIST has a page in MAN3DIR that
#                                               resolves to a real page with a NAME section;
#                                               groff renders every page without a warning
#   check_docs.sh symbols SYMBOLS LIST          the Debian symbols file lists exactly LIST
#   check_docs.sh tool-manual PAGE VPRINTER     the virtual printer's page names every
#                                               subcommand, run option and setting it has
#   check_docs.sh setup-manual PAGE SETUP       quenda-setup's page names every command and
#                                               option of its usage
#   check_docs.sh examples HEADERS MAN3DIR CC LIBRARY INCLUDE_DIR...
#                                               every page of HEADERS (a list separated by
#                                               colons) has EXAMPLES and SEE
#                                               ALSO; the examples compile and link against
#                                               LIBRARY, and each page shows its example as
#                                               written
set -euo pipefail

names() { grep -Ev '^[[:space:]]*(#|$)' "$1" | sort -u; }

# Each WORD is in the manual's $text, found by the grep pattern FORMAT makes of
# it; sets status to 1 for one that is not.
named_in_text() {
    local kind=$1 format=$2 word
    shift 2
    for word in "$@"; do
        # shellcheck disable=SC2059 # the format is the caller's pattern
        grep -q -- "$(printf "$format" "$word")" <<<"$text" || { echo "$kind $word is not in the manual"; status=1; }
    done
}

case $1 in
reference)
    dir=$2 list=$3 status=0
    while read -r name; do
        page=$dir/$name.3
        if [[ ! -f $page ]]; then echo "no man page for $name"; status=1; continue; fi
        # A page that only points to another (.so) must point to one that exists.
        target=$(sed -n '1s|^\.so man3/\(.*\)$|\1|p' "$page")
        [[ -n $target ]] && page=$dir/$target
        if [[ ! -f $page ]]; then echo "$name.3 points to a missing page: $target"; status=1; continue; fi
        if ! grep -q '^\.SH NAME' "$page"; then echo "$(basename "$page") has no NAME section"; status=1; fi
        if ! grep -q "\\\\fB$name\\\\fP\|\"[^\"]* $name (" "$page"; then
            echo "$(basename "$page") does not document $name"; status=1
        fi
    done < <(names "$list")
    [[ -f $dir/quenda.3 ]] || { echo "no overview page quenda.3"; status=1; }
    # Every page renders on a terminal without a warning, as man and lintian render it.
    command -v groff >/dev/null || { echo "groff is not installed (Debian package groff-base)"; exit 1; }
    pages=0
    for page in "$dir"/*.3; do
        grep -q '^\.so ' "$page" && continue
        warnings=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$page" 2>&1)
        [[ -z $warnings ]] || { echo "$(basename "$page"): ${warnings%%$'\n'*}"; status=1; }
        pages=$((pages + 1))
    done
    [[ $status -eq 0 ]] && echo "every one of the $(names "$list" | wc -l) exported names has its man page;" \
        "all $pages pages render without a warning"
    exit $status
    ;;
symbols)
    symbols=$2 list=$3
    listed=$(sed -n 's/^ \([^@ ]*\)@Base .*/\1/p' "$symbols" | sort -u)
    if ! diff <(names "$list") <(echo "$listed"); then
        echo "$(basename "$symbols") and $(basename "$list") differ (< exported only, > symbols file only)"
        exit 1
    fi
    echo "the symbols file lists exactly the $(echo "$listed" | wc -l) exported names"
    ;;
tool-manual)
    page=$2 vprinter=$3 status=0
    # The page's source with its escapes and font changes taken out.
    text=$(sed 's/\\-/-/g; s/\\f[BIRP]//g; s/^\.[A-Z]* //' "$page")
    # The subcommands, from the program's own list.
    subcommands=$("$vprinter" --help | sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p')
    # The settings, from the usage of render, which lists every key with its default.
    settings=$({ "$vprinter" render 2>&1 || true; } | sed -n 's/^settings: //p' | tr ' ' '\n' | sed 's/=.*//')
    # The options of run, from its usage.
    options=$({ "$vprinter" run 2>&1 || true; } | grep -o -- '--[a-z][a-z-]*' | sort -u)
    [[ -n $subcommands && -n $settings && -n $options ]] || { echo "could not read the program's lists"; exit 1; }
    # shellcheck disable=SC2086 # one word each
    {
        named_in_text subcommand "quenda-virtual-printer %s" $subcommands
        named_in_text setting "%s=" $settings
        named_in_text "option of run" "%s" $options
    }
    [[ $status -eq 0 ]] && echo "the manual names all $(wc -w <<<"$subcommands") subcommands," \
        "$(wc -w <<<"$options") run options and $(wc -w <<<"$settings") settings"
    exit $status
    ;;
setup-manual)
    page=$2 setup=$3 status=0
    text=$(sed 's/\\-/-/g; s/\\f[BIRP]//g; s/^\.[A-Z]* //' "$page")
    usage=$("$setup" --help)
    commands=$(sed -n 's/^.*quenda-setup \(\[[^]]*\] \)*\([a-z][a-z-]*\).*/\2/p' <<<"$usage")
    options=$(grep -o -- '--[a-z][a-z-]*' <<<"$usage" | sort -u)
    [[ -n $commands && -n $options ]] || { echo "could not read the program's usage"; exit 1; }
    # shellcheck disable=SC2086 # one word each
    {
        named_in_text command "^%s" $commands
        named_in_text option "%s" $options
    }
    [[ $status -eq 0 ]] && echo "the manual names all $(wc -w <<<"$commands") commands and $(wc -w <<<"$options") options"
    exit $status
    ;;
examples)
    IFS=: read -r -a headers <<<"$2"
    dir=$3 cc=$4 library=$5
    shift 5
    includes=()
    for include in "$@"; do includes+=("-I$include"); done
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    status=0
    # Each page's example, from its comment: the lines between @code and
    # @endcode after "@section NAME_examples EXAMPLES", into scratch/NAME.c.
    awk -v out="$scratch" '
        /@defgroup / { group = $3 }
        /@section [^ ]*_examples EXAMPLES/ { want = 1; next }
        want && /@code/ { copying = 1; want = 0; next }
        copying && /@endcode/ { copying = 0; next }
        copying { sub(/^ \* ?/, ""); print > (out "/" group ".c") }
        /@section [^ ]*_see_also SEE ALSO/ { print group > (out "/see-also") }
    ' "${headers[@]}"
    groups=$(sed -n 's/.*@defgroup \([^ ]*\) .*/\1/p' "${headers[@]}")
    [[ -n $groups ]] || { echo "no pages in ${headers[*]}"; exit 1; }
    program=$scratch/examples.c
    printf '#include <quenda.h>\n#include <stdio.h>\n#include <string.h>\n' >"$program"
    calls=""
    for group in $groups; do
        example=$scratch/$group.c
        if [[ ! -s $example ]]; then echo "$group(3) has no EXAMPLES"; status=1; continue; fi
        grep -qx "$group" "$scratch/see-also" || { echo "$group(3) has no SEE ALSO"; status=1; }
        function=example_${group//-/_}
        { echo "static int $function(void) {"; cat "$example"; echo "return 0; }"; } >>"$program"
        calls+="    failures += $function();"$'\n'
        # The page as man shows it: its EXAMPLES section, each line without its indentation.
        shown=$(MANWIDTH=200 MAN_KEEP_FORMATTING= man -l "$dir/$group.3" 2>/dev/null |
            sed -n '/^EXAMPLES$/,/^[A-Z]/p' | sed '1d;$d' | sed 's/^ *//; /^$/d')
        if [[ $shown != "$(sed 's/^ *//; /^$/d' "$example")" ]]; then
            echo "$group(3) shows its example otherwise than written:"
            diff <(sed 's/^ *//; /^$/d' "$example") <(echo "$shown") | sed 's/^/    /'
            status=1
        fi
    done
    # The examples are only compiled and linked, never run: they would open a port.
    printf 'int main(int argc, char** argv) {\n    int failures = 0;\n    (void)argv;\n    if (argc > 99) {\n%s    }\n    return failures;\n}\n' \
        "$calls" >>"$program"
    if ! "$cc" -std=c99 -Wall -Wextra -Wpedantic -Werror "${includes[@]}" "$program" "$library" \
        -o "$scratch/examples" 2>"$scratch/errors"; then
        echo "the examples do not compile:"
        sed 's/^/    /' "$scratch/errors"
        status=1
    fi
    [[ $status -eq 0 ]] && echo "all $(wc -w <<<"$groups") pages have EXAMPLES that compile and show as written, and SEE ALSO"
    exit $status
    ;;
*)
    echo "usage: check_docs.sh reference|symbols|tool-manual|setup-manual|examples ..." >&2
    exit 2
    ;;
esac
