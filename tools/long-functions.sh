#!/usr/bin/env bash
# Lists the functions longer than a limit (80 lines unless --max says otherwise), longest first:
#
#   tools/long-functions.sh [--max LINES] [PATH...]
#
# PATH is a file or a folder (its *.cpp and *.h files); without one, the program's sources: the
# layer folders, tools/, fuzz/ and bench/. A function's length runs from the line of its name to
# the line of its closing brace, so a long signature counts too. One line per function:
#
#   LINES  FILE:LINE  NAME
#
# A brace-counting scan of the sources, not a compiler: comments, strings and character
# literals are skipped, braces of namespaces, classes, enums and initialisers are told from those
# of function bodies, and a function's lambdas and local classes count as part of it. Exit
# status 0 whatever it finds (1 for a usage error).
set -euo pipefail
cd "$(dirname "$0")/.."

max=80
if [ "${1:-}" = "--max" ]; then
    [ $# -ge 2 ] || { echo "usage: $0 [--max LINES] [PATH...]" >&2; exit 1; }
    max=$2
    shift 2
fi
if [ $# -eq 0 ]; then
    set -- platform settings subtitles overlays playback playlist subtitling control app tools fuzz bench
fi

files=()
for path in "$@"; do
    if [ -d "$path" ]; then
        while IFS= read -r file; do files+=("$file"); done < <(find "$path" -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
    elif [ -f "$path" ]; then
        files+=("$path")
    else
        echo "$0: no file or folder $path" >&2
        exit 1
    fi
done
[ ${#files[@]} -gt 0 ] || exit 0

python3 - "$max" "${files[@]}" <<'PY'
import re
import sys

limit = int(sys.argv[1])


def blank(text):
    """The source with comments, strings, character literals and preprocessor lines made
    spaces (newlines kept, so line numbers stay)."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == '#':
            # A preprocessor line, with its continuations.
            while i < n and text[i] != '\n':
                if text[i] == '\\' and i + 1 < n and text[i + 1] == '\n':
                    out.append(' \n')
                    i += 2
                    continue
                out.append(' ')
                i += 1
            continue
        if c == '\n':
            out.append(c)
            line_start = True
            i += 1
            continue
        if c in ' \t':
            out.append(c)
            i += 1
            continue
        line_start = False
        if text.startswith('//', i):
            while i < n and text[i] != '\n':
                out.append(' ')
                i += 1
        elif text.startswith('/*', i):
            end = text.find('*/', i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r'[^\n]', ' ', text[i:end]))
            i = end
        elif c == 'R' and i + 1 < n and text[i + 1] == '"' and not (i > 0 and (text[i - 1].isalnum() or text[i - 1] == '_')):
            open_paren = text.find('(', i + 2)
            delimiter = text[i + 2:open_paren]
            end = text.find(')' + delimiter + '"', open_paren)
            end = n if end < 0 else end + len(delimiter) + 2
            out.append('""' + re.sub(r'[^\n]', ' ', text[i + 2:end]))
            i = end
        elif c in '"\'':
            # A digit separator (1'000) is no character literal.
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum():
                out.append(' ')
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            out.append(c + ' ' * (min(j, n) - i - 1) + (c if j < n else ''))
            i = j + 1
        else:
            out.append(c)
            i += 1
    return ''.join(out)


CONTAINER = re.compile(r'\b(namespace|class|struct|union|enum|extern\s*"")\b[^()]*$|^\s*namespace\s*$')
FUNCTION_END = re.compile(r'\)\s*((const|override|final|noexcept|mutable|volatile|&&|&|try)\b\s*|noexcept\s*\([^()]*\)\s*|->\s*[\w:<>,\s*&]+)*$')
CONTROL = re.compile(r'^\s*(if|for|while|switch|catch|do|else)\b')


def name_of(head, head_start, text):
    """The function's name and the offset of its first character in `text`."""
    depth = 0
    for k, ch in enumerate(head):
        if ch == '(' and depth == 0:
            m = re.search(r'(operator\s*[^\s(]+|~?[A-Za-z_]\w*(?:\s*::\s*~?[A-Za-z_]\w*)*)\s*$', head[:k])
            if not m:
                return '(lambda)', head_start + k
            return re.sub(r'\s+', '', m.group(1)), head_start + m.start(1)
        if ch in '<([':
            depth += 1 if ch != '<' else 0
        elif ch in ')]':
            depth -= 1
    return '?', head_start


def scan(path):
    text = blank(open(path, encoding='utf-8', errors='replace').read())
    results = []
    # Scopes: 'container' (namespace, class), 'init' (an initialiser's braces at container
    # level, part of the statement being read), or a function (its name and start).
    stack = []
    head_start = 0
    saved_heads = []
    for i, c in enumerate(text):
        in_function = any(s[0] == 'function' for s in stack)
        if c == ';' and not in_function:
            head_start = i + 1
        elif c == '{':
            if in_function:
                stack.append(('block',))
                continue
            if stack and stack[-1][0] == 'init':
                # In an initialiser: the body of a lambda (it starts on the line of its brace),
                # or braces of the value.
                before = text[max(head_start, i - 400):i].rstrip()
                if before.endswith(')') or FUNCTION_END.search(before):
                    stack.append(('function', '(lambda)', text.count('\n', 0, i) + 1))
                else:
                    stack.append(('init',))
                    saved_heads.append(head_start)
                continue
            head = text[head_start:i]
            head = re.sub(r'\b(public|private|protected)\s*:(?!:)', ' ', head)
            if CONTAINER.search(head) and '=' not in head.split('{')[-1]:
                stack.append(('container',))
                head_start = i + 1
            elif FUNCTION_END.search(head) and not CONTROL.match(head) and '(' in head:
                name, start = name_of(head, head_start, text)
                stack.append(('function', name, text.count('\n', 0, start) + 1))
            else:
                stack.append(('init',))
                saved_heads.append(head_start)
        elif c == '}':
            if not stack:
                head_start = i + 1
                continue
            scope = stack.pop()
            if scope[0] == 'function':
                end_line = text.count('\n', 0, i) + 1
                length = end_line - scope[2] + 1
                if length > limit:
                    results.append((length, f'{path}:{scope[2]}', scope[1]))
                head_start = i + 1
            elif scope[0] == 'init':
                head_start = saved_heads.pop()
            elif scope[0] == 'container':
                head_start = i + 1
    return results


found = []
for path in sys.argv[2:]:
    found.extend(scan(path))
for length, where, name in sorted(found, key=lambda r: (-r[0], r[1])):
    print(f'{length:5d}  {where}  {name}')
PY
