#!/usr/bin/env python3
"""Fails, naming file and line, where a layer reaches past what it may use.

pc/, runtime/ and the programs under programs/ run on the emulated PC and its virtual clock:
they get no console, streams on host files, wall clock, threads, environment, process exit
or POSIX headers. Formatting into a buffer (snprintf) is fine; printing is not.

Includes go one way: pc/ sees only pc/; runtime/ sees runtime/ and pc/; host/ sees host/
and pc/; a runtime-based program sees runtime/ and its own folder, the two programs that
drive the PC directly (raketenflug, zugwelt) see pc/ and their own folder; frontends/ see
neither app/, host/ nor a program; only app/ includes app/. Tests, benchmarks, fuzz targets
and tools reach across the layers on purpose and are not checked.

Usage: check-layers.py [SOURCE_ROOT]
"""

import re
import sys
from pathlib import Path

SOURCE_SUFFIXES = {".h", ".cpp", ".in"}

# Programs that drive the PC themselves instead of through runtime/.
PC_PROGRAMS = {"raketenflug", "zugwelt"}

FORBIDDEN_HEADERS = re.compile(
    r"#\s*include\s*<(iostream|fstream|chrono|thread|unistd\.h|fcntl\.h|sys/[^>]*|signal\.h"
    r"|dirent\.h|pthread\.h|dlfcn\.h|poll\.h|termios\.h)>")
FORBIDDEN_CALLS = [
    (re.compile(r"\bgetenv\b"), "getenv"),
    (re.compile(r"(?<![\w.>])(printf|fprintf|puts)\s*\("), "printing to a console"),
    (re.compile(r"\bstd::(cout|cerr|clog)\b"), "printing to a console"),
    (re.compile(r"(?<![\w.>])(std::)?(exit|_Exit|quick_exit|abort)\s*\("), "ending the process"),
]
INCLUDE = re.compile(r'#\s*include\s*"([^"]+)"')


def strip_comments_and_strings(text):
    """The text with comments and string and character literals blanked, lines kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c == '"' and text.startswith('R"', i - 1) and (i < 2 or not text[i - 2].isalnum()):
            # A raw string: R"delim( ... )delim"
            open_paren = text.find("(", i)
            delim = text[i + 1:open_paren]
            j = text.find(")" + delim + '"', open_paren)
            j = n if j < 0 else j + len(delim) + 2
            out.append('"' + "\n" * text.count("\n", i, j) + '"')
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def program_folders(root):
    """Each program's folder under programs/ as its include prefix ("arcade/rakete")."""
    base = root / "programs"
    return sorted(str(p.parent.relative_to(base)) for p in base.glob("**/CMakeLists.txt"))


def layer_of(rel, programs):
    """(layer, own program folder or None) for a path relative to the source root."""
    parts = rel.parts
    if parts[0] == "programs":
        inner = "/".join(parts[1:])
        for folder in programs:
            if inner.startswith(folder + "/"):
                return "program", folder
        return "program", None
    return parts[0], None


def include_target(name, programs):
    """(layer, program folder or None) that an include names."""
    if name.startswith("programs/"):
        name = name[len("programs/"):]
    for folder in programs:
        if name.startswith(folder + "/"):
            return "program", folder
    return name.split("/", 1)[0], None


def include_allowed(layer, own, target, target_folder):
    if layer == "pc":
        return target == "pc"
    if layer == "runtime":
        return target in ("runtime", "pc")
    if layer == "host":
        return target in ("host", "pc")
    if layer == "program":
        if target == "program":
            return target_folder == own
        below = "pc" if own in PC_PROGRAMS else "runtime"
        return target == below
    if layer == "frontends":
        return target not in ("app", "host", "program")
    if layer == "app":
        return True
    return target != "app"


def check_file(path, rel, programs, problems):
    layer, own = layer_of(rel, programs)
    text = path.read_text(encoding="utf-8", errors="replace")
    runs_on_the_pc = layer in ("pc", "runtime", "program")
    for number, line in enumerate(text.split("\n"), 1):
        m = INCLUDE.search(line)
        if m:
            target, folder = include_target(m.group(1), programs)
            if not include_allowed(layer, own, target, folder):
                problems.append(f"{rel}:{number}: {layer} may not include \"{m.group(1)}\"")
        if runs_on_the_pc:
            m = FORBIDDEN_HEADERS.search(line)
            if m:
                problems.append(f"{rel}:{number}: <{m.group(1)}> is not for code on the PC")
    if not runs_on_the_pc:
        return
    lines = text.split("\n")
    for number, code in enumerate(strip_comments_and_strings(text).split("\n"), 1):
        for pattern, what in FORBIDDEN_CALLS:
            if pattern.search(code):
                shown = lines[number - 1].strip()
                problems.append(f"{rel}:{number}: {what} is not for code on the PC: {shown}")


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent)
    programs = program_folders(root)
    if not programs:
        print(f"check-layers: no programs under {root / 'programs'}")
        return 1
    problems = []
    for top in ("pc", "runtime", "host", "programs", "frontends", "assets", "app"):
        for path in sorted((root / top).rglob("*")):
            if path.suffix in SOURCE_SUFFIXES and path.is_file():
                check_file(path, path.relative_to(root), programs, problems)
    for line in problems:
        print(line)
    if problems:
        print(f"check-layers: {len(problems)} problem(s)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
