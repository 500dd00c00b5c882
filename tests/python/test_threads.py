"""Drawing lets go of the GIL, and kitvu.render's threads draw side by side.

The switch interval is made longer than any of these tests, so that the interpreter never takes
the GIL from a thread on its own: another thread runs only where one lets go of it, in a call
into the library or while it sleeps. Whatever a thread sees while another is inside a call then
shows that the call let go; nothing here depends on how long anything takes.
"""

import sys
import threading
import time

import pytest

import kitvu

LONG_TEXT = "永和九年，岁在癸丑，暮春之初，会于会稽山阴之兰亭。\n" * 1200


@pytest.fixture
def no_forced_switches():
    interval = sys.getswitchinterval()
    sys.setswitchinterval(600)
    yield
    sys.setswitchinterval(interval)


def while_drawing_long(watch):
    """Runs watch(inside, done) on a thread of its own while this thread draws LONG_TEXT:
    inside() says whether the drawing is under way, done() that it is over. Gives what watch
    returned."""
    drawing = threading.Event()
    done = threading.Event()
    seen = []

    def watcher():
        seen.append(watch(drawing.is_set, done.is_set))

    thread = threading.Thread(target=watcher)
    thread.start()
    drawing.set()
    kitvu.render(LONG_TEXT, style="half")
    drawing.clear()
    done.set()
    thread.join()
    return seen[0]


def test_python_runs_on_while_a_long_text_is_drawn(no_forced_switches):
    def count(inside, done):
        counted = 0
        while not done():
            counted += inside()
            # Lets go of the GIL for long enough that the drawing thread takes it back when its
            # call returns (a sleep of 0 is taken back at once, before a waiting thread wakes).
            time.sleep(0.0001)
        return counted

    assert while_drawing_long(count) > 0


def test_threads_that_draw_at_once_each_have_their_own_renderer(no_forced_switches):
    # One renderer shared by the two threads would hold the second one's calls until the long
    # drawing ends; with one each, the short ones are done while it goes on.
    def draw_short(inside, done):
        finished = 0
        while not done():
            started_inside = inside()
            kitvu.render("你好", style="half")
            finished += started_inside and inside()
            time.sleep(0.0001)
        return finished

    assert while_drawing_long(draw_short) > 1
