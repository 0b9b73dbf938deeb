"""The game in a real window, as a person meets it: a private X server
(Xvfb), the window program in it, keys pressed as a person presses them
(xdotool), screenshots of the window, and a window manager's close request.
Used by the window tests and the window benchmarks.

Everything real-time here waits by polling a condition against a deadline;
nothing takes a fixed sleep as proof that something happened.
"""
import ctypes
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import numpy

WINDOW_TITLE = "KORVAL TURFWICK ZETA"
HERE = os.path.dirname(os.path.abspath(__file__))


class Timeout(Exception):
    pass


class Failure(Exception):
    """A check of a window test that did not hold."""


def check(condition, message):
    if not condition:
        raise Failure(message)


def run_window_test(name, body):
    """Runs body() as a test script: skipped when Xvfb or xdotool is missing;
    what it started is closed on SIGTERM too. Returns the exit status."""
    missing = missing_tools()
    if missing:
        print("skipped:", " and ".join(missing), "missing")
        return 0
    end_cleanly_on_sigterm()
    try:
        body()
    except (Failure, Timeout) as failure:
        print("FAIL:", failure)
        return 1
    print(f"{name}: ok")
    return 0


def wait_for(condition, timeout, what, interval=0.01):
    """Polls until condition() gives something true; returns it."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Timeout(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def _end_with_parent():
    """In a child before it starts: SIGTERM when this script dies, however it
    dies, so that no X server or game outlives a killed test."""
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM)


def end_cleanly_on_sigterm():
    """A SIGTERM to the script unwinds it, closing what it started."""
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("ended by SIGTERM"))


def _end(process):
    """SIGTERM, and SIGKILL if that has not ended it within ten seconds."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def missing_tools():
    return [tool for tool in ("Xvfb", "xdotool") if not shutil.which(tool)]


# --- libX11 and XTest through ctypes: screenshots, geometry, keys, Num Lock ---

class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
_x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XSetErrorHandler.argtypes = [_ERROR_HANDLER]
_x11.XSetErrorHandler.restype = ctypes.c_void_p
_x11.XGetImage.restype = ctypes.POINTER(_XImage)
_x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                           ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
_x11.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
_x11.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong)] + \
    [ctypes.POINTER(ctypes.c_int)] * 2 + [ctypes.POINTER(ctypes.c_uint)] * 4
_x11.XDefaultRootWindow.restype = ctypes.c_ulong
_x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x11.XQueryPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.POINTER(ctypes.c_ulong)] * 2 + \
    [ctypes.POINTER(ctypes.c_int)] * 4 + [ctypes.POINTER(ctypes.c_uint)]

_x11.XStringToKeysym.restype = ctypes.c_ulong
_x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
_x11.XKeysymToKeycode.restype = ctypes.c_ubyte
_x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x11.XFlush.argtypes = [ctypes.c_void_p]
_x11.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                       ctypes.c_int] + [ctypes.POINTER(ctypes.c_int)] * 2 + \
    [ctypes.POINTER(ctypes.c_ulong)]
_x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]


class _ConfigureEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("above", ctypes.c_ulong), ("override_redirect", ctypes.c_int),
                ("pad", ctypes.c_long * 24)]


_CONFIGURE_NOTIFY = 22
_STRUCTURE_NOTIFY_MASK = 1 << 17
_xtest = ctypes.cdll.LoadLibrary("libXtst.so.6")
_xtest.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

_ZPIXMAP = 2
_ALL_PLANES = ctypes.c_ulong(-1).value
_MOD2_MASK = 1 << 4  # where X keeps Num Lock

_x_errors = []


@_ERROR_HANDLER
def _record_x_error(_display, _event):
    # A window that went away under a request is an answer, not a crash.
    _x_errors.append(1)
    return 0


_x11.XSetErrorHandler(_record_x_error)


class XDisplay:
    def __init__(self, name):
        self.handle = _x11.XOpenDisplay(name.encode())
        if not self.handle:
            raise RuntimeError(f"cannot open the display {name}")

    def close(self):
        if self.handle:
            _x11.XCloseDisplay(self.handle)
            self.handle = None

    def size(self, window):
        """(width, height) of a window, or None when it is gone."""
        root, x, y = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
        width, height, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        _x_errors.clear()
        ok = _x11.XGetGeometry(self.handle, window, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                               ctypes.byref(width), ctypes.byref(height), ctypes.byref(border),
                               ctypes.byref(depth))
        _x11.XSync(self.handle, 0)
        if not ok or _x_errors:
            return None
        return width.value, height.value

    def position(self, window):
        """Where the window's top left lies on the screen."""
        x, y, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        _x11.XTranslateCoordinates(self.handle, window, self.root, 0, 0, ctypes.byref(x), ctypes.byref(y),
                                   ctypes.byref(child))
        return x.value, y.value

    def capture(self, window, area=None):
        """The window's pixels (or those of area = (x, y, width, height)) as an
        array of rows of (red, green, blue); None when it cannot be read."""
        if area is None:
            size = self.size(window)
            if size is None:
                return None
            area = (0, 0) + size
        x, y, width, height = area
        _x_errors.clear()
        image = _x11.XGetImage(self.handle, window, x, y, width, height, _ALL_PLANES, _ZPIXMAP)
        _x11.XSync(self.handle, 0)
        if not image or _x_errors:
            return None
        try:
            picture = image.contents
            if picture.bits_per_pixel != 32:
                raise RuntimeError(f"a screen of {picture.bits_per_pixel} bits per pixel")
            raw = ctypes.string_at(picture.data, picture.bytes_per_line * picture.height)
            words = numpy.frombuffer(raw, dtype=numpy.uint32).reshape(picture.height, -1)[:, :picture.width]
            channels = [(words & mask) >> (int(mask).bit_length() - 8)
                        for mask in (picture.red_mask, picture.green_mask, picture.blue_mask)]
            return numpy.stack(channels, axis=-1).astype(numpy.uint8)
        finally:
            _x11.XDestroyImage(image)

    @property
    def root(self):
        return _x11.XDefaultRootWindow(self.handle)

    def key(self, name, down):
        """A key press or release as the keyboard gives it (XTest, as xdotool
        sends them), sent at once: for timing a key's effect."""
        keycode = _x11.XKeysymToKeycode(self.handle, _x11.XStringToKeysym(name.encode()))
        _xtest.XTestFakeKeyEvent(self.handle, keycode, int(down), 0)
        _x11.XFlush(self.handle)

    def resize_storm(self, window, sizes):
        """Tells the window it has each size in turn, as a window manager's
        synthetic ConfigureNotify does, as fast as X takes them: a storm no
        person's drag makes, only a program."""
        event = _ConfigureEvent(type=_CONFIGURE_NOTIFY, send_event=1, display=self.handle, event=window,
                                window=window)
        for width, height in sizes:
            event.width, event.height = width, height
            _x11.XSendEvent(self.handle, window, 0, _STRUCTURE_NOTIFY_MASK, ctypes.byref(event))
        _x11.XSync(self.handle, 0)

    def num_lock_on(self):
        root, child = ctypes.c_ulong(), ctypes.c_ulong()
        coordinates = [ctypes.c_int() for _ in range(4)]
        mask = ctypes.c_uint()
        _x11.XQueryPointer(self.handle, _x11.XDefaultRootWindow(self.handle), ctypes.byref(root),
                           ctypes.byref(child), *[ctypes.byref(c) for c in coordinates], ctypes.byref(mask))
        return bool(mask.value & _MOD2_MASK)


class XServer:
    """A private Xvfb on a free display number, with one desktop of the given
    size; ended (with everything it shows) by close()."""

    def __init__(self, width, height):
        self.work = tempfile.mkdtemp(prefix="turfwick-x-")
        self.log = open(os.path.join(self.work, "xvfb.log"), "w")
        ready, told = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(told), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp"],
            pass_fds=(told,), stdout=self.log, stderr=self.log, preexec_fn=_end_with_parent)
        os.close(told)
        try:
            number = self._read_display_number(ready, timeout=20)
        finally:
            os.close(ready)
        self.name = f":{number}"
        self.x = XDisplay(self.name)

    def _read_display_number(self, ready, timeout):
        text = b""
        deadline = time.monotonic() + timeout
        while not text.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([ready], [], [], left)[0]:
                self.close()
                raise Timeout("Xvfb did not start")
            chunk = os.read(ready, 64)
            if not chunk:
                self.close()
                raise RuntimeError("Xvfb ended at start: " + open(self.log.name).read())
            text += chunk
        return int(text)

    def environment(self, **variables):
        # The game's settings and screenshots stay in the server's folder,
        # away from the person's own.
        env = dict(os.environ, DISPLAY=self.name, SDL_VIDEODRIVER="x11",
                   XDG_CONFIG_HOME=os.path.join(self.work, "config"))
        env.pop("XDG_PICTURES_DIR", None)
        env.pop("WAYLAND_DISPLAY", None)
        env.update(variables)
        return env

    def close(self):
        if getattr(self, "x", None):
            self.x.close()
        _end(self.process)
        self.log.close()
        shutil.rmtree(self.work, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()


class Game:
    """The window program running in an XServer."""

    def __init__(self, server, program, audio="dummy", audio_file=None, timeout=30, find_window=True,
                 arguments=(), variables=None, cwd=None, closed_descriptors=()):
        self.server = server
        variables = dict(variables or {}, SDL_AUDIODRIVER=audio)
        if audio_file:
            variables["SDL_DISKAUDIOFILE"] = audio_file
        self.stderr = tempfile.TemporaryFile()
        self.started = time.monotonic()
        before_start = _end_with_parent
        if closed_descriptors:
            def before_start():
                _end_with_parent()
                for fd in closed_descriptors:
                    os.close(fd)
        self.process = subprocess.Popen([program, *arguments], env=server.environment(**variables),
                                        stdout=subprocess.DEVNULL, stderr=self.stderr, cwd=cwd,
                                        preexec_fn=before_start)
        self.status = None
        self.window = None
        if find_window:
            self.find_window(timeout)

    def find_window(self, timeout=30):
        try:
            self.window = wait_for(self._find_window, timeout, "the game's window")
        except Timeout:
            # What there is to see, for a failure that cannot be run again.
            found = subprocess.run(["xdotool", "search", "--name", f"^{WINDOW_TITLE}$"],
                                   env=self.server.environment(), capture_output=True, text=True, timeout=30)
            raise Failure(f"no visible window after {timeout} s (windows of that name, mapped or not: "
                          f"{found.stdout.split()}); standard error: {self.error_output()!r}")
        # Xvfb has no window manager to give the focus.
        self._xdotool("windowfocus", "--sync", str(self.window))

    def _xdotool(self, *arguments):
        subprocess.run(["xdotool", *arguments], env=self.server.environment(), check=True, timeout=30,
                       stdout=subprocess.DEVNULL)

    def _find_window(self):
        if self.process.poll() is not None:
            raise Failure(f"the game ended at start with status {self.process.returncode}: "
                          + self.error_output())
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{WINDOW_TITLE}$"],
                               env=self.server.environment(), capture_output=True, text=True, timeout=30)
        windows = found.stdout.split()
        return int(windows[0]) if windows else None

    def press(self, *keys, hold=0.05):
        """Presses and releases the keys (X keysym names) one after another,
        each held a moment so that none is missed; keys pressed faster than
        the game takes them wait in its key queue."""
        commands = []
        for key in keys:
            commands += ["keydown", key, "sleep", str(hold), "keyup", key]
        self._xdotool(*commands)

    def resize(self, width, height):
        """Resizes the window as a person's drag of its border would."""
        self._xdotool("windowsize", "--sync", str(self.window), str(width), str(height))

    def screenshot(self):
        """The window's pixels, looked up again if SDL replaced its window."""
        picture = self.server.x.capture(self.window)
        if picture is None and self.process.poll() is None:
            self.window = self._find_window() or self.window
            picture = self.server.x.capture(self.window)
        return picture

    def close_window(self):
        subprocess.run([sys.executable, os.path.join(HERE, "close_window.py"), str(self.window)],
                       env=self.server.environment(), check=True, timeout=30)

    def wait_for_exit(self, timeout):
        """The exit status, once the program has ended."""
        wait_for(lambda: self.process.poll() is not None, timeout, "the game to end")
        self.status = self.process.returncode
        return self.status

    def error_output(self):
        self.stderr.seek(0)
        return self.stderr.read().decode(errors="replace")

    def stop(self):
        """Ends the program the way a person's close ends it (a killed
        disk-audio recording would lose its tail)."""
        _end(self.process)
        self.stderr.close()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.stop()
