#!/usr/bin/env python3
"""Random-input testing: random but valid play scripts run headless, every fault reported.

    monkey.py run [--count N] [--seed S] [--jobs J] [--timeout T] [--out DIR]
    monkey.py generate --catalogue FILE --seed S --index I     (one script, to stdout)
    monkey.py shrink FILE.play [--out FILE]                    (the shortest script keeping its fault)

`run` first probes the game: it opens the start-up and each level, waits, taps the pictures it
finds and dumps the scene graph, so it learns which levels are built (their introduction leads
to another scene), where the pictures on screen are and, by their role, each scene's ways out
(what closes a popup or a close-up, a sub-view's back item, the items that lead home). Then it
writes COUNT scripts, each from the start-up or from a built level, and runs them several at a
time, each under a timeout. A crash, a sanitizer report, a hang, an exit status other than 0 or
1, or a failure that is not a script's own (a missing picture, a level out of range) is a fault.
So is a soft-lock: after every script the game is left alone for two minutes, then a child's way
home is tapped (first what closes what is open, then the way home, else the back key), and the
running scene must change within 30 s. A fault's script, output and log are kept under
OUT/faults/ with the command that replays it. Exit status 1 when there is a fault.

Only the standard library: CI runs this on a fresh machine.
"""

import argparse
import concurrent.futures
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
STAGE_W, STAGE_H = 768.0, 1024.0

# Probing: a first pass waits and dumps every second (long enough for the longest introduction
# to end on its own), a second taps the centre of every picture the first one saw last.
PROBE_SECONDS = 30
EXPLORE_WAIT = 3.0  # after each exploring tap: longer than a skip delay plus a scene fade
LEVEL_BATCH = 8  # levels are probed in batches until one of them does not open
LEVEL_LIMIT = 256

# Generation.
MIN_COMMANDS, MAX_COMMANDS = 30, 110
MAX_GAME_SECONDS = 90  # a script's own input, after its way into a level
INTRO_SHAKE = 0.2  # share of level starts shaken from the introduction itself
OTHER_START_IMAGES = 0.15  # share of picture targets taken from every probe, not the script's start

# What one command of a script is, with its weight.
WEIGHTS = {
    "tap_image": 22,
    "tap_point": 10,
    "drag": 12,
    "touches": 8,
    "burst": 4,
    "back": 5,
    "tilt": 4,
    "wait": 18,
    "level": 1.5,
    "named": 0.3,
    "dump": 0.4,
    "shot": 0.2,
}

# Readings far beyond a device's range (g).
FAR_TILTS = [8, 50, 1e3, 1e6, 1e20, 3.4e38, 1e39, 1e300]

# Failures (exit 1) a random script may meet on its own: a picture gone from the screen, a level
# number out of range. Any other failure is reported.
OWN_FAILURES = [
    re.compile(r": no shown node shows "),
    re.compile(r": level -?\d+: the level could not be opened$"),
    re.compile(r": level \d+: no level \d+ \(levels are 1 to \d+\)$"),
]

SANITIZER_MARKS = [
    re.compile(r"ERROR: (AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|ThreadSanitizer)"),
    re.compile(r"runtime error: "),
    re.compile(r"^SUMMARY: \w+Sanitizer", re.M),
]
SANITIZER_EXIT = 86  # so a report never passes for a script's own failure (1)

# The soft-lock check after every script: a wait longer than any scene's own lock or timeline,
# then the way home, which must change the running scene within WAY_HOME_SECONDS.
SETTLE_SECONDS = 120
WAY_HOME_SECONDS = 30
STEP_SECONDS = 1.5  # after a close or back tap: the popup or child layer has gone
STEP_ON_SECONDS = 10  # after a step: what it plays is over and the panel is back
END_DUMP = "monkey-end.json"
WAY_HOME_MARK = "# ---- the soft-lock check: left alone, then the way home"

# A scene's ways out, by the role of the picture a child taps, in the order a child tries them:
# what closes an open popup or close-up (the panels ignore their items while one is open), a
# sub-view's back item (to its hub), then what leads home: the settings panels' level item, the
# restaurant HUD's and result popup's level button, the frame screens' home and level buttons and
# the main menu's play; last, an introduction's skip, the one way on from an introduction that
# plays no voice (level 21's). The same pictures serve every job, so a new scene needs nothing here,
# but for a close-up whose one way out is the level's goal: the open purse of level 24 hides the
# panel until its diary is taken, and the panel comes back some seconds after (a "step").
WAY_ROLES = [
    ("step", re.compile(r"^Phs12_Object2_Animation_Part3\.png$")),
    ("close", re.compile(r"Close\.png$")),
    ("back", re.compile(r"^SettingBack\.png$")),
    ("home", re.compile(r"^(SettingLevel|SettingHome|WriteReview_Level|Ms_Play)\.png$")),
    ("on", re.compile(r"^SettingSkip\.png$")),
]


# ---- the program ----------------------------------------------------------------------------


@dataclass
class Program:
    binary: Path
    assets: Path
    timeout: float

    def __post_init__(self):
        # Scripts run in their own directories.
        self.binary, self.assets = Path(self.binary).resolve(), Path(self.assets).resolve()

    def env(self):
        env = dict(os.environ)
        supp = ROOT / "tests" / "lsan.supp"
        env["ASAN_OPTIONS"] = f"detect_leaks=1:abort_on_error=0:exitcode={SANITIZER_EXIT}"
        env["LSAN_OPTIONS"] = f"suppressions={supp}:print_suppressions=0:exitcode={SANITIZER_EXIT}"
        env["UBSAN_OPTIONS"] = f"print_stacktrace=1:halt_on_error=1:exitcode={SANITIZER_EXIT}"
        return env

    def command(self, script, workdir):
        return [
            str(self.binary), "--headless", "--assets", str(self.assets),
            "--writable", str(Path(workdir) / "writable"), "--log", str(Path(workdir) / "log.jsonl"),
            "--play", str(script),
        ]

    def run(self, script, workdir):
        """Runs one script in `workdir` (its dumps and shots land there); returns an Outcome."""
        workdir = Path(workdir)
        workdir.mkdir(parents=True, exist_ok=True)
        cmd = self.command(script, workdir)
        start = time.monotonic()
        try:
            proc = subprocess.run(cmd, cwd=workdir, env=self.env(), stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=self.timeout)
            code, out, err, hung = proc.returncode, proc.stdout, proc.stderr, False
        except subprocess.TimeoutExpired as e:
            code, out, err, hung = None, e.stdout or b"", e.stderr or b"", True
        seconds = time.monotonic() - start
        out = out.decode("utf-8", "replace")
        err = err.decode("utf-8", "replace")
        return classify(code, out, err, hung, self.timeout, seconds)


@dataclass
class Outcome:
    code: object  # exit status, negative for a signal, None for a hang
    stdout: str
    stderr: str
    seconds: float
    fault: str = ""  # "" when the run is sound
    signature: str = ""  # groups runs that met the same fault
    detail: str = ""  # what the soft-lock check did and saw


def classify(code, out, err, hung, timeout, seconds):
    o = Outcome(code, out, err, seconds)
    report = next((m for m in SANITIZER_MARKS if m.search(err)), None)
    if report:
        o.fault = "sanitizer"
        o.signature = "sanitizer: " + sanitizer_signature(err)
    elif hung:
        o.fault = "hang"
        o.signature = f"hang: no end within {timeout:g} s"
    elif code < 0:
        name = signal.Signals(-code).name if -code in signal.valid_signals() else str(-code)
        o.fault = "crash"
        o.signature = f"crash: {name}"
    elif code not in (0, 1):
        o.fault = "exit"
        o.signature = f"exit {code}: {last_words(err)}"
    elif code == 1 and not any(p.search(last_line(err)) for p in OWN_FAILURES):
        o.fault = "failure"
        o.signature = f"failure: {last_words(err)}"
    return o


def last_words(err):
    """The last line without the script's name and line, which differ from script to script."""
    return re.sub(r"^careergame: \S+?\.play(:\d+)?: ", "", last_line(err))


def last_line(text):
    """The program's last word: its last own line, else the last line of all."""
    lines = [l.strip() for l in text.splitlines() if l.strip()]
    own = [l for l in lines if l.startswith("careergame: ")]
    return (own or lines or [""])[-1]


def sanitizer_signature(err):
    """The report's headline and where it happened in our own sources."""
    head = ""
    for line in err.splitlines():
        m = re.search(r"(ERROR: \w+Sanitizer: [\w-]+|runtime error: .*)", line)
        if m:
            head = m.group(1)
            src = re.match(r"^(\S+?:\d+):\d+: runtime error", line)
            if src:
                return f"{head} at {short_path(src.group(1))}"
            break
    for line in err.splitlines():
        m = re.search(r"#\d+ 0x[0-9a-f]+ in (.+?) (\S+?:\d+)(:\d+)?$", line)
        if m and OUR_SOURCES.search(m.group(2)):
            return f"{head} in {m.group(1)} at {short_path(m.group(2))}"
    return head or "report"


OUR_SOURCES = re.compile(r"(^|/)(engine|game|desktop)/")


def short_path(p):
    m = OUR_SOURCES.search(p)
    return p[m.start(2):] if m else p


# ---- reading what the game showed -----------------------------------------------------------


def shown_images(dump):
    """(image, centre x, centre y) of every node with a picture that is shown: it and its
    ancestors visible, a box of some area at least partly on the stage; the centre is that of
    the box's part on the stage, as a play script's @IMAGE takes it."""
    found = []

    def walk(node):
        if not node.get("visible", True):
            return
        image = node.get("image")
        box = node.get("worldBox")
        if image and box and all(isinstance(v, (int, float)) for v in box):
            x0, y0 = max(box[0], 0.0), max(box[1], 0.0)
            x1, y1 = min(box[0] + box[2], STAGE_W), min(box[1] + box[3], STAGE_H)
            if box[2] > 0 and box[3] > 0 and x1 >= x0 and y1 >= y0:
                found.append((image, round((x0 + x1) / 2, 1), round((y0 + y1) / 2, 1)))
        for child in node.get("children", []):
            walk(child)

    if dump.get("scene"):
        walk(dump["scene"])
    return found


def scenes_in_log(path):
    """(game time, layer class) of every scene the run showed, in order."""
    scenes = []
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                if '"kind":"scene"' not in line:
                    continue
                try:
                    entry = json.loads(line)
                except json.JSONDecodeError:
                    continue
                scenes.append((float(entry.get("t", 0)), str(entry.get("name", ""))))
    except OSError:
        pass
    return scenes


def scene_at(scenes, t):
    """The scene running at game time t, from the log's scenes; None before the first."""
    running = None
    for when, name in scenes:
        if when > t + 1e-6:
            break
        running = name
    return running


def role_of(image):
    return next((role for role, pattern in WAY_ROLES if pattern.search(image)), None)


def ways_shown(dump):
    """[role, image, x, y] of every shown picture with a role, the front-most first. None while a
    transition runs (the dump shows two scenes)."""
    if not dump.get("scene") or dump["scene"].get("class", "").startswith("Transition"):
        return None
    return [[role_of(i), i, x, y] for i, x, y in reversed(shown_images(dump)) if role_of(i)]


# ---- probing ----------------------------------------------------------------------------------


def fmt(v):
    """A number as a script writes it: short, never inf or nan."""
    if isinstance(v, int) or float(v).is_integer() and abs(v) < 1e15:
        return str(int(v))
    return f"{v:.6g}" if abs(v) >= 1e-3 else "0"


def wait_lines(seconds):
    return [f"wait {fmt(round(seconds, 3))}"] if seconds > 0 else []


def probe_wait_script(level):
    lines = ["seed 1"]
    if level is not None:
        lines.append(f"level {level}")
    for i in range(PROBE_SECONDS):
        lines += ["wait 1", f"dump wait-{i:02d}.json"]
    return lines


def probe_explore_script(level, images):
    lines = probe_wait_script(level)
    for i, (_, x, y) in enumerate(images):
        lines += [f"tap {fmt(x)} {fmt(y)}", f"wait {fmt(EXPLORE_WAIT)}", f"dump tap-{i:02d}.json"]
    return lines


def write_script(path, lines):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text("\n".join(lines) + "\n", encoding="utf-8")


def read_dumps(workdir, prefix):
    dumps = []
    for p in sorted(Path(workdir).glob(prefix + "-*.json")):
        try:
            dumps.append(json.loads(p.read_text(encoding="utf-8")))
        except (OSError, json.JSONDecodeError):
            pass
    return dumps


def unique(images):
    return sorted(set(images))


class Prober:
    """Learns which levels are built, the way into each, and where their pictures are."""

    def __init__(self, program, out, jobs):
        self.program, self.out, self.jobs = program, Path(out) / "probe", jobs
        self.faults = []
        self.scenes = set()

    def _run(self, name, lines):
        workdir = self.out / name
        script = workdir / f"{name}.play"
        write_script(script, lines)
        outcome = self.program.run(script, workdir)
        if outcome.fault:
            self.faults.append((script, workdir, outcome))
        scenes = scenes_in_log(workdir / "log.jsonl")
        self.scenes.update(n for _, n in scenes)
        return outcome, workdir, scenes

    def _wait_pass(self, start):
        level = start if isinstance(start, int) else None
        outcome, workdir, scenes = self._run(f"{start}-wait", probe_wait_script(level))
        refused = "could not be opened" in outcome.stderr or ": no level " in outcome.stderr
        opened = not (level is not None and outcome.code == 1 and refused)
        dumps = read_dumps(workdir, "wait")
        return {"opened": opened, "scenes": scenes, "dumps": dumps}

    def _explore_pass(self, start, last_dump):
        level = start if isinstance(start, int) else None
        targets = unique(shown_images(last_dump)) if last_dump else []
        lines = probe_explore_script(level, targets)
        _, workdir, scenes = self._run(f"{start}-explore", lines)
        return {"lines": lines, "scenes": scenes, "dumps": read_dumps(workdir, "tap"), "targets": targets}

    def probe(self):
        pool = concurrent.futures.ThreadPoolExecutor(self.jobs)
        waits = {"start-up": pool.submit(self._wait_pass, "start-up")}
        level = 1
        while level <= LEVEL_LIMIT:
            batch = list(range(level, min(level + LEVEL_BATCH, LEVEL_LIMIT + 1)))
            futures = {n: pool.submit(self._wait_pass, n) for n in batch}
            waits.update(futures)
            level += LEVEL_BATCH
            if not all(futures[n].result()["opened"] for n in batch):
                break
        waits = {k: f.result() for k, f in waits.items()}
        starts = [k for k, w in waits.items() if w["opened"]]
        explores = {k: pool.submit(self._explore_pass, k, waits[k]["dumps"][-1] if waits[k]["dumps"] else None)
                    for k in starts}
        explores = {k: f.result() for k, f in explores.items()}
        pool.shutdown()

        catalogue = {"levels": [], "starts": {}, "ways": {}}
        launched = [n for _, n in waits["start-up"]["scenes"][:1]]  # the scene the launch shows first
        for k in starts:
            w, e = waits[k], explores[k]
            images = unique(i for d in w["dumps"] + e["dumps"] for i in shown_images(d))
            for run in (w, e):
                for d in run["dumps"]:
                    scene, ways = scene_at(run["scenes"], d.get("t", 0)), ways_shown(d)
                    if scene and ways is not None:
                        known = catalogue["ways"].setdefault(scene, [])
                        known += [way for way in ways if way not in known]
            entry = None
            if isinstance(k, int):
                catalogue["levels"].append(k)
                # A level opens on its introduction; its own scene is the next one.
                opened = [n for t, n in w["scenes"] if t > 0 or n not in launched]
                entry = self._entry(w, e, opened[0] if opened else None)
            catalogue["starts"][str(k)] = {"entry": entry, "images": [list(i) for i in images]}
        catalogue["ways"] = {scene: sorted(ways) for scene, ways in sorted(catalogue["ways"].items())}
        return catalogue

    @staticmethod
    def _entry(wait, explore, intro):
        """How a script reaches the level's own scene: the first scene after the introduction,
        by waiting, or else by the exploring taps up to the one that led there. None: not built."""
        if intro is None:
            return None
        for scenes, lines in ((wait["scenes"], None), (explore["scenes"], explore["lines"])):
            after = [(t, n) for t, n in scenes if n != intro and t > 0]
            if not after:
                continue
            t, name = after[0]
            if lines is None:
                return {"scene": name, "lines": wait_lines(t + 0.1)}
            way, now = [], 0.0
            for line in lines:
                if line.split()[0] in ("seed", "level", "dump"):
                    continue  # the script has its own seed and level line, and needs no dumps
                way.append(line)
                now += float(line.split()[1]) if line.startswith("wait") else 2 / 60
                if now > t:
                    break
            return {"scene": name, "lines": way}
        return None


# ---- generation -------------------------------------------------------------------------------


class ScriptWriter:
    """One random script. The same seed and catalogue give the same script."""

    def __init__(self, catalogue, seed, index):
        self.rng = random.Random(f"monkey:{seed}:{index}")
        self.catalogue = catalogue
        self.index = index
        self.levels = catalogue["levels"]
        self.built = [n for n in self.levels if catalogue["starts"][str(n)]["entry"]]
        self.everywhere = unique(tuple(i) for s in catalogue["starts"].values() for i in s["images"])
        self.lines = []
        self.seconds = 0.0
        self.here = []

    def start_of(self):
        starts = ["start-up"] + [str(n) for n in self.built]
        return starts[self.index % len(starts)]

    def write(self):
        r = self.rng
        self.lines.append(f"seed {r.randrange(2**32)}")
        start = self.start_of()
        self.enter(start)
        for _ in range(r.randint(MIN_COMMANDS, MAX_COMMANDS)):
            if self.seconds > MAX_GAME_SECONDS:
                break
            kind = r.choices(list(WEIGHTS), weights=list(WEIGHTS.values()))[0]
            getattr(self, "cmd_" + kind)()
        return "\n".join(self.lines) + "\n"

    def enter(self, start):
        r = self.rng
        info = self.catalogue["starts"].get(start)
        self.here = [tuple(i) for i in info["images"]] if info else []
        if start == "start-up":
            return
        self.emit(f"level {start}")
        entry = info and info["entry"]
        if entry and r.random() >= INTRO_SHAKE:
            self.lines += entry["lines"]

    def emit(self, line, seconds=2 / 60):
        self.lines.append(line)
        self.seconds += seconds

    # Points.
    def random_point(self):
        r = self.rng
        roll = r.random()
        if roll < 0.08:  # off the stage: the window may report those
            return r.randint(-80, int(STAGE_W) + 80), r.randint(-80, int(STAGE_H) + 80)
        if roll < 0.12:  # on its edges and corners
            return r.choice([0, STAGE_W]), r.choice([0, r.randint(0, int(STAGE_H)), STAGE_H])
        return r.randint(0, int(STAGE_W)), r.randint(0, int(STAGE_H))

    def image(self):
        r = self.rng
        pool = self.here if self.here and r.random() >= OTHER_START_IMAGES else self.everywhere
        return r.choice(pool) if pool else None

    def image_point(self):
        i = self.image()
        if not i:
            return self.random_point()
        r = self.rng
        jitter = r.choice([0, 0, 0, 4, 12])  # near the centre too: hit tests on small pictures
        return i[1] + r.uniform(-jitter, jitter), i[2] + r.uniform(-jitter, jitter)

    def point(self):
        return self.image_point() if self.rng.random() < 0.7 else self.random_point()

    def pt(self, p):
        return f"{fmt(round(p[0], 1))} {fmt(round(p[1], 1))}"

    # Commands.
    def cmd_tap_image(self):
        self.emit(f"tap {self.pt(self.image_point())}")

    def cmd_tap_point(self):
        self.emit(f"tap {self.pt(self.random_point())}")

    def cmd_drag(self):
        r = self.rng
        s = r.choice([0, 0.05, round(r.uniform(0.1, 2), 2)])
        self.emit(f"drag {self.pt(self.point())} {self.pt(self.point())} {fmt(s)}", s + 3 / 60)

    def cmd_touches(self):
        """A finger's phases, often not in order: a press left held, a lift with no press, a
        second press before the lift, moves with no finger down."""
        r = self.rng
        shape = r.choice(["whole", "whole", "no-up", "no-down", "double-down", "double-up", "moves"])
        p = self.point()
        phases = []
        if shape != "no-down" and shape != "moves":
            phases.append("down")
            if shape == "double-down":
                phases.append("down")
        phases += ["move"] * r.randint(0, 6)
        if shape in ("whole", "no-down", "double-down", "double-up"):
            phases.append("up")
            if shape == "double-up":
                phases.append("up")
        for phase in phases:
            if phase == "move" or r.random() < 0.3:
                p = (p[0] + r.uniform(-120, 120), p[1] + r.uniform(-120, 120))
            self.emit(f"{phase} {self.pt(p)}")
            if r.random() < 0.2:
                self.cmd_wait(short=True)

    def cmd_burst(self):
        r = self.rng
        p = self.point()
        for _ in range(r.randint(3, 12)):
            self.emit(f"tap {self.pt(p)}")

    def cmd_back(self):
        self.emit("key back")

    def cmd_tilt(self):
        r = self.rng
        if r.random() < 0.3:
            far = lambda: r.choice([-1, 1]) * r.choice(FAR_TILTS)
            x, y, z = far(), r.choice([far(), round(r.uniform(-1, 1), 2)]), far()
        elif r.random() < 0.1:
            x = y = z = 0
        else:
            x, y, z = (round(r.uniform(-1.5, 1.5), 2) for _ in range(3))
        self.emit(f"tilt {fmt(x)} {fmt(y)} {fmt(z)}", 0)

    def cmd_wait(self, short=False):
        r = self.rng
        s = 0 if r.random() < 0.2 else round(r.uniform(0, 0.5 if short else 3), 2)
        self.emit(f"wait {fmt(s)}", s)

    def cmd_level(self):
        r = self.rng
        roll = r.random()
        if roll < 0.02:  # out of range: the script ends there with its own failure
            self.emit(f"level {r.choice([0, (self.levels[-1] if self.levels else 0) + 1])}")
        elif self.built and roll < 0.7:
            self.enter(str(r.choice(self.built)))
        elif self.levels:
            self.enter(str(r.choice(self.levels)))

    def cmd_named(self):
        """A target by picture name: the script ends if it is not shown at that moment."""
        i = self.image()
        if not i:
            return
        name = i[0]
        target = "@" + (json.dumps(name, ensure_ascii=False) if re.search(r'[\s#"@\\]', name) else name)
        if self.rng.random() < 0.6:
            self.emit(f"tap {target}")
        else:
            self.emit(f"drag {target} {self.pt(self.point())} 0.3", 0.35)

    def cmd_dump(self):
        self.emit(f"dump dumps/{len(self.lines)}.json", 0)

    def cmd_shot(self):
        self.emit(f"shot shots/{len(self.lines)}.png", 0)


def generate(catalogue, seed, index):
    return ScriptWriter(catalogue, seed, index).write()


# ---- the soft-lock check ----------------------------------------------------------------------


def finger_held(lines):
    """Where a script leaves its finger down (a press with no release after it), or None."""
    held = None
    for line in lines:
        words = line.split("#")[0].split()
        if not words:
            continue
        if words[0] == "down" or (words[0] == "move" and held):
            held = " ".join(words[1:])
        elif words[0] in ("up", "tap", "drag"):
            held = None
    return held


def settle_lines(body):
    """After a script: the finger lifted (a child lets go), two minutes left alone, a look."""
    held = finger_held(body)
    return [WAY_HOME_MARK] + ([f"up {held}"] if held else []) + [f"wait {SETTLE_SECONDS}", f"dump {END_DUMP}"]


def way_home(scene, dump, catalogue):
    """The taps a child makes to leave `scene`, left as `dump` shows it: every shown picture of
    each role in turn (a step or a close only where one is shown now; a back or home item also
    where the probe saw one in this scene, since a popup may hide the panel until it is closed),
    else the back key. Returns the script lines and what they tap."""
    shown = ways_shown(dump) or []
    known = catalogue.get("ways", {}).get(scene, [])
    taps = []
    for role, _ in WAY_ROLES:
        points = [w for w in shown if w[0] == role]
        if role not in ("step", "close"):
            points += [w for w in known if w[0] == role]
        for way in points:
            if not any(way[1] == t[1] and abs(way[2] - t[2]) < 2 and abs(way[3] - t[3]) < 2 for t in taps):
                taps.append(way)
    lines = []
    for role, image, x, y in taps:
        lines += [f"tap {fmt(x)} {fmt(y)}", f"wait {fmt(STEP_ON_SECONDS if role == 'step' else STEP_SECONDS)}"]
    if not taps:
        lines.append("key back")
    lines.append(f"wait {WAY_HOME_SECONDS}")
    tried = ", ".join(f"{role} {image}" for role, image, _, _ in taps) or "the back key (no way home found)"
    return lines, tried


def failing_line(stderr):
    """The line a script stopped at, from the program's message ("careergame: FILE:LINE: ...")."""
    m = re.search(r"^careergame: \S+?\.play:(\d+): ", last_line(stderr))
    return int(m.group(1)) if m else None


def unbuilt_introduction(scene, dump, catalogue):
    """The introduction of a level whose scene is not built yet: it ends without a scene change."""
    if scene != "IntroductionScreen":
        return False
    level = dump.get("globals", {}).get("Introductionlevel")
    start = catalogue.get("starts", {}).get(str(level))
    return start is not None and not start.get("entry")


@dataclass
class Check:
    """One script played out: its commands, the soft-lock check, what came of it."""
    outcome: object
    lines: list  # the script run last (kept for a fault)
    workdir: Path  # where that run left its log
    scenes: set = field(default_factory=set)  # scenes every run showed
    stopped: bool = False  # at the script's own failure, so checked as far as it ran
    left: str = ""  # "left", "not built" (the script ended on an unbuilt level), "" not checked
    fallback: str = ""  # the scene whose way home was the back key: none was found


def check(program, body, workdir, catalogue, way_home_too=True):
    """Runs `body` (a script's lines) with the game then left alone, and, unless it met a fault,
    again with the way home after that: a SOFTLOCK fault when the running scene does not change.
    A script that stopped at its own failure is checked as far as it ran."""
    workdir = Path(workdir)

    def play(lines, name):
        write_script(workdir / f"{name}.play", lines)
        outcome = program.run(workdir / f"{name}.play", workdir / name)
        return outcome, scenes_in_log(workdir / name / "log.jsonl")

    lines = body + settle_lines(body)
    outcome, scenes = play(lines, "settle")
    seen = {n for _, n in scenes}
    stopped = failing_line(outcome.stderr) if outcome.code == 1 and not outcome.fault else None
    if stopped and stopped <= len(body):
        body = body[: stopped - 1]
        lines = body + settle_lines(body)
        outcome, scenes = play(lines, "settle-own")
        seen |= {n for _, n in scenes}
        name = "settle-own"
    else:
        name = "settle"
    result = Check(outcome, lines, workdir / name, seen, stopped=bool(stopped))
    if outcome.fault or outcome.code != 0 or not way_home_too:
        return result
    try:
        dump = json.loads((workdir / name / END_DUMP).read_text(encoding="utf-8"))
    except (OSError, json.JSONDecodeError):
        return result
    scene = scenes[-1][1] if scenes else None
    if not scene:
        return result
    if unbuilt_introduction(scene, dump, catalogue):
        result.left = "not built"
        return result
    way, tried = way_home(scene, dump, catalogue)
    lines = lines + way
    outcome, after = play(lines, "home")
    result = Check(outcome, lines, workdir / "home", seen | {n for _, n in after}, stopped=result.stopped,
                   fallback="" if way[0].startswith("tap") else scene)
    if outcome.fault:
        return result
    end = float(dump.get("t", 0))
    changed = [n for t, n in after if t > end + 1e-6]
    if changed:
        result.left = "left"
        return result
    outcome.fault = "softlock"
    outcome.signature = f"softlock: {scene} is not left"
    outcome.detail = (f"after {SETTLE_SECONDS} s left alone (t = {end:g} s) the way home tapped {tried}; "
                      f"{WAY_HOME_SECONDS} s later {scene} still runs")
    return result


# ---- running many -----------------------------------------------------------------------------


def replay_command(program, script):
    rel = lambda p: os.path.relpath(p, Path.cwd())
    return (f"{rel(program.binary)} --headless --assets {rel(program.assets)} "
            f"--log /tmp/replay.jsonl --play {rel(script)}")


def keep_fault(faults_dir, name, script, workdir, outcome):
    faults_dir.mkdir(parents=True, exist_ok=True)
    base = faults_dir / f"{name}-{outcome.fault}"
    shutil.copyfile(script, base.with_suffix(".play"))
    base.with_suffix(".out").write_text(
        f"# {outcome.signature}\n" + (f"# {outcome.detail}\n" if outcome.detail else "") +
        f"# exit: {outcome.code}, {outcome.seconds:.1f} s\n"
        f"---- stdout\n{outcome.stdout}\n---- stderr\n{outcome.stderr}", encoding="utf-8")
    if (Path(workdir) / "log.jsonl").exists():
        shutil.copyfile(Path(workdir) / "log.jsonl", base.with_suffix(".jsonl"))
    return base.with_suffix(".play")


# What a run leaves in its output directory; the next run clears only a directory holding these.
OWN_ENTRIES = {"probe", "work", "scripts", "faults", "catalogue.json"}


def clear_out(out):
    """Empties the output directory of an earlier run, or makes it; refuses a directory (or a
    link, or a file) holding anything a run did not make, so a mistyped --out never wipes it."""
    if out.is_symlink() or (out.exists() and not out.is_dir()):
        sys.exit(f"monkey: --out {out} is not a directory")
    if out.exists():
        strangers = sorted(p.name for p in out.iterdir() if p.name not in OWN_ENTRIES)
        if strangers:
            sys.exit(f"monkey: --out {out} holds {', '.join(strangers[:5])}, which no run made; "
                     "give a new or empty directory")
        shutil.rmtree(out)
    out.mkdir(parents=True)


def run_many(args):
    program = Program(Path(args.program), Path(args.assets), args.timeout)
    if not program.binary.exists():
        sys.exit(f"monkey: no program {program.binary} (make build-san)")
    out = Path(args.out).absolute()
    clear_out(out)
    began = time.monotonic()

    prober = Prober(program, out, args.jobs)
    catalogue = prober.probe()
    (out / "catalogue.json").write_text(json.dumps(catalogue, indent=1, ensure_ascii=False), encoding="utf-8")
    built = [(n, catalogue["starts"][str(n)]["entry"]["scene"]) for n in catalogue["levels"]
             if catalogue["starts"][str(n)]["entry"]]
    probed = time.monotonic() - began
    print(f"monkey: {len(catalogue['levels'])} levels open, {len(built)} built"
          + (": " + ", ".join(f"{n} {s}" for n, s in built) if built else "") + f" (probed in {probed:.1f} s)",
          flush=True)

    ways = catalogue["ways"]
    without = [scene for scene, found in ways.items() if not found]
    print(f"monkey: ways out found by role in {len(ways) - len(without)} of the {len(ways)} scenes probed"
          + (f"; none in: {', '.join(without)}" if without else ""), flush=True)

    faults = [(keep_fault(out / "faults", s.stem, s, w, o), o) for s, w, o in prober.faults]
    reached = {}  # scene -> scripts that showed it
    fallbacks = {}  # scene -> scripts whose way home had to be the back key
    counts = {"end": 0, "own": 0, "left": 0, "not built": 0}

    def one(index):
        name = f"{index:05d}"
        body = generate(catalogue, args.seed, index).splitlines()
        workdir = out / "work" / name
        c = check(program, body, workdir, catalogue)
        kept = None
        if c.outcome.fault:
            script = workdir / f"{name}.play"
            write_script(script, c.lines)
            kept = keep_fault(out / "faults", name, script, c.workdir, c.outcome)
        shutil.rmtree(workdir, ignore_errors=True)
        return index, c, kept

    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        step = max(100, args.count // 10)  # a progress line now and then on long runs
        for index, c, kept in pool.map(one, range(args.count)):
            for s in c.scenes:
                reached[s] = reached.get(s, 0) + 1
            if c.fallback:
                fallbacks[c.fallback] = fallbacks.get(c.fallback, 0) + 1
            if kept:
                faults.append((kept, c.outcome))
            else:
                counts["own" if c.stopped else "end"] += 1
                if c.left:
                    counts[c.left] += 1
            if (index + 1) % step == 0 and index + 1 < args.count:
                print(f"monkey: {index + 1} scripts, {len(faults)} faults so far "
                      f"({time.monotonic() - began:.0f} s)", flush=True)
    shutil.rmtree(out / "work", ignore_errors=True)
    took = time.monotonic() - began
    print(f"monkey: {args.count} scripts (seed {args.seed}) in {took:.1f} s: {counts['end']} ran to their end, "
          f"{counts['own']} stopped at a picture gone or a level out of range (checked as far as they ran), "
          f"{len(faults)} faults")
    print(f"monkey: soft-lock check: {counts['left']} scripts left their scene by the way home after "
          f"{SETTLE_SECONDS} s alone, "
          f"{counts['not built']} scripts ended on the introduction of a level not built")
    if fallbacks:
        print("monkey: no way home found (the back key tried) in: "
              + ", ".join(f"{s} ({n})" for s, n in sorted(fallbacks.items())))
    everything = sorted(prober.scenes | set(reached))
    print(f"monkey: {len(everything)} scenes reached: "
          + ", ".join(f"{s} ({reached.get(s, 0)})" for s in everything))
    if not faults:
        return 0
    groups = {}
    for kept, outcome in faults:
        groups.setdefault(outcome.signature, []).append(kept)
    print(f"monkey: {len(groups)} distinct faults; scripts, output and logs in {out / 'faults'}:")
    for signature, kept in sorted(groups.items(), key=lambda g: (-len(g[1]), g[0])):
        print(f"  {len(kept)} x {signature}")
        detail = next((o.detail for k, o in faults if k == kept[0]), "")
        if detail:
            print(f"      {detail}")
        print(f"      replay: {replay_command(program, kept[0])}")
    return 1


# ---- shrinking --------------------------------------------------------------------------------


def shrink(args):
    """Removes commands while the script still meets the same fault (first chunks, then lines).
    Each try is played out as a run plays it: a soft-lock is checked again, with the way home
    found anew for what the shorter script leaves on the screen."""
    program = Program(Path(args.program), Path(args.assets), args.timeout)
    source = Path(args.script)
    lines = [l for l in source.read_text(encoding="utf-8").splitlines() if l.strip()]
    if WAY_HOME_MARK in lines:
        lines = lines[:lines.index(WAY_HOME_MARK)]
    head = [l for l in lines[:1] if l.startswith("seed")]
    body = lines[len(head):]
    catalogue_file = Path(args.catalogue) if args.catalogue else source.resolve().parent.parent / "catalogue.json"
    try:
        catalogue = json.loads(catalogue_file.read_text(encoding="utf-8"))
    except (OSError, json.JSONDecodeError):
        catalogue = {}  # no probe at hand: the way home is what the screen shows
    work = Path(tempfile.mkdtemp(prefix="monkey-shrink-"))
    runs = 0
    way_home_too = True

    def played(candidate):
        nonlocal runs
        runs += 1
        shutil.rmtree(work / "run", ignore_errors=True)
        return check(program, head + candidate, work / "run", catalogue, way_home_too)

    want = played(body).outcome.signature
    if not want:
        sys.exit(f"monkey: {source} meets no fault")
    way_home_too = want.startswith("softlock")
    print(f"monkey: shrinking {len(body)} commands keeping: {want}")
    chunk = max(1, len(body) // 2)
    while chunk >= 1:
        i, removed = 0, False
        while i < len(body):
            candidate = body[:i] + body[i + chunk:]
            if candidate and played(candidate).outcome.signature == want:
                body, removed = candidate, True
            else:
                i += chunk
        if not removed or chunk > 1:
            chunk //= 2
    # The script the fault shows in: the commands alone when they meet it, else with the check.
    shutil.rmtree(work / "alone", ignore_errors=True)
    write_script(work / "alone.play", head + body)
    alone = program.run(work / "alone.play", work / "alone").signature == want
    final = head + body if alone else played(body).lines
    target = Path(args.output) if args.output else source.with_suffix(".min.play")
    write_script(target, final)
    shutil.rmtree(work, ignore_errors=True)
    print(f"monkey: {len(body)} commands left after {runs} runs: {target}")
    return 0


# ---- command line -----------------------------------------------------------------------------


def main(argv=None):
    p = argparse.ArgumentParser(description="random-input testing of every scene")
    sub = p.add_subparsers(dest="what", required=True)

    def program_options(q):
        q.add_argument("--program", default=str(ROOT / "build-san" / "desktop" / "careergame"))
        q.add_argument("--assets", default=str(ROOT / "build-san" / "assets"))
        q.add_argument("--timeout", type=float, default=300,
                       help="seconds one run of a script may take (a hang past it; a loaded machine is slow)")

    r = sub.add_parser("run", help="probe the game, then run COUNT random scripts")
    program_options(r)
    r.add_argument("--count", type=int, default=500)
    r.add_argument("--seed", type=int, default=1)
    r.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 1))
    r.add_argument("--out", default=str(ROOT / "build-san" / "monkey"))

    g = sub.add_parser("generate", help="print the script a run writes for one index")
    g.add_argument("--catalogue", required=True, help="catalogue.json of a run")
    g.add_argument("--seed", type=int, required=True)
    g.add_argument("--index", type=int, required=True)

    s = sub.add_parser("shrink", help="shorten a kept script to the commands its fault needs")
    program_options(s)
    s.add_argument("script")
    s.add_argument("--output", help="default: SCRIPT.min.play")
    s.add_argument("--catalogue", help="the run's catalogue.json (default: the one beside the faults folder)")

    args = p.parse_args(argv)
    if args.what == "run":
        if args.count < 0 or args.jobs < 1:
            p.error("--count must be at least 0 and --jobs at least 1")
        return run_many(args)
    if args.what == "generate":
        catalogue = json.loads(Path(args.catalogue).read_text(encoding="utf-8"))
        sys.stdout.write(generate(catalogue, args.seed, args.index))
        return 0
    return shrink(args)


if __name__ == "__main__":
    sys.exit(main())
