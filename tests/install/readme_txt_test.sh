#!/usr/bin/env bash
# The README.txt of the Windows package, made from README.md: plain text with CR LF line ends,
# the version in its title, the command line's and the Windows sections with every command
# line of their code blocks and every paragraph's words, and nothing of the other sections.
#   readme_txt_test.sh AWK_SCRIPT README.md
set -euo pipefail
script=$1
readme=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

awk -v version=9.8.7 -f "$script" "$readme" >"$work/README.txt"
text="$work/README.txt"
[ -s "$text" ] || fail "README.txt is empty"
[ "$(grep -c $'\r$' "$text")" = "$(wc -l <"$text")" ] || fail "not every line ends in CR LF"
tr -d '\r' <"$text" >"$work/plain.txt"
plain="$work/plain.txt"
[ "$(head -1 "$plain")" = "Tarnwick 9.8.7 for Windows (64-bit)" ] || fail "the title is '$(head -1 "$plain")'"
grep -q -e '```' -e '!\[' -e '`' -e '](' "$plain" && fail "markdown left: $(grep -m1 -e '```' -e '!\[' -e '`' -e '](' "$plain")"

# The sections, taken from README.md itself.
section() { awk -v want="## $1" '/^## /{inside = ($0 == want); next} inside' "$readme"; }
for heading in "tarnwick-cli" "On Windows"; do
  underline=$(sed 's/./=/g' <<<"$heading")
  grep -A1 -x -F "$heading" "$plain" | grep -q -x -F "$underline" || fail "no heading '$heading'"
  body=$(section "$heading")
  [ -n "$body" ] || fail "README.md has no section '$heading'"
  # Every line of its code blocks, indented.
  while IFS= read -r line; do
    grep -q -x -F "    $line" "$plain" || fail "the command line '$line' of '$heading' is missing"
  done < <(awk '/^```/{code = !code; next} code && NF' <<<"$body")
  # Every word of its text, without the marks around code.
  while IFS= read -r word; do
    grep -q -F -- "$word" "$plain" || fail "'$word' of '$heading' is missing"
  done < <(awk '/^```/{code = !code; next} !code && !/^!\[/' <<<"$body" | tr -d '`' | tr -s ' ' '\n' |
           grep -v -e '^$' -e '](' -e '^\[' | sort -u)
done
# The commands the package's README once lacked.
for word in replace verify --long --json --png MEMBER; do
  grep -q -F -- "$word" "$plain" || fail "'$word' is missing"
done
# A section it leaves out.
grep -q -x -F "Layout" "$plain" && fail "the Layout section was taken"
grep -q -F "scripts/fuzz" "$plain" && fail "text of the test section was taken"
echo "README.txt checked"
