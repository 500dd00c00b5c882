#!/usr/bin/env python3
"""Stacks grey PNG pictures (such as kitvu render --format=png writes) one under another, on
white, with a few blank rows between, each pixel drawn N x N, into one grey PNG:

    bench/png_sheet.py OUT.png SCALE IN.png...

Reads 8-bit and 1-bit greyscale, non-interlaced, as kitvu writes them; the standard library
only (zlib), so that the sheets can be made on any machine that builds kitvu."""
import struct
import sys
import zlib


def read_grey(path):
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        sys.exit(f'{path}: not a PNG')
    at, idat, header = 8, b'', None
    while at < len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if colour != 0 or depth not in (1, 8) or interlace != 0:
        sys.exit(f'{path}: not a 1- or 8-bit grey PNG without interlacing')
    raw = zlib.decompress(idat)
    stride = (width * depth + 7) // 8
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - 1] if x >= 1 else 0
            up, corner = previous[x], previous[x - 1] if x >= 1 else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        previous = line
        if depth == 8:
            rows.append(bytes(line))
        else:
            rows.append(bytes(255 if line[x // 8] >> (7 - x % 8) & 1 else 0 for x in range(width)))
    return width, rows


def main():
    out, scale, pictures = sys.argv[1], int(sys.argv[2]), [read_grey(p) for p in sys.argv[3:]]
    width = max(w for w, _ in pictures)
    rows = []
    for w, picture in pictures:
        for row in picture:
            rows.append(row + bytes([255]) * (width - w))
        rows.extend([bytes([255]) * width] * 4)
    raw = b''.join((b'\0' + bytes(v for v in row for _ in range(scale))) * scale for row in rows)

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))

    header = struct.pack('>IIBBBBB', width * scale, len(rows) * scale, 8, 0, 0, 0, 0)
    with open(out, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw, 9)) +
                chunk(b'IEND', b''))


main()
