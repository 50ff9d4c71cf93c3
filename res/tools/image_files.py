"""Writers for the picture formats the resource compiler takes (.ico with
32-bit BMP entries, .bmp) and PNG previews for looking at them."""

import struct
import zlib


def _bitmap_info_header(width, height, bits, image_size):
    # 3780 pixels per metre = 96 dpi.
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, image_size, 3780, 3780, 0, 0)


def ico_bytes(images):
    """images: list of (size, rows) with rows of straight RGBA, top first.
    Each entry is a 32-bit BGRA bitmap with its AND mask, the mask set where
    a pixel is mostly transparent (what a non-alpha renderer and a greyed
    DrawState take as the icon's outline)."""
    header = struct.pack("<HHH", 0, 1, len(images))
    entries = b""
    blobs = []
    offset = 6 + 16 * len(images)
    for size, rows in images:
        mask_stride = ((size + 31) // 32) * 4
        xor = bytearray()
        mask = bytearray()
        for row in reversed(rows):  # bottom-up
            bits = bytearray(mask_stride)
            for i in range(size):
                r, g, b, a = row[4 * i:4 * i + 4]
                xor += bytes((b, g, r, a))
                if a < 128:
                    bits[i // 8] |= 0x80 >> (i % 8)
            mask += bits
        blob = _bitmap_info_header(size, 2 * size, 32, len(xor) + len(mask)) + bytes(xor) + bytes(mask)
        dim = size if size < 256 else 0
        entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
        blobs.append(blob)
    return header + entries + b"".join(blobs)


def bmp_bytes(rows, bits):
    """rows: straight RGBA, top first; bits 24 or 32 (alpha written as is)."""
    height = len(rows)
    width = len(rows[0]) // 4
    stride = ((width * bits // 8) + 3) & ~3
    data = bytearray()
    for row in reversed(rows):  # bottom-up
        line = bytearray()
        for i in range(width):
            r, g, b, a = row[4 * i:4 * i + 4]
            line += bytes((b, g, r, a)) if bits == 32 else bytes((b, g, r))
        line += bytes(stride - len(line))
        data += line
    info = _bitmap_info_header(width, height, bits, len(data))
    file_header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(data), 0, 0, 14 + len(info))
    return file_header + info + bytes(data)


def png_bytes(rows):
    """rows: straight RGBA, top first."""
    height = len(rows)
    width = len(rows[0]) // 4
    raw = b"".join(b"\0" + bytes(r) for r in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))
