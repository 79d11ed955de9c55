#!/usr/bin/env python3
# Tells whether an X window's bounding shape cuts its four corner pixels and
# keeps the pixels beside them, by asking the X server for the shape's
# rectangles (libXext's XShapeGetRectangles, through ctypes).
#
#   window_shape_corners.py WINDOW_ID WIDTH HEIGHT    (uses $DISPLAY)
import ctypes
import ctypes.util
import sys


class XRectangle(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short),
                ("width", ctypes.c_ushort), ("height", ctypes.c_ushort)]


SHAPE_BOUNDING = 0


def shape_rectangles(window):
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xext = ctypes.CDLL(ctypes.util.find_library("Xext") or "libXext.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XFree.argtypes = [ctypes.c_void_p]
    xext.XShapeGetRectangles.restype = ctypes.POINTER(XRectangle)
    xext.XShapeGetRectangles.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                         ctypes.POINTER(ctypes.c_int),
                                         ctypes.POINTER(ctypes.c_int)]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("cannot open the display")
    count = ctypes.c_int()
    ordering = ctypes.c_int()
    rects = xext.XShapeGetRectangles(display, window, SHAPE_BOUNDING,
                                     ctypes.byref(count), ctypes.byref(ordering))
    result = [(rects[i].x, rects[i].y, rects[i].width, rects[i].height) for i in range(count.value)]
    if rects:
        x11.XFree(rects)
    x11.XCloseDisplay(display)
    return result


def covered(rectangles, x, y):
    return any(rx <= x < rx + w and ry <= y < ry + h for rx, ry, w, h in rectangles)


def main():
    window, width, height = int(sys.argv[1], 0), int(sys.argv[2]), int(sys.argv[3])
    rectangles = shape_rectangles(window)
    right, bottom = width - 1, height - 1
    cut = [(0, 0), (right, 0), (0, bottom), (right, bottom)]
    kept = [(1, 0), (0, 1), (right - 1, 0), (right, 1), (1, bottom), (0, bottom - 1),
            (right - 1, bottom), (right, bottom - 1), (width // 2, height // 2)]
    problems = [f"corner {p} is not cut" for p in cut if covered(rectangles, *p)]
    problems += [f"pixel {p} is cut" for p in kept if not covered(rectangles, *p)]
    if problems:
        sys.exit(f"window shape {rectangles[:8]}...: " + "; ".join(problems))
    print(f"shape of {len(rectangles)} rectangles cuts the four corners")


main()
