"""A hosting window for a test in another language (tests/web's page joining
a desktop host): `turfwick --host 127.0.0.1:0` in an X server of its own,
driven by lines on standard input, each answered by one line on standard
output.

    address                  -> the address its friend joins with
    press KEY ...            -> ok (X keysym names, pressed through XTest)
    moves SECONDS            -> ok (a random person's moves, bursts and held keys too)
    screenshot               -> the path of F12's screenshot (the game's own pixels)
    end SECONDS              -> STATUS RECORDING END-SCREEN END-STATE, once the
                                program has ended
    output                   -> its standard error so far, as one JSON string

Its input closed, it closes the window and its X server and ends.
Its files are written into FOLDER. Only for tests on 127.0.0.1.

    window_network_host.py TURFWICK FOLDER
"""
import json
import os
import sys

import x_session
from window_network import Window
from window_record import RandomPerson


def answer(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def screenshot(host, pictures):
    before = set(os.listdir(pictures))
    host.game.press("F12")
    made = x_session.wait_for(lambda: sorted(set(os.listdir(pictures)) - before), 10, "F12's screenshot")
    return os.path.join(pictures, made[0])


def serve(host, pictures, address):
    person = RandomPerson(host.game, 21)
    for line in sys.stdin:
        command, *words = line.split()
        if command == "address":
            answer(address)
        elif command == "press":
            host.game.press(*words)
            answer("ok")
        elif command == "moves":
            person.play_match(float(words[0]))
            answer("ok")
        elif command == "screenshot":
            answer(screenshot(host, pictures))
        elif command == "output":
            answer(json.dumps(host.game.error_output()))
        elif command == "end":
            status = host.game.wait_for_exit(float(words[0]))
            answer(f"{status} {host.recording} {host.screen} {host.state}")
        else:
            answer(f"error: no command {command!r}")


def main():
    program, folder = (os.path.abspath(path) for path in sys.argv[1:3])
    pictures = os.path.join(folder, "pictures")
    os.makedirs(pictures, exist_ok=True)
    x_session.end_cleanly_on_sigterm()
    host = Window("host", folder, program, ["--host", "127.0.0.1:0"], {"XDG_PICTURES_DIR": pictures})
    try:
        address = host.said(r"your friend joins with: turfwick --join (\S+)")
        serve(host, pictures, address)
    except (x_session.Failure, x_session.Timeout) as failure:
        answer(f"error: {failure}")
        return 1
    finally:
        host.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
