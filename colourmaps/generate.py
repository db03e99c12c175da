#!/usr/bin/env python3
"""Writes PublishedColourMaps.cpp, beside this script, from matplotlib's listed colour map data,
and the published values themselves to tests/colourmaps/PublishedColourMapValues.h.

    python3 colourmaps/generate.py [path/to/matplotlib/_cm_listed.py]

The data comes from Debian's python3-matplotlib (apt-get install python3-matplotlib), whose
file is read as text: matplotlib is not imported, so any Python 3 runs this. Each published
float v becomes the 8-bit sRGB value v * 255 rounded to the nearest integer, halves up,
computed on the exact decimal the file writes, so no binary float can tip a rounding.

The published maps' CIELAB lightness L* rises strictly from entry 0 to entry 255, and the
spectrogram counts on that: a louder sound must never look darker. Rounding to 8 bits moves
each channel by up to half a step, and where neighbouring entries lie close in lightness that
can leave an entry no lighter than the one before. Such an entry alone is adjusted: among the
8-bit colours one step or less from the published colour in each channel (the floor or the
ceiling of v * 255), it takes the one nearest the published colour in CIELAB (the 1976
colour difference, Euclidean in L*, a*, b*) whose L* lies strictly above the entry before and
strictly below the next entry's rounded colour. Entries are settled from 0 upwards, so the
entry before is already final. Every other entry is the plain rounding.
"""

import ast
import itertools
import math
import pathlib
import sys
from decimal import ROUND_CEILING, ROUND_FLOOR, ROUND_HALF_UP, Decimal

DEBIAN_SOURCE = pathlib.Path("/usr/lib/python3/dist-packages/matplotlib/_cm_listed.py")
OUTPUT = pathlib.Path(__file__).with_name("PublishedColourMaps.cpp")
TEST_VALUES = (pathlib.Path(__file__).parent.parent / "tests" / "colourmaps"
               / "PublishedColourMapValues.h")

VIRIDIS_FAMILY = """\
// {name}: by Nathaniel J. Smith, Stefan van der Walt and Eric Firing, released
// under CC0, a public domain dedication."""

CIVIDIS = """\
// cividis: by Jamie R. Nuñez, Christopher R. Anderton and Ryan S. Renslow:
// "Optimizing colormaps with consideration for color vision deficiency to
// enable accurate interpretation of scientific data", PLOS ONE 13(7), 2018.
// matplotlib's source states no licence of its own for this table; it ships
// as part of matplotlib, under the matplotlib licence (a licence based on the
// PSF licence): "Copyright (c) 2012- Matplotlib Development Team; All Rights
// Reserved". Changed from matplotlib's table: quantised to 8 bits as above."""

# Map name, table name in C++, name in _cm_listed.py, provenance comment.
MAPS = [
    ("Viridis", "kViridisTable", "_viridis_data", VIRIDIS_FAMILY.format(name="viridis")),
    ("Magma", "kMagmaTable", "_magma_data", VIRIDIS_FAMILY.format(name="magma")),
    ("Inferno", "kInfernoTable", "_inferno_data", VIRIDIS_FAMILY.format(name="inferno")),
    ("Cividis", "kCividisTable", "_cividis_data", CIVIDIS),
]

ENTRIES_PER_LINE = 4
VALUES_PER_LINE = 3

# sRGB's matrix from linear light to CIE XYZ; D65 white is the sum of each row.
SRGB_TO_XYZ = [
    (0.4124564, 0.3575761, 0.1804375),
    (0.2126729, 0.7151522, 0.0721750),
    (0.0193339, 0.1191920, 0.9503041),
]


def listed_tables(source_text):
    """Each module-level list assigned in the file, as rows of its literal number texts."""
    tables = {}
    for statement in ast.parse(source_text).body:
        if isinstance(statement, ast.Assign) and isinstance(statement.value, ast.List):
            rows = [[ast.get_source_segment(source_text, number) for number in row.elts]
                    for row in statement.value.elts]
            for target in statement.targets:
                if isinstance(target, ast.Name):
                    tables[target.id] = rows
    return tables


def scaled(number_text):
    value = Decimal(number_text)
    if not Decimal(0) <= value <= Decimal(1):
        raise ValueError(f"{number_text} lies outside 0..1")
    return value * 255


def eight_bit(number_text):
    return int(scaled(number_text).quantize(Decimal(1), rounding=ROUND_HALF_UP))


def within_one_step(number_text):
    """The 8-bit values no more than one step from v * 255: its floor and its ceiling."""
    v = scaled(number_text)
    return sorted({int(v.to_integral_value(ROUND_FLOOR)), int(v.to_integral_value(ROUND_CEILING))})


def cielab(rgb):
    """CIELAB of an sRGB colour with channels in 0..1, white being D65 at Y = 1."""
    linear = [c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4 for c in rgb]
    delta = 6 / 29

    def f(t):
        return math.cbrt(t) if t > delta ** 3 else t / (3 * delta * delta) + 4 / 29

    fx, fy, fz = (f(sum(m * c for m, c in zip(row, linear)) / sum(row)) for row in SRGB_TO_XYZ)
    return (116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz))


def lab_of_8_bit(colour):
    return cielab([c / 255 for c in colour])


def adjusted(row, lower, upper):
    """The 8-bit colour within one step of the published row, with L* in (lower, upper),
    nearest the published colour in CIELAB."""
    published = cielab([float(n) for n in row])
    candidates = [colour for colour in itertools.product(*map(within_one_step, row))
                  if lower < lab_of_8_bit(colour)[0] < upper]
    if not candidates:
        raise ValueError(f"no 8-bit colour near {row} has L* between {lower} and {upper}")
    return min(candidates, key=lambda colour: math.dist(lab_of_8_bit(colour), published))


def quantised(rows):
    """The 8-bit table, and (index, rounded colour, colour taken) for each entry adjusted."""
    rounded = [tuple(eight_bit(n) for n in row) for row in rows]
    table, changes = [], []
    for i, colour in enumerate(rounded):
        if table and lab_of_8_bit(colour)[0] <= lab_of_8_bit(table[-1])[0]:
            upper = lab_of_8_bit(rounded[i + 1])[0] if i + 1 < len(rounded) else math.inf
            colour = adjusted(rows[i], lab_of_8_bit(table[-1])[0], upper)
            changes.append((i, rounded[i], colour))
        table.append(colour)
    return table, changes


def rgb_text(colour):
    return "{%d, %d, %d}" % tuple(colour)


def changes_comment(table, changes):
    if not changes:
        return []
    lines = ["// Adjusted as the header says, because rounding left L* not rising:"]
    for i, rounded, colour in changes:
        taken, was, before = (lab_of_8_bit(c)[0] for c in (colour, rounded, table[i - 1]))
        lines += [f"// entry {i} is {rgb_text(colour)}, L* {taken:.3f}; the rounded "
                  f"{rgb_text(rounded)}, L* {was:.3f},",
                  f"//   lay not above entry {i - 1}, L* {before:.3f}."]
    return lines


def table_source(cpp_name, rows, comment):
    if len(rows) != 256 or any(len(row) != 3 for row in rows):
        raise ValueError(f"{cpp_name}: expected 256 rows of red, green, blue")
    table, changes = quantised(rows)
    lines = [comment, *changes_comment(table, changes),
             f"const std::array<Rgb, 256> {cpp_name} = {{{{"]
    for first in range(0, 256, ENTRIES_PER_LINE):
        chunk = ", ".join(rgb_text(colour) for colour in table[first:first + ENTRIES_PER_LINE])
        lines.append(f"    {chunk},  // {first}")
    lines.append("}};")
    return "\n".join(lines)


def values_source(map_name, rows):
    lines = [f"inline constexpr std::array<PublishedColour, 256> kPublished{map_name} = {{{{"]
    for first in range(0, 256, VALUES_PER_LINE):
        chunk = ", ".join("{%s}" % ", ".join(row) for row in rows[first:first + VALUES_PER_LINE])
        lines.append(f"    {chunk},  // {first}")
    lines.append("}};")
    return "\n".join(lines)


def matplotlib_version(source):
    version_file = source.with_name("_version.py")
    if version_file.exists():
        for line in version_file.read_text().splitlines():
            if line.startswith("__version__"):
                return line.split("=")[-1].strip().strip("'\"")
    return "unknown"


def generated_by(source):
    return f"""\
// Generated by colourmaps/generate.py from matplotlib/_cm_listed.py of
// matplotlib {matplotlib_version(source)} (Debian's python3-matplotlib): regenerate, do not edit."""


def main():
    source = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else DEBIAN_SOURCE
    tables = listed_tables(source.read_text(encoding="utf-8"))
    header = f"""\
{generated_by(source)}
// Each published value v in 0..1 is stored as v * 255 rounded to the nearest
// integer, halves up, except where that leaves an entry's CIELAB lightness L*
// no higher than the entry before, though the published L* rises strictly.
// Such an entry takes, among the 8-bit colours within one step of the
// published colour in each channel, the one nearest it in CIELAB (1976
// difference) whose L* lies above the entry before and below the next
// entry's rounded colour. Each table lists the entries so adjusted.
#include "PublishedColourMaps.h"
"""
    parts = [header] + [table_source(cpp, tables[listed], comment)
                        for _, cpp, listed, comment in MAPS]
    OUTPUT.write_text("\n".join(parts) + "\n", encoding="utf-8")

    values_header = f"""\
{generated_by(source)}
// The perceptual maps' values exactly as matplotlib publishes them, red, green
// and blue in 0..1, for the tests to hold the 8-bit tables against.
#pragma once

#include <array>

struct PublishedColour {{
    double red, green, blue;
}};
"""
    values = [values_header] + [values_source(name, tables[listed]) for name, _, listed, _ in MAPS]
    TEST_VALUES.write_text("\n".join(values) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
