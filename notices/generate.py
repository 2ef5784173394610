#!/usr/bin/env python3
"""Writes the game's notices from tower.txt, components.txt and licences/:

  generate.py text OUT       the plain text: licences.txt beside the page
  generate.py copyright OUT  the Debian package's machine-readable copyright file
  generate.py cpp OUT        the C++ source that --licences and the Credits panel show

The C++ source is kept in the tree (the browser build has no step that could
write it); a test checks that it matches what this script writes.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PLACES = {
    "page": "compiled into the browser page",
    "desktop": "compiled into the desktop program",
    "system": "loaded by the desktop program from the system's own package",
}


def read(name):
    with open(os.path.join(HERE, name), encoding="utf-8") as f:
        return f.read()


def project_lines():
    lines = [l for l in read("tower.txt").splitlines() if l.strip()]
    if len(lines) != 2:
        sys.exit("tower.txt: expected the copyright line and the licence line")
    return lines[0], lines[1]


def components():
    """Paragraphs of "Key: value" lines; a line starting with a space continues the value."""
    out, cur, key = [], {}, None
    for raw in read("components.txt").splitlines():
        if raw.startswith("#"):
            continue
        if not raw.strip():
            if cur:
                out.append(cur)
            cur, key = {}, None
            continue
        if raw.startswith(" ") and key:
            cur[key].append(raw.strip())
            continue
        key, _, value = raw.partition(":")
        cur[key] = [value.strip()] if value.strip() else []
    if cur:
        out.append(cur)
    for c in out:
        for field in ("Name", "In", "Copyright", "License", "From", "Package"):
            if field not in c:
                sys.exit("components.txt: %s lacks %s" % (c.get("Name", ["?"])[0], field))
        for place in c["In"][0].split():
            if place not in PLACES:
                sys.exit("components.txt: %s: unknown place %s" % (c["Name"][0], place))
    return out


def licence_names(comps):
    names = []
    for c in comps:
        for n in c["License"][0].split():
            if n not in names:
                names.append(n)
    return names


def licence_text(name):
    path = os.path.join("licences", name + ".txt")
    if not os.path.exists(os.path.join(HERE, path)):
        sys.exit("no licence text %s" % path)
    return read(path).strip("\n") + "\n"


def plain_sections():
    """The plain text, as sections small enough for one C++ string literal each."""
    copyright_line, licence_line = project_lines()
    comps = components()
    sections = [
        "Tower\n%s\n%s\n\n"
        "Tower is built with the software below, each under its own licence;\n"
        "the licence texts follow the list.\n" % (copyright_line, licence_line)
    ]
    for c in comps:
        where = "; ".join(PLACES[p] for p in c["In"][0].split())
        s = "\n== %s ==\n(%s)\n" % (c["Name"][0], where)
        s += "".join("Copyright %s\n" % l for l in c["Copyright"] if l)
        s += "Licence: %s\n" % ", ".join(c["License"][0].split())
        if "Note" in c:
            s += " ".join(c["Note"]) + "\n"
        sections.append(s)
    for n in licence_names(comps):
        sections.append("\n======== Licence: %s ========\n\n%s" % (n, licence_text(n)))
    return sections


def dep5_text(text):
    """A licence text as a field body: one space in, "." for an empty line."""
    return "".join(" %s\n" % l if l.strip() else " .\n" for l in text.rstrip("\n").splitlines())


def copyright_file():
    copyright_line, licence_line = project_lines()
    comps = components()
    holder = copyright_line[len("Copyright "):] if copyright_line.startswith("Copyright ") else copyright_line
    inside = [c for c in comps if "desktop" in c["In"][0].split()]
    outside = [c for c in comps if "system" in c["In"][0].split()]
    out = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    out += "Upstream-Name: tower\n"
    out += "Upstream-Contact: Tower developers <tower@stackingtower.net>\n"
    out += "Comment:\n The program loads these libraries and fonts at run time from their own\n"
    out += " Debian packages, whose copyright files carry their notices:\n"
    for c in outside:
        out += " %s: /usr/share/doc/%s/copyright\n" % (c["Name"][0], c["Package"][0])
    out += " .\n The licence texts of everything the game uses, the browser page's\n"
    out += " components too, are printed by tower --licences.\n"
    out += "\nFiles: *\nCopyright: %s\nLicense: tower\n" % holder
    if inside:
        # What the compiler links into the program itself.
        out += "Comment:\n usr/games/tower also holds code that the compiler links into every program:\n"
        for c in inside:
            out += " .\n %s\n" % c["Name"][0]
            out += "".join(" Copyright %s\n" % l for l in c["Copyright"] if l)
            out += " License: %s (below)\n" % ", ".join(c["License"][0].split())
            if "Note" in c:
                out += " %s\n" % " ".join(c["Note"])
    out += "\nLicense: tower\n %s\n" % licence_line
    for n in licence_names(inside):
        out += "\nLicense: %s\n%s" % (n, dep5_text(licence_text(n)))
    return out


def cpp_literal(text):
    delim = "notice"
    while (")" + delim + '"') in text:
        delim += "_"
    return 'R"%s(%s)%s"' % (delim, text, delim)


def cpp_file():
    copyright_line, licence_line = project_lines()
    out = "// Written by notices/generate.py from the files in notices/; edit those and run\n"
    out += "// `notices/generate.py cpp src/scenes/NoticeText.cpp`.\n"
    out += "// clang-format off\n"
    out += '#include "scenes/Notices.h"\n\n#include <string>\n\nnamespace notices {\n\n'
    out += "const std::string_view kCopyright = %s;\n" % cpp_literal(copyright_line)
    out += "const std::string_view kLicence = %s;\n\n" % cpp_literal(licence_line)
    out += "namespace {\n// One literal per section: each stays far below the length a compiler must take.\n"
    out += "const std::string_view kSections[] = {\n"
    for s in plain_sections():
        out += "    %s,\n" % cpp_literal(s)
    out += "};\n}  // namespace\n\n"
    out += "const std::string& Text() {\n"
    out += "  static const std::string text = [] {\n"
    out += "    std::string all;\n"
    out += "    for (std::string_view s : kSections) all += s;\n"
    out += "    return all;\n"
    out += "  }();\n"
    out += "  return text;\n"
    out += "}\n\n}  // namespace notices\n"
    return out


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("text", "copyright", "cpp"):
        sys.exit(__doc__)
    kind, path = sys.argv[1], sys.argv[2]
    if kind == "text":
        content = "".join(plain_sections())
    elif kind == "copyright":
        content = copyright_file()
    else:
        content = cpp_file()
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="\n") as f:
        f.write(content)
    os.replace(tmp, path)


if __name__ == "__main__":
    main()
