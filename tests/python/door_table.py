"""What the Python module's tests share: the program they compare with, and the table of cases
that every door to the renderer draws alike (tests/doors/cases.tsv).

Run from CTest, which puts the build folder in LD_LIBRARY_PATH (for libkitvu.so.1), the
package's folder in PYTHONPATH and the program in KITVU_PROGRAM, and starts in the build folder.
"""

import os
import pathlib
import re
import subprocess

DOOR_CASES = pathlib.Path(__file__).resolve().parent.parent / "doors" / "cases.tsv"


def program():
    return os.environ["KITVU_PROGRAM"]


class Case:
    """A row of the table: name, options (NAME=VALUE or NAME), text, repeat count, outcome."""

    def __init__(self, fields):
        name, options, text, repeat, outcome = fields
        self.name = name
        self.options = options.split()
        self.text = unescaped(text) * int(repeat or 1)
        self.outcome = outcome

    def keywords(self):
        """The options as Python keywords take them: line_gap="2", trim=True."""
        keywords = {}
        for option in self.options:
            name, equals, value = option.partition("=")
            keywords[name.replace("-", "_")] = value if equals else True
        return keywords

    def __repr__(self):
        return self.name


def unescaped(text):
    escapes = {"n": "\n", "t": "\t", "\\": "\\"}
    return re.sub(
        r"\\(u\{([0-9A-Fa-f]+)\}|[nt\\])",
        lambda m: chr(int(m.group(2), 16)) if m.group(2) else escapes[m.group(1)],
        text,
    )


def door_cases():
    cases = []
    for line in DOOR_CASES.read_text(encoding="utf-8").splitlines():
        if line and not line.startswith("#"):
            cases.append(Case(line.split("\t")))
    return cases


class Drawn:
    """What `kitvu render` did: its art (bytes), the characters it named as missing (a str,
    invalid bytes as "surrogateescape" gives them), its exit status and standard error."""

    def __init__(self, completed):
        self.art = completed.stdout
        self.status = completed.returncode
        self.errors = completed.stderr.decode("utf-8", "replace")
        self.missing = "".join(missing_named(self.errors))


def missing_named(errors):
    for line in errors.splitlines():
        if found := re.match(r"kitvu: U\+([0-9A-F]+) .*is not in the font", line):
            yield chr(int(found.group(1), 16))
        elif found := re.match(r"kitvu: invalid UTF-8 \(byte 0x([0-9A-F]{2})\)", line):
            yield chr(0xDC00 + int(found.group(1), 16))


def command_line(options, text):
    """`kitvu render` of the text on its standard input, as the doors' table says to run it:
    each option as --NAME=VALUE, in a 24-bit terminal's environment without NO_COLOR."""
    environment = dict(os.environ, COLORTERM="truecolor", TERM="xterm-256color")
    environment.pop("NO_COLOR", None)
    arguments = [program(), "render", *("--" + option for option in options)]
    data = text.encode("utf-8", "surrogateescape") if isinstance(text, str) else text
    return Drawn(subprocess.run(arguments, input=data, capture_output=True, env=environment,
                                check=False))


def as_bytes(art):
    return art if isinstance(art, bytes) else art.encode("utf-8", "surrogateescape")
