"""kitvu.Renderer, the errors and warnings it raises, and the options it is made from."""

import _thread
import codecs
import ctypes
import warnings
from ctypes import byref, c_char_p, c_size_t, c_void_p

from . import _library
from ._library import ERROR_MISSING, ERROR_OPTION, ERROR_USAGE, OK


class Error(Exception):
    """A failure of the kitvu library other than a bad option (that is a ValueError).

    Attributes:
        status: the library's status, one of kitvu.ERROR_DATA (the font, the glyph data, a
            face's tables or a typeface cannot be read), ERROR_MISSING (with strict=True, a
            character that no source holds), ERROR_SINK, ERROR_OUTPUT (the picture would be
            larger than PNG allows, or memory ran out) and ERROR_USAGE (a call out of order).
        message: why, as the library says it.
        art: with ERROR_MISSING, the art made all the same, the missing characters shown as
            U+25A1 (str, or bytes for format="png"); None otherwise, and in a stream, which has
            yielded that art already.
        missing: with ERROR_MISSING, the characters that no source holds (a str); "" otherwise.
    """

    def __init__(self, status, message, art=None, missing=""):
        super().__init__(message)
        self.status = status
        self.message = message
        self.art = art
        self.missing = missing

    def __reduce__(self):
        return (type(self), (self.status, self.message, self.art, self.missing))


class MissingCharacterWarning(UserWarning):
    """Some characters of a text are in no source and are shown as U+25A1.

    Attribute `characters`: those characters (a str), as Renderer.missing holds them. Silence it
    with warnings.simplefilter("ignore", kitvu.MissingCharacterWarning); render with
    strict=True to make it an error instead.
    """

    def __init__(self, characters):
        super().__init__(f"not in the font, shown as \u25a1: {described(characters)}")
        self.characters = characters


def described(characters):
    """The characters as the command line names them: U+4E00, and the character itself."""
    names = []
    for character in characters:
        code = ord(character)
        if 0xDC80 <= code <= 0xDCFF:
            names.append(f"invalid UTF-8 (byte 0x{code - 0xDC00:02X})")
        elif character.isprintable():
            names.append(f"U+{code:04X} {character}")
        else:
            names.append(f"U+{code:04X}")
    return ", ".join(names)


# A PNG picture's first bytes. No UTF-8 text starts with 0x89, so they tell a picture from the
# art of the text formats, whichever way the options named the format.
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def decoded(art):
    """The art as a str, or the bytes of a PNG picture as they are."""
    if art.startswith(PNG_SIGNATURE):
        return art
    return art.decode("utf-8", "surrogateescape")


def option_strings(options):
    """The library's options ("name=value", or "name" for a switch) of Python keywords: `_`
    stands for `-`, True for a switch, False and None leave the option out, and a tuple or list
    is joined with ","."""
    strings = []
    for keyword, value in options.items():
        name = keyword.replace("_", "-")
        if value is True:
            strings.append(name)
        elif value is False or value is None:
            continue
        elif isinstance(value, (str, int, float)):
            strings.append(f"{name}={value}")
        elif isinstance(value, (tuple, list)):
            strings.append(f"{name}={','.join(map(str, value))}")
        else:
            raise TypeError(
                f"kitvu: {keyword}={value!r}: give an option a str, a number, True, or a "
                "list or tuple of them"
            )
    return tuple(strings)


def encoded(text):
    """The UTF-8 of a text: a str is encoded (characters of "surrogateescape" as the bytes
    they stand for), bytes-like objects are taken as they are."""
    if isinstance(text, str):
        return text.encode("utf-8", "surrogateescape")
    if isinstance(text, (bytes, bytearray, memoryview)):
        return bytes(text)
    raise TypeError(f"kitvu: the text must be a str or bytes, not {type(text).__name__}")


class Renderer:
    """A renderer of text art, made once from options and used for any number of texts.

        renderer = kitvu.Renderer(style="half", face="traditional", border="rounded")
        print(renderer.render("你好"), end="")
        for art in renderer.stream(open("poem.txt")):
            sys.stdout.write(art)

    The options are `kitvu render`'s (`man kitvu`), with `_` for `-` in their names:
    style="half", face="traditional", width=60, line_gap=2, rainbow=True, color="always",
    gradient=("red", "blue"), format="html". A switch is True; False or None leaves an
    option out. Later options win, and the transforms (flip, flop, rotate) apply in the order
    given. What a terminal would decide is settled as for output into a file: 80 columns
    unless width says otherwise, and no colour unless color="always" (then 24-bit colour).

    Raises ValueError with `kitvu render`'s message for a bad option, kitvu.Error when the
    font or a typeface cannot be read.

    After each call, `missing` holds the characters of the text that no source holds (a str,
    each once, in the order first met; a byte that is not UTF-8 as the character that
    "surrogateescape" makes of it), and a MissingCharacterWarning names them.

    One renderer serves one call at a time: calls from two threads wait for each other. For
    drawing on several threads at once give each its own renderer, or call kitvu.render,
    which keeps renderers per thread.
    """

    __slots__ = ("_handle", "_options", "_lock", "_streaming", "_art", "_size", "_sink",
                 "missing", "__weakref__")

    def __init__(self, **options):
        self._handle = None
        self._set_up(option_strings(options))

    @classmethod
    def _of_strings(cls, strings):
        renderer = cls.__new__(cls)
        renderer._handle = None
        renderer._set_up(strings)
        return renderer

    def _set_up(self, strings):
        # The library takes C strings, which a NUL would cut short without a word.
        for string in strings:
            if "\0" in string:
                raise ValueError(f"{string.partition('=')[0]}: an option's value holds no NUL")
        array = (c_char_p * max(len(strings), 1))(*(s.encode() for s in strings))
        handle = c_void_p()
        message = c_void_p()
        status = _library.renderer_new(array, len(strings), byref(handle), byref(message))
        if status != OK:
            text = _library.take_text(message.value).decode("utf-8", "replace")
            if status == ERROR_OPTION:
                raise ValueError(text)
            raise Error(status, text)
        self._handle = handle.value
        self._options = strings
        self._lock = _thread.allocate_lock()
        self._streaming = False
        self._art = c_void_p()
        self._size = c_size_t()
        self._sink = None
        self.missing = ""

    @property
    def options(self):
        """The options the renderer was made of, as the library takes them ("style=half")."""
        return self._options

    def __repr__(self):
        return " ".join(("<kitvu.Renderer", *self._options)) + ">"

    def close(self):
        """Frees the renderer's resources now (they are freed anyway when it is collected)."""
        with self._lock:
            handle, self._handle = self._handle, None
            if handle:
                _library.renderer_free(handle)

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def __del__(self):
        # At the interpreter's end the library may have gone first.
        if self._handle and _library is not None and _library.renderer_free is not None:
            _library.renderer_free(self._handle)
            self._handle = None

    def render(self, text):
        """The art of a whole text, as `kitvu render` draws its standard input: a str, or bytes
        for format="png". The text is a str or UTF-8 bytes (invalid bytes show as U+25A1).

        With strict=True, a character that no source holds raises kitvu.Error (status
        kitvu.ERROR_MISSING); its `art` attribute holds the art made all the same.
        """
        return self._render(text)

    def _render(self, text):
        data = encoded(text)
        with self._lock:
            self._check_usable()
            status = _library.render(self._handle, data, len(data), byref(self._art),
                                     byref(self._size))
            art = _library.take_text(self._art.value, self._size.value)
            self._art.value = None
            message = self._message(status)
            self.missing = self._missing()
        art = decoded(art)
        self._report(status, message, art)
        return art

    def stream(self, pieces):
        """Draws a text given in pieces, yielding its art as the pieces complete its lines.

        `pieces` is any iterable of str or bytes (a file, a generator, a list); a piece may end
        anywhere, even inside a character. The art yielded (str, or bytes for format="png") is,
        joined, the same as render() of the whole text gives. SVG and PNG, whose start is known
        only at the end, come as one piece at the end. `missing` grows as the text goes; with
        strict=True the kitvu.Error of a missing character comes after all the art.
        """
        with self._lock:
            self._check_usable()
            self._streaming = True
        try:
            yield from self._stream(pieces)
        finally:
            self._streaming = False

    def _stream(self, pieces):
        made = []
        failed = []

        def sink(context, address, size):
            try:
                made.append(ctypes.string_at(address, size))
                return 0
            except BaseException as error:  # (memory) stops the stream, raised after it
                failed.append(error)
                return 1

        # Kept by the renderer for as long as the library may call it: past a stream left
        # unended, until the next one or the renderer's end.
        self._sink = _library.Sink(sink)
        # A PNG picture comes whole at the end; text art may be cut anywhere between pieces.
        decoder = codecs.getincrementaldecoder("utf-8")("surrogateescape")
        missed = False

        def art(final=False):
            joined = b"".join(made)
            made.clear()
            if joined.startswith(PNG_SIGNATURE) and not decoder.getstate()[0]:
                return joined
            return decoder.decode(joined, final)

        def step(function, *arguments):
            nonlocal missed
            with self._lock:
                if not self._handle:
                    raise Error(ERROR_USAGE, "the renderer is closed")
                status = function(self._handle, *arguments)
                message = self._message(status)
                self.missing = self._missing()
            if failed:
                raise failed[0]
            missed = missed or status == ERROR_MISSING
            if status != ERROR_MISSING:
                self._check(status, message)
            return message

        step(_library.stream_begin, self._sink, None)
        for piece in pieces:
            data = encoded(piece)
            step(_library.stream_write, data, len(data))
            if made:
                yield art()
        message = step(_library.stream_end)
        rest = art(final=True)
        if rest:
            yield rest
        self._report(ERROR_MISSING if missed else OK, message, None)

    def _check_usable(self):
        if not self._handle:
            raise Error(ERROR_USAGE, "the renderer is closed")
        if self._streaming:
            raise Error(ERROR_USAGE, "the renderer is in a stream: finish it first")

    def _message(self, status):
        if status == OK:
            return ""
        return (_library.renderer_message(self._handle) or b"").decode("utf-8", "replace")

    def _missing(self):
        count = c_size_t()
        characters = _library.renderer_missing(self._handle, byref(count))
        return "".join(map(chr, characters[: count.value])) if count.value else ""

    def _check(self, status, message):
        if status != OK:
            if status == ERROR_OPTION:
                raise ValueError(message)
            raise Error(status, message)

    def _report(self, status, message, art):
        if status == ERROR_MISSING:
            raise Error(status, message, art, self.missing)
        self._check(status, message)
        if self.missing:
            # Said at the caller's line: past this, _render or _stream, and the public call.
            warnings.warn(MissingCharacterWarning(self.missing), stacklevel=4)
