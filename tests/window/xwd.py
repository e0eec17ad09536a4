"""Reads an xwd dump of a window or screen of 32 bits a pixel (the window tests' screens)."""
import struct


def read(data):
    """Width, height, each pixel row's bytes, and whether a pixel's bytes run blue, green, red."""
    h = struct.unpack('>25I', data[:100])
    size, width, height, byte_order, bpl, ncolors = h[0], h[4], h[5], h[7], h[12], h[19]
    pixels = data[size + ncolors * 12:]
    rows = [pixels[y * bpl:y * bpl + width * 4] for y in range(height)]
    return width, height, rows, byte_order == 0
