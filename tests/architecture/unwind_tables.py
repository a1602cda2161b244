#!/usr/bin/python3
"""Checks that the unwinder finds every function of the programs and libraries built.

An exception is caught only where the unwinder finds the function it passes through: it looks the
address up in the sorted table of the ".eh_frame_hdr" section, taking the last entry that starts
at or below it. GCC splits an optimised function into hot and cold parts, and gives an empty cold
part an unwind entry that describes no code. GNU ld leaves such entries out of the table; the lld
and mold of Debian 12 keep them, and keep a single entry for an address that several start at:
where it is the empty one, the function that starts there is hidden, and an exception thrown in
it ends the program, however it is caught. The table must hold no entry that describes no code.

Usage: unwind_tables.py FOLDER      checks every ELF program and shared library below FOLDER
       unwind_tables.py --self-test checks the checker on made-up tables
Prints one line per program whose table holds such entries and exits 1 when there is any.
"""
import os
import struct
import sys

DW_EH_PE_OMIT = 0xFF
# Value formats of the low half of an encoding byte: their size and struct code.
FORMATS = {0x00: "Q", 0x02: "H", 0x03: "I", 0x04: "Q", 0x0A: "h", 0x0B: "i", 0x0C: "q"}


def read_encoded(data, offset, encoding, address):
    """The value at `offset` of the section that starts at `address`, and the offset after it.
    Only the applications a lookup table uses: none, relative to the section (datarel, where the
    section is the data) or to the value's own place (pcrel)."""
    code = FORMATS.get(encoding & 0x0F)
    if code is None:
        raise ValueError(f"encoding {encoding:#x} not read")
    (value,) = struct.unpack_from("<" + code, data, offset)
    application = encoding & 0x70
    if application == 0x10:  # pcrel
        value += address + offset
    elif application == 0x30:  # datarel
        value += address
    elif application != 0:
        raise ValueError(f"encoding {encoding:#x} not read")
    return value, offset + struct.calcsize(code)


def uleb128(data, offset):
    value = shift = 0
    while True:
        byte = data[offset]
        offset += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            return value, offset


def fde_encoding(frames, cie):
    """The encoding of the addresses of the FDEs of the CIE at offset `cie` of ".eh_frame"."""
    offset = cie + 8
    version = frames[offset]
    end = frames.index(b"\0", offset + 1)
    augmentation = frames[offset + 1:end].decode()
    offset = end + 1
    if "eh" in augmentation:
        offset += 8
    _, offset = uleb128(frames, offset)  # code alignment
    _, offset = uleb128(frames, offset)  # data alignment (its sign does not matter here)
    offset = offset + 1 if version == 1 else uleb128(frames, offset)[1]
    if not augmentation.startswith("z"):
        return 0x00
    _, offset = uleb128(frames, offset)
    for letter in augmentation[1:]:
        if letter == "R":
            return frames[offset]
        if letter == "L":
            offset += 1
        elif letter == "P":
            _, offset = read_encoded(frames, offset + 1, frames[offset] & 0x0F, 0)
    return 0x00


def covered(frames, frames_address, fde_address):
    """How many bytes of code the FDE at `fde_address` describes."""
    offset = fde_address - frames_address
    (length,) = struct.unpack_from("<I", frames, offset)
    header = 4
    if length == 0xFFFFFFFF:
        header = 12
    (cie_pointer,) = struct.unpack_from("<I", frames, offset + header)
    encoding = fde_encoding(frames, offset + header - cie_pointer)
    _, after = read_encoded(frames, offset + header + 4, encoding, frames_address)
    size, _ = read_encoded(frames, after, encoding & 0x0F, frames_address)
    return size


def table(data, address):
    """The entries of the lookup table of an ".eh_frame_hdr" section, (start, FDE address) each, in
    its order."""
    version, pointer_encoding, count_encoding, table_encoding = struct.unpack_from("<4B", data, 0)
    if version != 1 or count_encoding == DW_EH_PE_OMIT or table_encoding == DW_EH_PE_OMIT:
        return []
    _, offset = read_encoded(data, 4, pointer_encoding, address)
    count, offset = read_encoded(data, offset, count_encoding, address)
    entries = []
    for _ in range(count):
        start, offset = read_encoded(data, offset, table_encoding, address)
        fde, offset = read_encoded(data, offset, table_encoding, address)
        entries.append((start, fde))
    return entries


def sections(path, names):
    """The named sections of a 64-bit little-endian ELF file, each (bytes, address); {} for another
    file."""
    found = {}
    with open(path, "rb") as file:
        header = file.read(64)
        if len(header) < 64 or header[:4] != b"\x7fELF" or header[4] != 2 or header[5] != 1:
            return found
        (section_offset,) = struct.unpack_from("<Q", header, 0x28)
        entry_size, count, names_index = struct.unpack_from("<3H", header, 0x3A)
        file.seek(section_offset)
        headers = file.read(entry_size * count)
        listed = [struct.unpack_from("<IIQQQQ", headers, i * entry_size) for i in range(count)]
        if names_index >= len(listed):
            return found
        file.seek(listed[names_index][4])
        strings = file.read(listed[names_index][5])
        for name, _, _, address, offset, size in listed:
            text = strings[name:strings.index(b"\0", name)].decode()
            if text in names:
                file.seek(offset)
                found[text] = (file.read(size), address)
    return found


def hiding_entries(path):
    """The starts of the table entries that describe no code, of the program or library at `path`."""
    found = sections(path, {".eh_frame_hdr", ".eh_frame"})
    if len(found) < 2:
        return None
    frames, frames_address = found[".eh_frame"]
    return [start for start, fde in table(*found[".eh_frame_hdr"]) if covered(frames, frames_address, fde) == 0]


def linked_files(folder):
    for root, folders, files in os.walk(folder):
        # Objects, generated sources and what the tests write as they run.
        folders[:] = [f for f in folders if f not in ("CMakeFiles", "test-data-home") and not f.endswith("_autogen")]
        for name in files:
            path = os.path.join(root, name)
            if not os.path.islink(path) and (name.endswith(".so") or os.access(path, os.X_OK)):
                yield path


def check(folder):
    problems = []
    checked = 0
    for path in sorted(linked_files(folder)):
        try:
            addresses = hiding_entries(path)
        except OSError:  # gone meanwhile
            continue
        if addresses is None:
            continue
        checked += 1
        if addresses:
            listed = ", ".join(f"{a:#x}" for a in addresses[:5])
            problems.append(f"{path}: {len(addresses)} entries of the unwinder's table describe no code and may hide "
                            f"the function that starts at their address ({listed})")
    if checked == 0:
        problems.append(f"{folder}: no program or library to check")
    return problems


def self_test():
    frames_address, code = 0x1000, 0x8000

    def frames_with(functions):
        """An ".eh_frame" of one CIE ("zR", pcrel sdata4 addresses) and an FDE a function, each
        (start, size); and each FDE's address."""
        cie = struct.pack("<IB", 0, 1) + b"zR\0" + bytes([1, 0x78, 16, 1, 0x1B])
        cie = struct.pack("<I", len(cie)) + cie + b"\0" * (-len(cie) % 4)
        data, addresses = cie, []
        for start, size in functions:
            addresses.append(frames_address + len(data))
            pointer = len(data) + 4
            begin = start - (frames_address + len(data) + 8)
            body = struct.pack("<Iii", pointer, begin, size) + b"\0"
            data += struct.pack("<I", len(body)) + body
        return data, addresses

    def header_with(entries, address=0x900):
        data = struct.pack("<4B", 1, 0x1B, 0x03, 0x3B) + struct.pack("<iI", 0, len(entries))
        for start, fde in entries:
            data += struct.pack("<ii", start - address, fde - address)
        return data, address

    functions = [(code, 0x40), (code + 0x40, 0), (code + 0x40, 0x20)]
    frames, fdes = frames_with(functions)
    assert [covered(frames, frames_address, fde) for fde in fdes] == [0x40, 0, 0x20]
    # As lld and mold write it: of the two entries at one start, the empty one is kept.
    kept = table(*header_with([(code, fdes[0]), (code + 0x40, fdes[1])]))
    assert kept == [(code, fdes[0]), (code + 0x40, fdes[1])]
    assert [start for start, fde in kept if covered(frames, frames_address, fde) == 0] == [code + 0x40]
    assert table(struct.pack("<4B", 1, 0x1B, 0xFF, 0xFF) + struct.pack("<i", 0), 0) == []
    value, _ = read_encoded(struct.pack("<i", -8), 0, 0x1B, 0x400)
    assert value == 0x400 - 8, "pcrel counts from the value's own place"
    print("ok")
    return 0


def main(arguments):
    if arguments == ["--self-test"]:
        return self_test()
    if len(arguments) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    problems = check(arguments[0])
    for line in problems:
        print(line)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
