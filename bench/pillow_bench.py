#!/usr/bin/env python3
"""Pillow's nearest equivalents of the frame reduction, on the frames the bench wrote.

Prints "name WxH micros" lines: quantize8 (8 colours, fast octree, Floyd-Steinberg),
convert1 (black and white, Floyd-Steinberg) and convertL (greys).
"""
import sys
import time
from pathlib import Path

from PIL import Image


def best_micros(action, budget):
    best = float("inf")
    for _ in range(3):
        runs, spent = 0, 0.0
        while spent < budget / 3 or runs < 5:
            # CPU time of this thread, as on the C++ side: the machine is shared.
            start = time.thread_time()
            action()
            spent += time.thread_time() - start
            runs += 1
        best = min(best, spent / runs * 1e6)
    return best


def main():
    folder = Path(sys.argv[1])
    budget = float(sys.argv[2]) if len(sys.argv) > 2 else 0.4
    for path in sorted(folder.glob("*.bmp")):
        image = Image.open(path).convert("RGB")
        image.load()
        noise = path.stem.endswith("n")
        size = f"{image.width}x{image.height}"
        suffix = "n" if noise else ""
        tests = {
            "quantize8": lambda: image.quantize(colors=8, method=Image.Quantize.FASTOCTREE,
                                                dither=Image.Dither.FLOYDSTEINBERG),
            "convert1": lambda: image.convert("1", dither=Image.Dither.FLOYDSTEINBERG),
            "convertL": lambda: image.convert("L"),
        }
        for name, action in tests.items():
            print(f"{name}{suffix} {size} {best_micros(action, budget):.1f}", flush=True)


if __name__ == "__main__":
    main()
