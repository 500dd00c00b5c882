"""Every case of the doors' table, drawn by the module (whole and streamed), gives the bytes, the
missing characters and the failures that `kitvu render` gives."""

import warnings

import pytest

import kitvu
from door_table import as_bytes, command_line, door_cases

CASES = door_cases()
DRAWING = [case for case in CASES if case.outcome != "option"]


def warned_missing(warned):
    return "".join(w.message.characters for w in warned
                   if issubclass(w.category, kitvu.MissingCharacterWarning))


def check_missing(case, missing, expected):
    assert missing == expected.missing
    assert bool(missing) == (case.outcome in ("missing", "strict"))
    assert expected.status == (1 if case.outcome == "strict" else 0), expected.errors


@pytest.mark.parametrize("case", CASES, ids=repr)
def test_each_case_renders_what_the_command_line_prints(case):
    expected = command_line(case.options, case.text)
    if case.outcome == "option":
        with pytest.raises(ValueError) as raised:
            kitvu.render(case.text, **case.keywords())
        assert expected.status == 2
        assert expected.errors.splitlines()[0] == "kitvu render: " + str(raised.value)
        return
    with warnings.catch_warnings(record=True) as warned:
        warnings.simplefilter("always")
        if case.outcome == "strict":
            with pytest.raises(kitvu.Error) as raised:
                kitvu.render(case.text, **case.keywords())
            assert raised.value.status == kitvu.ERROR_MISSING
            art, missing = raised.value.art, raised.value.missing
        else:
            art = kitvu.render(case.text, **case.keywords())
            missing = warned_missing(warned)
    assert isinstance(art, bytes) == ("format=png" in case.options)
    assert as_bytes(art) == expected.art
    check_missing(case, missing, expected)


def pieces_of(text, size):
    """The UTF-8 of the text in pieces of `size` bytes, cut wherever they fall: inside the
    characters of a text of hanzi, whose characters are three bytes, when size is not."""
    data = text.encode("utf-8")
    return [data[start:start + size] for start in range(0, len(data), size)]


def streamed(renderer, pieces):
    """The art the stream yielded, and the kitvu.Error it ended with, if any."""
    art = []
    try:
        for piece in renderer.stream(pieces):
            art.append(piece)
    except kitvu.Error as error:
        return art, error
    return art, None


@pytest.mark.parametrize("case", DRAWING, ids=repr)
def test_each_case_streamed_in_pieces_cut_inside_characters_gives_the_same(case):
    expected = command_line(case.options, case.text)
    renderer = kitvu.Renderer(**case.keywords())
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", kitvu.MissingCharacterWarning)
        art, error = streamed(renderer, pieces_of(case.text, 301 if len(case.text) > 1000 else 5))
    assert b"".join(map(as_bytes, art)) == expected.art
    assert all(isinstance(piece, bytes) == ("format=png" in case.options) for piece in art)
    if case.outcome == "strict":
        assert error is not None and error.status == kitvu.ERROR_MISSING
        assert error.missing == renderer.missing
    else:
        assert error is None
    check_missing(case, renderer.missing, expected)


def test_a_long_stream_gives_art_before_its_text_has_ended():
    (long,) = [case for case in CASES if case.name == "long"]
    pieces = pieces_of(long.text, 301)
    taken = 0

    def counted():
        nonlocal taken
        for piece in pieces:
            taken += 1
            yield piece

    taken_at_each_art = [taken for _ in kitvu.Renderer(**long.keywords()).stream(counted())]
    assert len(taken_at_each_art) > 1
    assert taken_at_each_art[0] < len(pieces) / 2
