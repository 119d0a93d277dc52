#!/usr/bin/env bash
# Checks that the manuals keep up with what they describe.
#
#   check_docs.sh reference MAN3DIR LIST        every name in LIST has a page in MAN3DIR that
#                                               resolves to a real page with a NAME section;
#                                               groff renders every page without a warning
#   check_docs.sh symbols SYMBOLS LIST          the Debian symbols file lists exactly LIST
#   check_docs.sh tool-manual PAGE VPRINTER     the virtual printer's page names every
#                                               subcommand, run option and setting it has
set -euo pipefail

names() { grep -Ev '^[[:space:]]*(#|$)' "$1" | sort -u; }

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
    for word in $subcommands; do
        grep -q "quenda-virtual-printer $word" <<<"$text" || { echo "subcommand $word is not in the manual"; status=1; }
    done
    for key in $settings; do
        grep -q -- "$key=" <<<"$text" || { echo "setting $key is not in the manual"; status=1; }
    done
    for option in $options; do
        grep -q -- "$option" <<<"$text" || { echo "option $option of run is not in the manual"; status=1; }
    done
    [[ $status -eq 0 ]] && echo "the manual names all $(wc -w <<<"$subcommands") subcommands," \
        "$(wc -w <<<"$options") run options and $(wc -w <<<"$settings") settings"
    exit $status
    ;;
*)
    echo "usage: check_docs.sh reference|symbols|tool-manual ..." >&2
    exit 2
    ;;
esac
