#!/usr/bin/python3
"""Writes the code points the page's font must hold, one U+XXXX a line: the
printable ASCII range (numbers, names, every English text) and every other
character that appears in the game's sources or its translations, written
as itself or as a C++ universal character name (\\u25C0, \\U0001F600).

    font-chars.py OUT DIR...
"""
import pathlib
import re
import sys

SUFFIXES = {'.cpp', '.h', '.po'}
ESCAPE = re.compile(r'\\u([0-9A-Fa-f]{4})|\\U([0-9A-Fa-f]{8})')


def main():
    out, dirs = sys.argv[1], sys.argv[2:]
    points = set(range(0x20, 0x7F))
    for d in dirs:
        root = pathlib.Path(d)
        if not root.is_dir():
            continue
        for f in sorted(root.rglob('*')):
            if f.suffix in SUFFIXES and f.is_file():
                text = f.read_text(encoding='utf-8', errors='replace')
                points.update(ord(c) for c in text if ord(c) > 0x7F and c != '\ufffd')
                if f.suffix != '.po':
                    points.update(int(m.group(1) or m.group(2), 16) for m in ESCAPE.finditer(text))
    lines = ''.join('U+%04X\n' % p for p in sorted(points))
    path = pathlib.Path(out)
    # Unchanged content keeps its time stamp, so the font is not subset again.
    if not path.exists() or path.read_text() != lines:
        path.write_text(lines)


if __name__ == '__main__':
    main()
