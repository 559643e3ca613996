#!/usr/bin/env python3
"""Writes the table of the pictures each scene class names, for the game to decode them ahead.

A scene class is a game source file named after its class (the recipe: one class per file). Its
files are that .cpp, its header, the .cpp files whose name starts with the class's name and that
include its header (a class written in several files), and, one include after another, the files
of every game header they include (sub-views, popups, the panel, the toolkit) but a scene's that
the including files open as a scene. The pictures it
names are the string literals of those files that are pictures of the pack: a name as it stands,
a printf pattern ("Bath_Panel_Item%d.png") matched against the pack's names, and the picture of
a skeleton atlas or particle file named. The scenes it leads to are the classes its own files
open through their createScene.

Names built at run time in other ways are not found; those pictures are simply decoded when the
scene asks for them, as without the table.

    scene_pictures.py --game game --assets assets --out ScenePictureTable.cpp
"""
import argparse
import os
import re
import sys

LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
INCLUDE = re.compile(r'^\s*#include\s+"((?:jobs|screens|toolkit)/[^"]+)\.h"', re.M)
OPENS = re.compile(r'&?\b([A-Za-z_]\w*)::createScene\b')  # ph8_truckView starts in lower case
PICTURE = re.compile(r'\.(png|jpe?g)$', re.I)
PATTERN = re.compile(r'%0?\d*[di]')
SKIPPED_DIRS = ('app', 'jni', 'bridge')


def pack_pictures(assets):
    """Picture names of the pack (first column of assets/images/*.tsv), and the picture each
    skeleton atlas and particle file of the pack names."""
    names = set()
    images = os.path.join(assets, 'images')
    for f in sorted(os.listdir(images)):
        if f.endswith('.tsv'):
            with open(os.path.join(images, f), encoding='utf-8') as tsv:
                for line in tsv:
                    first = line.rstrip('\n').split('\t')[0].strip()
                    if first and not first.startswith('#') and PICTURE.search(first):
                        names.add(first)
    holders = {}
    skeletons = os.path.join(assets, 'skeletons')
    for f in sorted(os.listdir(skeletons)) if os.path.isdir(skeletons) else []:
        if f.endswith('.atlas'):
            with open(os.path.join(skeletons, f), encoding='utf-8') as atlas:
                lines = [l.strip() for l in atlas if l.strip()]
            if lines:
                holders[f] = lines[0]
    particles = os.path.join(assets, 'particles')
    for f in sorted(os.listdir(particles)) if os.path.isdir(particles) else []:
        if f.endswith('.plist'):
            text = open(os.path.join(particles, f), encoding='utf-8').read()
            m = re.search(r'<key>textureFileName</key>\s*<string>([^<]+)</string>', text)
            if m:
                holders[f] = m.group(1).strip()
    return names, holders


def pictures_in(text, names, holders):
    found = []
    for lit in LITERAL.findall(text):
        if lit in holders:
            found.append(holders[lit])
        elif PICTURE.search(lit):
            if PATTERN.search(lit):
                rx = re.compile('^' + PATTERN.sub(r'\\d+', re.escape(lit).replace('\\%', '%')) + '$')
                found.extend(sorted((n for n in names if rx.match(n)), key=natural))
            elif lit in names:
                found.append(lit)
    return found


def natural(name):
    return [int(p) if p.isdigit() else p for p in re.split(r'(\d+)', name)]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--game', required=True)
    ap.add_argument('--assets', required=True)
    ap.add_argument('--out', required=True)
    args = ap.parse_args()

    names, holders = pack_pictures(args.assets)
    sources = {}  # path relative to game/ without extension -> text, for .h and .cpp
    for root, dirs, files in os.walk(args.game):
        rel_root = os.path.relpath(root, args.game)
        if rel_root.split(os.sep)[0] in SKIPPED_DIRS:
            continue
        for f in files:
            if f.endswith(('.cpp', '.h')):
                rel = os.path.normpath(os.path.join(rel_root, f))
                sources[rel] = open(os.path.join(root, f), encoding='utf-8').read()

    cpps = sorted(p for p in sources if p.endswith('.cpp') and not p.endswith('Scenes.cpp'))
    stems = {os.path.splitext(p)[0]: p for p in cpps}

    def own_files(stem):
        files = [stems[stem]]
        if stem + '.h' in sources:
            files.append(stem + '.h')
        base = os.path.basename(stem)
        for other, cpp in stems.items():
            ob = os.path.basename(other)
            if other != stem and os.path.dirname(other) == os.path.dirname(stem) and ob.startswith(base) and \
                    ('"%s.h"' % stem) in sources[cpp]:
                files.append(cpp)
        return files

    def opened_by(files):
        return {t for f in files for t in OPENS.findall(sources[f])}

    def closure(files):
        # The header of a scene this one opens is not followed: its pictures are that scene's
        # (decoded ahead as a scene this one leads to). A scene shown inside this one (as a
        # sub-view) is followed like any other part.
        opens = opened_by(files)
        seen, todo = set(), list(files)
        while todo:
            f = todo.pop()
            if f in seen or f not in sources:
                continue
            seen.add(f)
            for inc in INCLUDE.findall(sources[f]):
                name = os.path.basename(inc)
                if name not in opens and (name not in scene_names or name not in opened_by([f])):
                    todo.extend([inc + '.h', inc + '.cpp'])
        return sorted(seen)

    # Scene classes: those some file (a scene table included) builds through their createScene.
    every_text = '\n'.join(open(os.path.join(args.game, p), encoding='utf-8').read()
                           for p in sources)
    for root, _, files in os.walk(args.game):
        for f in files:
            if f.endswith('Scenes.cpp') or f == 'SceneTable.cpp':
                every_text += open(os.path.join(root, f), encoding='utf-8').read()
    scene_names = set(OPENS.findall(every_text))

    table = []
    for stem in sorted(stems):
        cls = os.path.basename(stem)
        if cls not in scene_names:
            continue
        own = own_files(stem)
        pictures = []
        for f in closure(own):
            for p in pictures_in(sources[f], names, holders):
                if p not in pictures:
                    pictures.append(p)
        opens = []
        for f in own:
            for t in OPENS.findall(sources[f]):
                if t != cls and t in scene_names and t not in opens:
                    opens.append(t)
        table.append((cls, pictures, opens))

    def c_list(items):
        return '{' + ', '.join('"%s"' % i.replace('\\', '\\\\').replace('"', '\\"') for i in items) + '}'

    out = ['// Written by tools/scenepictures/scene_pictures.py from the game\'s sources: do not edit.',
           '#include "toolkit/ScenePreload.h"', '', 'const std::vector<ScenePictures>& SceneLookAhead() {',
           '  static const std::vector<ScenePictures> table = {']
    for cls, pictures, opens in table:
        out.append('      {"%s", %s, %s},' % (cls, c_list(pictures), c_list(opens)))
    out += ['  };', '  return table;', '}', '']
    text = '\n'.join(out)
    if not os.path.exists(args.out) or open(args.out, encoding='utf-8').read() != text:
        os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
        with open(args.out, 'w', encoding='utf-8') as f:
            f.write(text)
    return 0


if __name__ == '__main__':
    sys.exit(main())
