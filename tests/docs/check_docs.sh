#!/usr/bin/env bash
# Checks that the manuals keep up with what they describe.
#
#   check_docs.sh reference MAN3DIR LIST        every name in LIST has a page in MAN3DIR that
#                                               resolves to a real page with a NAME section
#   check_docs.sh symbols SYMBOLS LIST          the Debian symbols file lists exactly LIST
#   check_docs.sh tool-manual PAGE VPRINTER     the virtual printer's page names every
#                                               subcommand, run option and setting it has
#   check_docs.sh setup-manual PAGE SETUP       quenda-setup's page names every command and
#                                               option of its usage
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
    [[ $status -eq 0 ]] && echo "every one of the $(names "$list" | wc -l) exported names has its man page"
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
*)
    echo "usage: check_docs.sh reference|symbols|tool-manual|setup-manual ..." >&2
    exit 2
    ;;
esac
