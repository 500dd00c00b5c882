"""Text art of Chinese, Japanese, Korean and any other text: kitvu's renderer in Python.

    import kitvu
    print(kitvu.render("你好", style="half"), end="")   # the art ends its last line
    html = kitvu.render("你好", format="html", rainbow=True)
    png = kitvu.render("你好", format="png", scale=4)          # bytes
    banner = kitvu.Renderer(style="braille", face="traditional", border="rounded")
    print(banner.render("为什么"), end="")

kitvu.render(text, **options) gives what `kitvu render` prints for the same text and options,
byte for byte: a str, or bytes for format="png". The options are the command line's
(`man kitvu`, `kitvu render --help`) with `_` for `-` in their names: style="half",
face="traditional", width=60, line_gap=2, rainbow=True, color="always",
gradient=("red", "blue"). A switch is True; False or None leaves an option out. Output is as
`kitvu render` writes into a file: 80 columns unless width says otherwise, and colour only
with color="always" (24-bit).

- kitvu.render(text, **options): the art of a whole text. Repeated calls with the same options
  reuse one renderer (per thread), so a call costs the drawing and little else.
- kitvu.Renderer(**options): a renderer made once; .render(text), .stream(pieces) (the art of
  a text given in pieces, as it is made), .missing (the characters that no source holds).
- kitvu.typefaces(): the installed typefaces that hold CJK, for typeface= and size=.
- kitvu.__version__: the version of the C library, libkitvu.so.1.

A bad option raises ValueError with `kitvu render`'s message; other failures raise kitvu.Error
(with .status and .message). A character that no source holds is drawn as U+25A1 and named
by a kitvu.MissingCharacterWarning; with strict=True it raises kitvu.Error instead, whose .art
holds the art made all the same.

The module is pure Python over the C library libkitvu.so.1 through ctypes: one package serves
every Python 3 that Debian ships, and nothing is compiled against Python's headers. ctypes
lets go of the GIL around every call into the library, so drawing runs while other threads
go on, and threads that draw at once (each with its own renderer) draw side by side.
"""

import _thread

from . import _library
from ._library import (
    ERROR_DATA,
    ERROR_MISSING,
    ERROR_OPTION,
    ERROR_OUTPUT,
    ERROR_SINK,
    ERROR_USAGE,
)
from ._renderer import Error, MissingCharacterWarning, Renderer, option_strings
from ._typefaces import Typeface, typefaces

__all__ = [
    "render",
    "Renderer",
    "typefaces",
    "Typeface",
    "Error",
    "MissingCharacterWarning",
    "ERROR_OPTION",
    "ERROR_DATA",
    "ERROR_MISSING",
    "ERROR_SINK",
    "ERROR_OUTPUT",
    "ERROR_USAGE",
]

__version__ = _library.version().decode("ascii")

# Named as users meet them, in help() and in tracebacks.
for _public in (Error, MissingCharacterWarning, Renderer, Typeface):
    _public.__module__ = __name__
del _public

# The renderers of kitvu.render, per thread and keyed by their options: a C renderer serves
# one call at a time, so sharing one between threads would make them take turns. A few are
# kept, the oldest dropped first, so that a program that varies its options keeps no more.
_renderers = _thread._local()
_KEPT_RENDERERS = 16


def render(text, **options):
    """The art of `text` (a str, or UTF-8 bytes) drawn with `options`, as `kitvu render`
    prints it: a str, or bytes for format="png".

        kitvu.render("你好", style="half", face="traditional", width=80, rainbow=True,
                     color="always", format="text")

    The options are `kitvu render`'s, with `_` for `-` (see help(kitvu.Renderer)). Raises
    ValueError with the command line's message for a bad option, kitvu.Error for other
    failures (with strict=True, for a character that no source holds; the art is then the
    error's .art). Characters that no source holds are named by a
    kitvu.MissingCharacterWarning.
    """
    key = option_strings(options) if options else ()
    try:
        kept = _renderers.kept
    except AttributeError:
        kept = _renderers.kept = {}
    renderer = kept.get(key)
    if renderer is None:
        renderer = Renderer._of_strings(key)
        if len(kept) >= _KEPT_RENDERERS:
            del kept[next(iter(kept))]
        kept[key] = renderer
    return renderer._render(text)
