#!/usr/bin/env python3
"""Tests of the random-input tool (tools/monkey/monkey.py).

The cases that run the program need MONKEY_PROGRAM and MONKEY_ASSETS (CTest sets them to the
build's careergame and asset pack).
"""

import json
import os
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "monkey"))
import monkey  # noqa: E402

# Levels 1 to 4 open; 2 is entered by waiting, 4 by a tap on its introduction; 1 and 3 are not built.
CATALOGUE = {
    "levels": [1, 2, 3, 4],
    "starts": {
        "start-up": {"entry": None, "images": [["Ms_Play.png", 384, 300], ["Ms_bg.jpg", 384, 512]]},
        "1": {"entry": None, "images": [["SettingSkip.png", 404, 262]]},
        "2": {"entry": {"scene": "Two", "lines": ["wait 18.1"]}, "images": [["two.png", 100, 100]]},
        "3": {"entry": None, "images": []},
        "4": {"entry": {"scene": "Four", "lines": ["wait 30", "tap 404 262", "wait 3"]}, "images": []},
    },
}


def program():
    binary, assets = os.environ.get("MONKEY_PROGRAM"), os.environ.get("MONKEY_ASSETS")
    if not binary or not assets:
        raise unittest.SkipTest("MONKEY_PROGRAM and MONKEY_ASSETS name the program and its pack")
    return binary, assets


class Generation(unittest.TestCase):
    def test_the_same_seed_gives_the_same_script(self):
        for index in range(6):
            a = monkey.generate(CATALOGUE, 7, index)
            self.assertEqual(a, monkey.generate(json.loads(json.dumps(CATALOGUE)), 7, index))
            self.assertNotEqual(a, monkey.generate(CATALOGUE, 8, index))
        self.assertNotEqual(monkey.generate(CATALOGUE, 7, 0), monkey.generate(CATALOGUE, 7, 3))

    def test_scripts_start_in_turn_from_the_start_up_and_every_built_level(self):
        cases = [(0, None), (1, "2"), (2, "4"), (3, None), (4, "2")]
        for index, level in cases:
            with self.subTest(index=index):
                w = monkey.ScriptWriter(CATALOGUE, 1, index)
                w.rng.random = lambda: 0.9  # past the share shaken from the introduction
                lines = w.write().splitlines()
                self.assertTrue(lines[0].startswith("seed "))
                if level is None:
                    self.assertFalse(lines[1].startswith("level"))
                else:
                    way = CATALOGUE["starts"][level]["entry"]["lines"]
                    self.assertEqual(lines[1 : 2 + len(way)], [f"level {level}"] + way)

    def test_many_scripts_hold_every_kind_of_input(self):
        text = "".join(monkey.generate(CATALOGUE, 3, i) for i in range(40))
        for pattern in ["\ntap 384 300\n", "\ndrag ", "\ndown ", "\nmove ", "\nup ", "\nkey back\n",
                        "\ntilt ", "e+300", "\nwait 0\n", "\nlevel "]:
            self.assertIn(pattern, text)
        ways = {"wait 18.1", "wait 30"}  # the ways into levels 2 and 4
        waits = [float(l.split()[1]) for l in text.splitlines() if l.startswith("wait ") and l not in ways]
        self.assertTrue(all(0 <= w <= 3 for w in waits))


class Reading(unittest.TestCase):
    def test_shown_images_are_the_visible_ones_on_the_stage_at_the_centre_of_their_shown_part(self):
        def node(image, box, visible=True, children=()):
            return {"image": image, "worldBox": box, "visible": visible, "children": list(children)}

        dump = {"scene": node(None, [0, 0, 768, 1024], children=[
            node("a.png", [100, 100, 50, 50]),
            node("half.png", [-100, 0, 200, 100]),  # half off the stage
            node("off.png", [800, 0, 50, 50]),
            node("empty.png", [10, 10, 0, 50]),
            node(None, [0, 0, 10, 10], visible=False, children=[node("under.png", [0, 0, 10, 10])]),
        ])}
        self.assertEqual(monkey.shown_images(dump), [("a.png", 125.0, 125.0), ("half.png", 50.0, 50.0)])

    def test_the_way_into_a_level(self):
        intro = "IntroductionScreen"
        explore = ["seed 1", "level 4", "wait 1", "dump wait-00.json", "tap 10 10", "wait 3", "dump tap-00.json",
                   "tap 404 262", "wait 3", "dump tap-01.json", "tap 5 5", "wait 3"]
        cases = [
            ("by waiting", [(0, "Splash"), (0.02, intro), (17.5, "Bath")], [], {"scene": "Bath", "lines": ["wait 17.6"]}),
            ("by a tap", [(0, "Splash"), (0.02, intro)], [(0, "Splash"), (0.02, intro), (5.6, "Four")],
             {"scene": "Four", "lines": ["wait 1", "tap 10 10", "wait 3", "tap 404 262", "wait 3"]}),
            ("not built", [(0, "Splash"), (0.02, intro)], [(0, "Splash"), (0.02, intro)], None),
        ]
        for name, waited, explored, want in cases:
            with self.subTest(name):
                got = monkey.Prober._entry({"scenes": waited}, {"scenes": explored, "lines": explore}, intro)
                self.assertEqual(got, want)


def node(image, box, visible=True, children=(), cls="Sprite"):
    return {"class": cls, "image": image, "worldBox": box, "visible": visible, "children": list(children)}


class SoftLockCheck(unittest.TestCase):
    def test_a_finger_the_script_leaves_down_is_lifted_where_it_was(self):
        cases = [
            (["tap 1 2", "wait 1"], None),
            (["down 10 20", "wait 1"], "10 20"),
            (["down 10 20", "move 30 40", "wait 0.5", "move 50 60"], "50 60"),
            (["down 10 20", "up 10 20", "move 5 5"], None),  # a move with no finger down
            (["down 10 20", "down 70 80"], "70 80"),
            (["down 10 20", "drag 1 1 2 2 0.5"], None),
            (["down @a.png", "level 3"], "@a.png"),  # held across a level change
        ]
        for lines, held in cases:
            with self.subTest(lines=lines):
                self.assertEqual(monkey.finger_held(lines), held)
                settle = monkey.settle_lines(lines)
                self.assertEqual(settle[0], monkey.WAY_HOME_MARK)
                self.assertEqual(settle[1:-2], [f"up {held}"] if held else [])
                self.assertEqual(settle[-2:], ["wait 120", f"dump {monkey.END_DUMP}"])

    def test_an_introduction_is_left_by_its_skip_when_nothing_leads_home(self):
        self.assertEqual(monkey.role_of("SettingSkip.png"), "on")
        self.assertIsNone(monkey.role_of("SettingNext.png"))

    def test_the_way_home_closes_what_is_open_then_goes_back_then_home(self):
        dump = {"t": 150, "scene": node(None, [0, 0, 768, 1024], cls="Scene", children=[
            node("SettingLevel.png", [0, 950, 100, 50]),
            node("SettingBack.png", [0, 950, 100, 50]),  # a child layer's panel over its hub's
            node("Phase1_mouth-Close.png", [650, 800, 100, 100]),
            node("phase13_Boxclose.png", [300, 300, 50, 50]),  # a box's lid, not a close button
            node("SettingNext.png", [668, 950, 100, 50]),
        ])}
        # The probe saw the HUD's level item where a popup now hides it, and a close that is gone.
        catalogue = {"ways": {"Hub": [["close", "dressupPanelClose.png", 600, 900],
                                      ["home", "SettingLevel.png", 50, 975], ["home", "SettingLevel.png", 400, 500]]}}
        lines, tried = monkey.way_home("Hub", dump, catalogue)
        self.assertEqual(lines, ["tap 700 850", "wait 1.5", "tap 50 975", "wait 1.5", "tap 50 975", "wait 1.5",
                                 "tap 400 500", "wait 1.5", "wait 30"])
        self.assertEqual(tried, "close Phase1_mouth-Close.png, back SettingBack.png, home SettingLevel.png, "
                                "home SettingLevel.png")

        bare = {"t": 10, "scene": node(None, [0, 0, 768, 1024], cls="Scene", children=[node("bg.png", [0, 0, 768, 1024])])}
        lines, tried = monkey.way_home("Elsewhere", bare, catalogue)
        self.assertEqual(lines, ["key back", "wait 30"])
        self.assertIn("no way home found", tried)

    def test_a_close_up_left_only_by_its_goal_is_stepped_through_before_the_way_home(self):
        # The open purse hides the panel: its diary is taken first, then the level item the probe
        # saw is tapped once the panel is back. A step the probe saw but the screen no longer
        # shows is not tapped.
        dump = {"t": 150, "scene": node(None, [0, 0, 768, 1024], cls="Scene", children=[
            node("Phs12_Object2_Animation_Part6.png", [184, 312, 400, 400]),
            node("Phs12_Object2_Animation_Part3.png", [334, 442, 100, 100]),
        ])}
        catalogue = {"ways": {"Phase12_FindDairy": [["home", "SettingLevel.png", 60, 979],
                                                    ["step", "Phs12_Object2_Animation_Part3.png", 384, 412]]}}
        lines, tried = monkey.way_home("Phase12_FindDairy", dump, catalogue)
        self.assertEqual(lines, ["tap 384 492", "wait 10", "tap 60 979", "wait 1.5", "wait 30"])
        self.assertEqual(tried, "step Phs12_Object2_Animation_Part3.png, home SettingLevel.png")

        closed = {"t": 150, "scene": node(None, [0, 0, 768, 1024], cls="Scene", children=[node("bg.png", [0, 0, 768, 1024])])}
        lines, _ = monkey.way_home("Phase12_FindDairy", closed, catalogue)
        self.assertEqual(lines, ["tap 60 979", "wait 1.5", "wait 30"])

    def test_ways_are_not_read_while_a_transition_shows_two_scenes(self):
        fading = {"scene": node(None, [0, 0, 768, 1024], cls="TransitionRoundFade",
                                children=[node("SettingLevel.png", [0, 950, 100, 50])])}
        self.assertIsNone(monkey.ways_shown(fading))
        self.assertEqual(monkey.scene_at([(0, "Splash"), (1.5, "Main"), (9, "Story")], 5), "Main")
        self.assertIsNone(monkey.scene_at([(1.5, "Main")], 1))

    def test_an_unbuilt_levels_introduction_is_not_checked(self):
        cases = [("IntroductionScreen", 1, True), ("IntroductionScreen", 3, True), ("IntroductionScreen", 2, False),
                 ("IntroductionScreen", 99, False), ("Two", 1, False)]
        for scene, level, unbuilt in cases:
            with self.subTest(scene=scene, level=level):
                dump = {"globals": {"Introductionlevel": level}}
                self.assertEqual(monkey.unbuilt_introduction(scene, dump, CATALOGUE), unbuilt)

    def test_the_line_a_script_stopped_at(self):
        self.assertEqual(monkey.failing_line("careergame: /w/x.play:17: tap @a.png: no shown node shows\n"), 17)
        self.assertIsNone(monkey.failing_line("careergame: x.play: the launch failed: boom\n"))


class Classification(unittest.TestCase):
    def test_what_counts_as_a_fault(self):
        asan = ("==1==ERROR: AddressSanitizer: heap-use-after-free on address 0x1\n"
                "    #0 0x55 in engine::Node::visit() ../engine/scene/Node.cpp:120\n")
        ubsan = "../game/screens/Foo.cpp:12:5: runtime error: signed integer overflow\n"
        own = "careergame: x.play:4: tap @Ms_Play.png: no shown node shows \"Ms_Play.png\"\n"
        cases = [
            (0, "", False, ""),
            (1, own, False, ""),
            (1, "careergame: x.play:9: level 28: the level could not be opened\n", False, ""),
            (1, "careergame: x.play:9: level 28: no level 28 (levels are 1 to 27)\n", False, ""),
            (1, "careergame: x.play:9: tap 1 2: vector::at\n", False, "failure: tap 1 2: vector::at"),
            (1, "careergame: x.play: the launch failed: boom\n", False, "failure: the launch failed: boom"),
            (86, asan, False,
             "sanitizer: ERROR: AddressSanitizer: heap-use-after-free in engine::Node::visit() at engine/scene/Node.cpp:120"),
            (1, ubsan, False, "sanitizer: runtime error: signed integer overflow at game/screens/Foo.cpp:12"),
            (-11, "", False, "crash: SIGSEGV"),
            (-6, "", False, "crash: SIGABRT"),
            (None, "", True, "hang: no end within 60 s"),
            (2, "careergame: x.play:3: bad\n", False, "exit 2: bad"),
            (2, "careergame: --seed: not a number\n", False, "exit 2: careergame: --seed: not a number"),
        ]
        for code, err, hung, want in cases:
            with self.subTest(code=code, err=err):
                self.assertEqual(monkey.classify(code, "", err, hung, 60, 0.1).signature, want)


class OutputDirectory(unittest.TestCase):
    def test_only_a_directory_of_earlier_runs_is_cleared(self):
        with tempfile.TemporaryDirectory() as tmp:
            root = Path(tmp)
            earlier = root / "earlier"
            (earlier / "faults").mkdir(parents=True)
            (earlier / "catalogue.json").write_text("{}")
            monkey.clear_out(earlier)
            self.assertEqual(list(earlier.iterdir()), [])
            monkey.clear_out(root / "new" / "out")
            self.assertTrue((root / "new" / "out").is_dir())

            checkout = root / "checkout"
            (checkout / "faults").mkdir(parents=True)
            (checkout / "README.md").write_text("mine")
            (root / "link").symlink_to(earlier)
            (root / "file").write_text("mine")
            for out in (checkout, root / "link", root / "file"):
                with self.subTest(out=out.name), self.assertRaises(SystemExit):
                    monkey.clear_out(out)
            self.assertEqual((checkout / "README.md").read_text(), "mine")
            self.assertTrue((checkout / "faults").is_dir())
            self.assertEqual((root / "file").read_text(), "mine")


class WithTheProgram(unittest.TestCase):
    def setUp(self):
        self.binary, self.assets = program()
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = Path(self.tmp.name)

    def tearDown(self):
        self.tmp.cleanup()

    def test_generated_scripts_are_well_formed_and_the_probe_finds_the_levels_and_pictures(self):
        prog = monkey.Program(Path(self.binary), Path(self.assets), 120)
        catalogue = monkey.Prober(prog, self.dir, 8).probe()
        self.assertEqual(catalogue["levels"], list(range(1, 28)))
        self.assertIn("Ms_Play.png", [i[0] for i in catalogue["starts"]["start-up"]["images"]])
        self.assertIn("SettingSkip.png", [i[0] for i in catalogue["starts"]["1"]["images"]])
        # Each scene's ways out, by role.
        self.assertIn("Ms_Play.png", [w[1] for w in catalogue["ways"]["MainScreen"] if w[0] == "home"])
        self.assertIn("SettingLevel.png", [w[1] for w in catalogue["ways"]["BathView"] if w[0] == "home"])
        self.assertEqual([w[:2] for w in catalogue["ways"]["IntroductionScreen"]], [["on", "SettingSkip.png"]])
        for index in range(12):
            script = self.dir / f"{index}.play"
            script.write_text(monkey.generate(catalogue, 5, index))
            outcome = prog.run(script, self.dir / f"run{index}")
            self.assertNotEqual(outcome.code, 2, outcome.stderr[-2000:])

    def test_a_script_past_its_time_is_a_hang(self):
        script = self.dir / "long.play"
        script.write_text("wait 3600\nwait 3600\nwait 3600\n")
        outcome = monkey.Program(Path(self.binary), Path(self.assets), 0.5).run(script, self.dir / "run")
        self.assertEqual(outcome.fault, "hang")

    def test_a_scene_the_way_home_cannot_leave_is_a_softlock(self):
        prog = monkey.Program(Path(self.binary), Path(self.assets), 120)
        cases = [
            ("the dress-up, left by its panel's level item", ["seed 1", "level 2", "wait 19", "down 300 300"], "left",
             ""),
            ("the engine's test scene, which nothing leaves", ["#! --demo", "seed 1", "wait 1"], "",
             "softlock: DemoLayer is not left"),
        ]
        for name, body, left, signature in cases:
            with self.subTest(name):
                c = monkey.check(prog, body, self.dir / name.split()[1], {})
                self.assertEqual(c.outcome.signature, signature, c.outcome.stderr[-2000:])
                self.assertEqual(c.left, left)
                self.assertEqual(c.lines[:len(body)], body)
                self.assertIn(monkey.WAY_HOME_MARK, c.lines)
        self.assertIn("the back key", c.outcome.detail)
        self.assertEqual(c.fallback, "DemoLayer")

    def test_shrinking_keeps_only_the_commands_the_fault_needs(self):
        script = self.dir / "fault.play"
        bad = f"dump {self.dir}/file/in/the/way.json"
        (self.dir / "file").write_text("")  # a file where the dump needs a directory
        script.write_text("\n".join(["seed 4", "tap 100 100", "wait 0.5", "key back", bad, "tap 5 5", "wait 1"]) + "\n")
        out = self.dir / "min.play"
        monkey.main(["shrink", "--program", self.binary, "--assets", self.assets, str(script), "--output", str(out)])
        self.assertEqual(out.read_text().splitlines(), ["seed 4", bad])


if __name__ == "__main__":
    unittest.main()
