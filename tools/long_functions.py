#!/usr/bin/env python3
"""long_functions.py [ROOT] [LIMIT]: lists the functions of src/ longer than LIMIT lines (80).

A function's length is counted from the first line of its head (its template line, where it has
one) to the line of its closing brace, both included, so a lambda or a local class inside a function counts with it. Comments,
string literals and preprocessor lines are read past, so a brace in them counts for nothing.
Prints every function over the limit, longest first, and exits 1 when there is one."""
import os
import re
import sys

DEFAULT_LIMIT = 80
SUFFIXES = ('.cpp', '.h')

# What may follow the closing parenthesis of a function's parameters before its body.
QUALIFIERS = re.compile(r'^(\s|const\b|noexcept\b|override\b|final\b|volatile\b|mutable\b|&)*$')
SCOPE_WORDS = re.compile(r'\b(namespace|class|struct|union|enum)\b')
ACCESS = re.compile(r'^\s*(public|protected|private)\s*$')
NAME = re.compile(r'([A-Za-z_~][A-Za-z0-9_:~]*(?:\s*operator\s*[^\s(]+)?)\s*\($')


def blank_out(text):
    """The text with comments, string and character literals and preprocessor lines replaced by
    spaces (newlines kept), so that only code braces and parentheses remain."""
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
        if not c.isspace():
            line_start = False
        if text.startswith('//', i):
            while i < n and text[i] != '\n':
                out.append(' ')
                i += 1
            continue
        if text.startswith('/*', i):
            end = text.find('*/', i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r'[^\n]', ' ', text[i:end]))
            i = end
            continue
        raw = re.match(r'(?:u8|u|U|L)?R"([^(\s]*)\(', text[i:i + 40])
        if raw and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            close = ')' + raw.group(1) + '"'
            end = text.find(close, i + raw.end())
            end = n if end < 0 else end + len(close)
            out.append(re.sub(r'[^\n]', ' ', text[i:end]))
            i = end
            continue
        if c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum())):
            # A string or character literal (a digit separator such as 1'000 is not one).
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            j = min(j + 1, n)
            out.append(' ' * (j - i))
            i = j
            continue
        out.append(c)
        i += 1
    return ''.join(out)


def is_function_head(head):
    """True when the text before a brace at namespace or class level opens a function body."""
    if SCOPE_WORDS.search(head.split('(')[0]) or '=' in head.split('(')[0]:
        return False
    close = head.rfind(')')
    if close < 0:
        return False
    tail = head[close + 1:]
    if '->' in tail:  # a trailing return type
        return True
    return bool(QUALIFIERS.match(tail))


def function_name(head):
    depth = 0
    for i, c in enumerate(head):
        if c == '(' and depth == 0:
            m = NAME.search(head[:i + 1])
            if m:
                return m.group(1).strip()
            break
        if c in '<':
            depth += 1
        elif c in '>' and depth > 0:
            depth -= 1
    return head.strip().split('\n')[-1].strip() or '?'


def functions(text):
    """(name, first line, last line) of every function body at namespace or class level."""
    code = blank_out(text)
    found = []
    # Each open brace: its kind ('scope' for namespaces, classes and the like, 'function', or
    # 'other' for initializers), with the function's name and first line.
    stack = []
    head_start = 0
    line = 1
    head_line = None  # line of the head's first code character
    in_function = 0
    for i, c in enumerate(code):
        if c == '\n':
            line += 1
            continue
        if in_function:
            if c == '{':
                in_function += 1
            elif c == '}':
                in_function -= 1
                if in_function == 0:
                    name, first = stack.pop()[1:]
                    found.append((name, first, line))
                    head_start, head_line = i + 1, None
            continue
        if c.isspace():
            continue
        if c == '{':
            head = code[head_start:i]
            if is_function_head(head):
                stack.append(('function', function_name(head), head_line or line))
                in_function = 1
            elif SCOPE_WORDS.search(head.split('(')[0]) or head.strip() in ('', 'extern "C"'):
                stack.append(('scope', None, None))
                head_start, head_line = i + 1, None
            else:
                stack.append(('other', None, None))
            continue
        if c == '}':
            kind = stack.pop()[0] if stack else 'scope'
            if kind == 'scope':
                head_start, head_line = i + 1, None
            continue
        at_scope = not stack or stack[-1][0] == 'scope'
        if at_scope and (c == ';' or (c == ':' and ACCESS.match(code[head_start:i]))):
            head_start, head_line = i + 1, None
            continue
        if head_line is None and at_scope:
            head_line = line
    return found


def long_functions(root, limit):
    out = []
    src = os.path.join(root, 'src')
    for folder, _, files in os.walk(src):
        for name in files:
            if not name.endswith(SUFFIXES):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding='utf-8') as f:
                text = f.read()
            rel = os.path.relpath(path, root).replace(os.sep, '/')
            for fn, first, last in functions(text):
                length = last - first + 1
                if length > limit:
                    out.append((length, rel, first, fn))
    out.sort(key=lambda o: (-o[0], o[1], o[2]))
    return out


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
    limit = int(argv[2]) if len(argv) > 2 else DEFAULT_LIMIT
    offenders = long_functions(root, limit)
    for length, rel, first, fn in offenders:
        print(f'{rel}:{first}: {fn} is {length} lines long (more than {limit})')
    return 1 if offenders else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
