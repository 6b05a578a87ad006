"""Makes the application's .ico from its text picture.

Each image is stored as the platform's 4-bit icon format: a BITMAPINFOHEADER of twice the
height (colour bits and mask), the standard 16-colour palette, the colour bits bottom row
first, then the 1-bit transparency mask, rows padded to 32 bits.
"""
import struct
import sys

PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


def read_images(path):
    images, rows, size = [], None, None
    for raw in open(path, encoding="ascii"):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        if line.startswith("image "):
            width, height = (int(v) for v in line[6:].split("x"))
            rows, size = [], (width, height)
            images.append((size, rows))
            continue
        if rows is None or len(line) != size[0]:
            sys.exit(f"{path}: row of {len(line)} pixels outside an image of width {size and size[0]}")
        rows.append(line)
    for (width, height), pixels in images:
        if len(pixels) != height:
            sys.exit(f"{path}: image {width}x{height} has {len(pixels)} rows")
    return images


def row_bytes(bits_per_row):
    return (bits_per_row + 31) // 32 * 4


def image_data(width, height, pixels):
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in PALETTE)
    colour, mask = b"", b""
    for line in reversed(pixels):
        nibbles = [0 if c == "." else int(c, 16) for c in line]
        packed = bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, width, 2))
        colour += packed.ljust(row_bytes(width * 4), b"\0")
        bits = 0
        for x, c in enumerate(line):
            if c == ".":
                bits |= 1 << (width - 1 - x)
        mask += bits.to_bytes(width // 8, "big").ljust(row_bytes(width), b"\0")
    return header + palette + colour + mask


def main(source, target):
    images = read_images(source)
    blobs = [image_data(w, h, p) for (w, h), p in images]
    out = struct.pack("<HHH", 0, 1, len(blobs))
    offset = 6 + 16 * len(blobs)
    for ((width, height), _), blob in zip(images, blobs):
        out += struct.pack("<BBBBHHII", width % 256, height % 256, 16, 0, 1, 4, len(blob), offset)
        offset += len(blob)
    with open(target, "wb") as f:
        f.write(out + b"".join(blobs))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
