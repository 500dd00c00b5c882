"""kitvu.typefaces(): the installed typefaces that hold CJK."""

from ctypes import byref, c_size_t, c_void_p

from . import _library
from ._library import OK
from ._renderer import Error


class Typeface:
    """An installed typeface that holds CJK, for Renderer(typeface=..., size=...).

    Attributes:
        family: its family name, as typeface= takes it ("AR PL UMing TW").
        outline: True when it is drawn from outlines, at any size.
        bitmap_sizes: the pixel sizes of its bitmap strikes, drawn as they are (a tuple of
            int, empty for none).
    """

    __slots__ = ("family", "outline", "bitmap_sizes")

    def __init__(self, family, outline, bitmap_sizes):
        self.family = family
        self.outline = outline
        self.bitmap_sizes = tuple(bitmap_sizes)

    @classmethod
    def parse(cls, line):
        """A typeface of a line of `kitvu render --list-typefaces`: the family, a tab and what
        it has ("outline, bitmap 12 16 px")."""
        family, _, kinds = line.partition("\t")
        outline = False
        sizes = []
        for kind in kinds.split(", "):
            words = kind.split()
            if words == ["outline"]:
                outline = True
            elif words[:1] == ["bitmap"] and words[-1:] == ["px"]:
                sizes.extend(int(word) for word in words[1:-1])
        return cls(family, outline, sizes)

    def _fields(self):
        return (self.family, self.outline, self.bitmap_sizes)

    def __eq__(self, other):
        if not isinstance(other, Typeface):
            return NotImplemented
        return self._fields() == other._fields()

    def __hash__(self):
        return hash(self._fields())

    def __repr__(self):
        return (f"kitvu.Typeface({self.family!r}, outline={self.outline}, "
                f"bitmap_sizes={self.bitmap_sizes})")


def typefaces():
    """The installed typefaces that hold CJK (kitvu.Typeface each), as
    `kitvu render --list-typefaces` lists them. Raises kitvu.Error when fontconfig cannot say.
    """
    listing = c_void_p()
    size = c_size_t()
    message = c_void_p()
    status = _library.typefaces(byref(listing), byref(size), byref(message))
    if status != OK:
        raise Error(status, _library.take_text(message.value).decode("utf-8", "replace"))
    text = _library.take_text(listing.value, size.value).decode("utf-8", "replace")
    return [Typeface.parse(line) for line in text.splitlines() if line]
