#!/usr/bin/env python3
"""Clicks at a point of the screen and measures the time until a region of it is no longer black.

Usage: party_to_picture.py CLICK_X CLICK_Y REGION_X REGION_Y [TIMEOUT_SECONDS]   (on $DISPLAY)
Prints the milliseconds from the click (XTest, the same path as a real button) to the first poll that sees
the region lit; exits with 1 on timeout. Polls a 16x16 region every millisecond or so.
"""
import ctypes
import ctypes.util
import sys
import time


def main():
    if len(sys.argv) not in (5, 6):
        sys.exit(__doc__.strip())
    click_x, click_y, region_x, region_y = (int(v) for v in sys.argv[1:5])
    timeout = float(sys.argv[5]) if len(sys.argv) == 6 else 60.0

    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XGetImage.restype = ctypes.c_void_p
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                              ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XGetPixel.restype = ctypes.c_ulong
    x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
    xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("party_to_picture.py: cannot open the display")
    root = x11.XDefaultRootWindow(display)
    all_planes, z_pixmap = ~0 & 0xFFFFFFFF, 2

    def lit():
        image = x11.XGetImage(display, root, region_x, region_y, 16, 16, all_planes, z_pixmap)
        if not image:
            return False
        total = 0
        for y in range(0, 16, 4):
            for x in range(0, 16, 4):
                pixel = x11.XGetPixel(image, x, y)
                total += (pixel >> 16 & 255) + (pixel >> 8 & 255) + (pixel & 255)
        # 16x16 images in a short-lived script: they are left to the process's end.
        return total > 16 * 3 * 5   # a mean above 5 of 255

    xtst.XTestFakeMotionEvent(display, -1, click_x, click_y, 0)
    x11.XSync(display, 0)
    time.sleep(0.2)
    if lit():
        sys.exit("party_to_picture.py: the region is lit before the click")
    start = time.monotonic()
    xtst.XTestFakeButtonEvent(display, 1, 1, 0)
    xtst.XTestFakeButtonEvent(display, 1, 0, 0)
    x11.XFlush(display)
    while time.monotonic() - start < timeout:
        if lit():
            print(f"{(time.monotonic() - start) * 1000:.0f}")
            return
        time.sleep(0.001)
    sys.exit(f"party_to_picture.py: nothing shown within {timeout} s")


if __name__ == "__main__":
    main()
