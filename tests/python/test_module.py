"""The module's own parts: Python values as options, the reusable renderer and its stream, the
typefaces, the version."""

import subprocess
import warnings

import pytest

import kitvu
from door_table import program


@pytest.mark.parametrize(
    "keywords, spelled",
    [
        ({"line_gap": 2}, {"line_gap": "2"}),
        ({"gradient": ("red", "blue"), "color": "always"},
         {"gradient": "red,blue", "color": "always"}),
        ({"gradient": ["red", "blue"], "color": "always"},
         {"gradient": "red,blue", "color": "always"}),
        ({"rainbow": True, "trim": False, "invert": None, "color": "always"},
         {"rainbow": True, "color": "always"}),
        ({"rotate": 90, "flip": True}, {"rotate": "90", "flip": True}),
    ],
    ids=["int", "tuple", "list", "switches", "order"],
)
def test_python_values_stand_for_the_options_spelled_out(keywords, spelled):
    assert kitvu.render("你", **keywords) == kitvu.render("你", **spelled)
    assert kitvu.Renderer(**keywords).options == kitvu.Renderer(**spelled).options


def test_transforms_apply_in_the_order_of_the_keywords():
    assert kitvu.render("转", flip=True, rotate=90) != kitvu.render("转", rotate=90, flip=True)


@pytest.mark.parametrize("value", [{"a": 1}, b"half", object()], ids=["dict", "bytes", "object"])
def test_a_value_of_another_type_is_a_type_error(value):
    with pytest.raises(TypeError, match="style="):
        kitvu.render("你", style=value)


def test_an_option_is_never_cut_short_at_a_nul():
    with pytest.raises(ValueError, match="ink: .*NUL"):
        kitvu.render("你", ink="#\0x")


@pytest.mark.parametrize("option", ["help", "list_typefaces", "verbose"])
def test_the_command_lines_own_options_are_refused(option):
    with pytest.raises(ValueError, match="of the command alone"):
        kitvu.Renderer(**{option: True})


@pytest.mark.parametrize("option, value", [("font", "/nonexistent/kitvu.fnt"),
                                           ("typeface", "No Such Face")])
def test_data_that_cannot_be_read_is_an_error_saying_what_the_command_line_says(option, value):
    with pytest.raises(kitvu.Error) as raised:
        kitvu.Renderer(**{option: value})
    assert raised.value.status == kitvu.ERROR_DATA
    said = subprocess.run([program(), "render", f"--{option}={value}", "x"], capture_output=True,
                          text=True, check=False)
    assert (said.returncode, said.stderr) == (1, f"kitvu: {raised.value.message}\n")


def test_a_renderer_says_after_each_call_what_no_source_holds():
    renderer = kitvu.Renderer()
    with pytest.warns(kitvu.MissingCharacterWarning) as warned:
        renderer.render(b"\xf4\x8f\xbf\xbd\xff\xf4\x8f\xbf\xbdx")
    assert renderer.missing == "\U0010fffd\udcff"
    assert warned[0].message.characters == renderer.missing
    assert "U+10FFFD" in str(warned[0].message) and "byte 0xFF" in str(warned[0].message)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        renderer.render("你好")
    assert renderer.missing == ""


def test_text_as_str_and_as_bytes_draw_alike():
    # A str that "surrogateescape" made of bytes stands for those bytes.
    raw = "你\xff好".encode("utf-8").replace(b"\xc3\xbf", b"\xff")
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", kitvu.MissingCharacterWarning)
        assert kitvu.render(raw) == kitvu.render(raw.decode("utf-8", "surrogateescape"))
    with pytest.raises(UnicodeEncodeError):
        kitvu.render("\ud800")
    with pytest.raises(TypeError):
        kitvu.render(16)


def test_strict_gives_the_art_with_its_error():
    with pytest.raises(kitvu.Error) as raised:
        kitvu.render("字\U0010fffd", strict=True, style="half")
    error = raised.value
    assert error.status == kitvu.ERROR_MISSING
    assert error.missing == "\U0010fffd"
    assert error.art == kitvu.render("字\u25a1", style="half")
    assert "U+10FFFD" in error.message


def test_a_renderer_in_a_stream_or_closed_draws_nothing_else():
    renderer = kitvu.Renderer(style="half")
    stream = renderer.stream(["你好\n", "世界\n"])
    first = next(stream)
    with pytest.raises(kitvu.Error, match="stream") as raised:
        renderer.render("x")
    assert raised.value.status == kitvu.ERROR_USAGE
    assert first + "".join(stream) == renderer.render("你好\n世界\n")
    stream = renderer.stream(["你好\n", "世界\n"])
    next(stream)
    stream.close()  # a stream left unfinished frees the renderer for other calls
    assert renderer.render("你") == kitvu.render("你", style="half")
    with renderer:
        pass
    with pytest.raises(kitvu.Error, match="closed"):
        renderer.render("x")
    with pytest.raises(kitvu.Error, match="closed"):
        next(renderer.stream(["x"]))


def test_a_picture_comes_as_bytes_however_its_format_is_named():
    whole = kitvu.render("图", format="png")
    assert whole.startswith(b"\x89PNG\r\n\x1a\n")
    assert kitvu.render("图", forma="png") == whole  # the command line takes a name's start too
    assert b"".join(kitvu.Renderer(format="png").stream(["图"])) == whole


def test_typefaces_are_those_that_the_command_line_lists():
    listed = subprocess.run([program(), "render", "--list-typefaces"], capture_output=True,
                            text=True, check=True).stdout.splitlines()
    found = kitvu.typefaces()
    assert [face.family for face in found] == [line.split("\t")[0] for line in listed]
    for face, line in zip(found, listed):
        kinds = (["outline"] if face.outline else []) + (
            ["bitmap " + " ".join(map(str, face.bitmap_sizes)) + " px"] if face.bitmap_sizes
            else [])
        assert f"{face.family}\t{', '.join(kinds)}" == line


@pytest.mark.parametrize(
    "line, outline, sizes",
    [
        ("AR PL UMing TW\toutline, bitmap 11 12 16 px", True, (11, 12, 16)),
        ("WenQuanYi Song\tbitmap 12 px", False, (12,)),
        ("Unifont\toutline", True, ()),
    ],
)
def test_a_typeface_line_is_read_into_its_parts(line, outline, sizes):
    face = kitvu.Typeface.parse(line)
    assert (face.family, face.outline, face.bitmap_sizes) == (line.split("\t")[0], outline, sizes)


def test_the_version_is_the_programs():
    shown = subprocess.run([program(), "--version"], capture_output=True, text=True,
                           check=True).stdout
    assert shown.splitlines()[0] == f"kitvu {kitvu.__version__}"
