#!/usr/bin/env python3
"""Checks what the Windows executable holds: a GUI program for the expected machine that imports
only DLLs every Windows has (the compiler's runtime is linked in), the icon's two images, the
version record and the application manifest in its resources; and, given the zip, that the zip
carries that very executable.

Usage: check_release.py TWILK_EXE [ZIP] [--machine=i386|x86-64]
"""

import os
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
ICON = os.path.join(ROOT, "assets", "twilk.ico")

# System DLLs the program may import: the API it uses and the C runtime every Windows carries.
ALLOWED_IMPORTS = {"kernel32.dll", "user32.dll", "gdi32.dll", "msvcrt.dll", "ole32.dll", "oleaut32.dll",
                   "windowscodecs.dll"}
REQUIRED_IMPORTS = {"kernel32.dll", "user32.dll", "gdi32.dll"}
MACHINES = {
    "i386": ("PE32 executable (GUI) Intel 80386", "i686-w64-mingw32-objdump"),
    "x86-64": ("PE32+ executable (GUI) x86-64", "x86_64-w64-mingw32-objdump"),
}

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def run(*args, binary=False):
    return subprocess.run(args, capture_output=True, check=True, text=not binary).stdout


def check_format_and_imports(exe, machine):
    description, objdump = MACHINES[machine]
    kind = run("file", "-b", exe)
    check(kind.startswith(description), f"file says {kind.strip()!r}, not {description!r}")
    headers = run(objdump, "-p", exe)
    check("(Windows GUI)" in headers, "the subsystem is not Windows GUI")
    imports = {line.split(":", 1)[1].strip().lower() for line in headers.splitlines() if "DLL Name:" in line}
    check(imports <= ALLOWED_IMPORTS, f"imports beyond the system's DLLs: {sorted(imports - ALLOWED_IMPORTS)}")
    check(REQUIRED_IMPORTS <= imports, f"imports {sorted(imports)}: not a Win32 GUI program")
    return imports


def ico_images(data):
    """{(width, height, bit count): image bytes} of a .ico file."""
    _, kind, count = struct.unpack_from("<HHH", data, 0)
    check(kind == 1, "not an icon file")
    images = {}
    for index in range(count):
        width, height, _, _, _, bits, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * index)
        images[(width or 256, height or 256, bits)] = data[offset:offset + size]
    return images


def check_icon(exe, work):
    listing = subprocess.run(["wrestool", "-l", exe], capture_output=True, text=True).stdout
    if not check("--type=14" in listing, f"no icon group in the resources:\n{listing}"):
        return
    extracted = os.path.join(work, "icon.ico")
    subprocess.run(["wrestool", "-x", "--type=14", "-o", extracted, exe], check=True)
    with open(extracted, "rb") as file:
        ours = ico_images(file.read())
    with open(ICON, "rb") as file:
        expected = ico_images(file.read())
    check(sorted(ours) == [(16, 16, 4), (32, 32, 4)], f"icon images {sorted(ours)}, not 32 x 32 and 16 x 16 at 4 bpp")
    for key, image in expected.items():
        check(ours.get(key) == image, f"the {key[0]} x {key[1]} icon image differs from assets/twilk.ico")


def version_blocks(data, at=0, end=None):
    """Parses VS_VERSIONINFO's nested blocks into (key, value, children) tuples."""
    end = len(data) if end is None else end
    blocks = []
    while at + 6 <= end:
        length, value_length, kind = struct.unpack_from("<HHH", data, at)
        if length == 0:
            break
        key_end = at + 6
        while data[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = data[at + 6:key_end].decode("utf-16-le")
        value_at = (key_end + 2 + 3) & ~3
        value_size = value_length * 2 if kind == 1 else value_length
        value = data[value_at:value_at + value_size]
        children_at = (value_at + value_size + 3) & ~3
        children = version_blocks(data, children_at, at + length) if children_at < at + length else []
        blocks.append((key, value, children))
        at = (at + length + 3) & ~3
    return blocks


def check_version(exe, work):
    listing = subprocess.run(["wrestool", "-l", exe], capture_output=True, text=True).stdout
    if not check("--type=16" in listing, f"no version record in the resources:\n{listing}"):
        return
    raw = os.path.join(work, "version.bin")
    subprocess.run(["wrestool", "-x", "--raw", "--type=16", "-o", raw, exe], check=True)
    with open(raw, "rb") as file:
        data = file.read()
    blocks = version_blocks(data)
    if not check(len(blocks) == 1 and blocks[0][0] == "VS_VERSION_INFO", "the version record has no VS_VERSION_INFO"):
        return
    _, fixed, children = blocks[0]
    signature, _, ms, ls, product_ms, product_ls = struct.unpack_from("<IIIIII", fixed, 0)
    check(signature == 0xFEEF04BD, "the fixed file information is missing")
    check((ms, ls) == (0x00010000, 0) and (product_ms, product_ls) == (0x00010000, 0),
          f"binary versions {ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}, not 1.0.0.0")
    by_key = {key: (value, kids) for key, value, kids in children}
    tables = by_key.get("StringFileInfo", (b"", []))[1]
    check([t[0] for t in tables] == ["040904B0"], f"string tables {[t[0] for t in tables]}, not 040904B0")
    strings = {key: value.decode("utf-16-le").rstrip("\0") for table in tables for key, value, _ in table[2]}
    for key, expected in {"ProductName": "TWILK", "InternalName": "TWILK", "ProductVersion": "1.00",
                          "FileVersion": "1.00"}.items():
        check(strings.get(key) == expected, f"{key} is {strings.get(key)!r}, not {expected!r}")
    translations = [value for key, value, _ in by_key.get("VarFileInfo", (b"", []))[1] if key == "Translation"]
    check(translations and struct.unpack("<HH", translations[0][:4]) == (0x0409, 1200),
          f"translation {translations[0].hex() if translations else None}, not US English in Unicode")


# What the manifest must say: aware of each monitor's DPI (v2, else v1, else "true/pm" for the
# Windows that know only dpiAware), the version 6 common controls, and every Windows from Vista on.
ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"
SETTINGS_2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
SETTINGS_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"
SUPPORTED_OS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}": "Vista",
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "10 and 11",
}


def check_manifest(exe, work):
    listing = subprocess.run(["wrestool", "-l", exe], capture_output=True, text=True).stdout
    entries = [line for line in listing.splitlines() if "--type=24 " in line]
    # Id 1: the one the loader reads for the program itself.
    if not check(len(entries) == 1 and "--name=1 " in entries[0], f"no application manifest (24, id 1):\n{listing}"):
        return
    raw = os.path.join(work, "manifest.xml")
    subprocess.run(["wrestool", "-x", "--raw", "--type=24", "--name=1", "-o", raw, exe], check=True)
    try:
        root = ElementTree.parse(raw).getroot()
    except ElementTree.ParseError as error:
        check(False, f"the manifest is not well-formed XML: {error}")
        return
    check(root.tag == ASM_V1 + "assembly" and root.get("manifestVersion") == "1.0", f"the manifest's root is {root.tag}")
    settings = root.find(f"{ASM_V3}application/{ASM_V3}windowsSettings")
    if check(settings is not None, "the manifest has no windowsSettings"):
        aware = settings.findtext(SETTINGS_2005 + "dpiAware", "").strip()
        awareness = [part.strip() for part in settings.findtext(SETTINGS_2016 + "dpiAwareness", "").split(",")]
        check(aware == "true/pm", f"dpiAware is {aware!r}, not 'true/pm'")
        check(awareness == ["PerMonitorV2", "PerMonitor"], f"dpiAwareness is {awareness}, not PerMonitorV2, PerMonitor")
    dependencies = [identity.attrib for identity in
                    root.iterfind(f"{ASM_V1}dependency/{ASM_V1}dependentAssembly/{ASM_V1}assemblyIdentity")]
    controls = [d for d in dependencies if d.get("name") == "Microsoft.Windows.Common-Controls"]
    check(len(controls) == 1 and controls[0].get("version") == "6.0.0.0" and controls[0].get("type") == "win32"
          and controls[0].get("publicKeyToken") == "6595b64144ccf1df",
          f"no dependency on the version 6 common controls: {dependencies}")
    systems = {os_.get("Id") for os_ in root.iterfind(f"{COMPATIBILITY}compatibility/{COMPATIBILITY}application/"
                                                      f"{COMPATIBILITY}supportedOS")}
    missing = [name for guid, name in SUPPORTED_OS.items() if guid not in systems]
    check(not missing, f"the manifest does not name Windows {', '.join(missing)} as supported")


def check_zip(exe, path):
    with open(exe, "rb") as file:
        program = file.read()
    with zipfile.ZipFile(path) as archive:
        names = archive.namelist()
        check("twilk.exe" in names, f"the zip holds {names}, no twilk.exe")
        if "twilk.exe" in names:
            check(archive.read("twilk.exe") == program, "the zip's twilk.exe is not the one checked")
        credits = "".join(archive.read(n).decode(errors="replace") for n in names if n.endswith(".md"))
        check("CC BY 4.0" in credits, "the zip does not credit the photograph")


def main(argv):
    args = [a for a in argv[1:] if not a.startswith("--machine")]
    machine = next((a.split("=", 1)[1] for a in argv[1:] if a.startswith("--machine=")), "i386")
    if not 1 <= len(args) <= 2 or machine not in MACHINES:
        print(__doc__, file=sys.stderr)
        return 2
    exe = args[0]
    with tempfile.TemporaryDirectory() as work:
        imports = check_format_and_imports(exe, machine)
        check_icon(exe, work)
        check_version(exe, work)
        check_manifest(exe, work)
    if len(args) == 2:
        check_zip(exe, args[1])
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print(f"{exe}: {machine} GUI program importing {', '.join(sorted(imports))}; icon, version and manifest present")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
