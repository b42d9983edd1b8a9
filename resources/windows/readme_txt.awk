# Makes the README.txt of the Windows package from README.md, so that it says what the README
# says: the opening part, the command line's section and the Windows section, as plain text
# with CR LF line ends for Notepad.
#   awk -v version=VERSION -f resources/windows/readme_txt.awk README.md >README.txt
# Headings become underlined lines, code blocks are indented, tables become one block per row,
# and images, links' targets and inline code marks are left out.
BEGIN {
  keep = 1               # the opening part, up to the first section
  wanted["tarnwick-cli"] = 1
  wanted["On Windows"] = 1
  width = 96
  blank = 1              # no blank lines at the top
}

function emit(text) {
  if (text == "") {
    if (blank) return
    blank = 1
  } else {
    blank = 0
  }
  printf "%s\r\n", text
}

function underline(text, mark,    line) {
  line = text
  gsub(/./, mark, line)
  emit("")
  emit(text)
  emit(line)
  emit("")
}

function inline(text,    out, link, label) {
  out = ""
  while (match(text, /\[[^]]*\]\([^)]*\)/)) {
    link = substr(text, RSTART, RLENGTH)
    label = substr(link, 2, index(link, "](") - 2)
    out = out substr(text, 1, RSTART - 1) label
    text = substr(text, RSTART + RLENGTH)
  }
  text = out text
  gsub(/`/, "", text)
  gsub(/\*\*/, "", text)
  return text
}

# Emits TEXT wrapped at the width, the first line after LEAD, the others after as many spaces.
function wrapped(lead, text,    n, words, i, line, indent) {
  indent = lead
  gsub(/./, " ", indent)
  n = split(text, words, / +/)
  line = lead
  for (i = 1; i <= n; i++) {
    if (words[i] == "") continue
    if (line != lead && line != indent && length(line) + 1 + length(words[i]) > width) {
      emit(line)
      line = indent
    }
    line = (line == lead || line == indent) ? line words[i] : line " " words[i]
  }
  if (line != lead && line != indent) emit(line)
}

function cells(row, out,    n) {
  sub(/^ *\| */, "", row)
  sub(/ *\| *$/, "", row)
  n = split(row, out, / *\| */)
  return n
}

/^# / {
  title = "Tarnwick " version " for Windows (64-bit)"
  emit(title)
  line = title
  gsub(/./, "=", line)
  emit(line)
  emit("")
  next
}
/^## / {
  heading = substr($0, 4)
  keep = (heading in wanted)
  if (keep) underline(heading, "=")
  next
}
!keep { next }
/^```/ {
  code = !code
  emit("")
  next
}
code {
  emit("    " $0)
  next
}
/^### / { underline(inline(substr($0, 5)), "-"); next }
/^!\[/ { next }
/^\|/ {
  if ($0 ~ /^\|[-| :]*\|$/) next
  if (!header_done) {
    columns = cells($0, headers)
    header_done = 1
    next
  }
  n = cells($0, row)
  emit(inline(row[1]))
  for (i = 2; i <= n && i <= columns; i++) wrapped("    " headers[i] ": ", inline(row[i]))
  next
}
{
  header_done = 0
  emit(inline($0))
}
