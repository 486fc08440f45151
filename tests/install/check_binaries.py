#!/usr/bin/env python3
"""Checks every program and library in the portable zip with the MinGW
objdump -p, as a Windows loader would see them: 32-bit PE for i386, a version
resource (programs also an icon and a manifest), no MinGW runtime DLL among
the imports (libgcc, libstdc++ and winpthread are linked in), and exactly the
exports the suite promises. Prints expected beside actual.

    check_binaries.py ZIP OBJDUMP VELVANE.def PICTORA.def
"""
import re
import subprocess
import sys
import tempfile
import zipfile

# resource types by their platform numbers
RT_ICON_GROUP, RT_VERSION, RT_MANIFEST = 0x0E, 0x10, 0x18
MINGW_RUNTIME = re.compile(r"^lib(gcc_s|stdc\+\+|winpthread|gomp|ssp|atomic|quadmath)", re.I)


def def_exports(path):
    """The plain names a .def lists (the link strips the @N)."""
    names, in_exports = [], False
    with open(path) as f:
        for line in f:
            word = line.split(";")[0].strip()
            if word == "EXPORTS":
                in_exports = True
            elif in_exports and word:
                names.append(re.split(r"[@=\s]", word)[0])
    return sorted(names)


def describe(objdump, path):
    """The facts the check compares, as one text per fact."""
    out = subprocess.run([objdump, "-p", path], capture_output=True, text=True, check=True).stdout
    fmt = re.search(r"file format (\S+)", out)
    magic = re.search(r"^Magic\s+(\S+)\s+\((\S+)\)", out, re.M)
    dlls = re.findall(r"^\s*DLL Name: (\S+)", out, re.M)
    # top-level entries of the resource directory are the resource types
    types = {int(t, 16) for t in re.findall(r"^[0-9a-f]+   Entry: ID: 0x([0-9a-f]+)", out, re.M)}
    exports = []
    table = re.search(r"^\[Ordinal/Name Pointer\] Table\n((?:\t.*\n)*)", out, re.M)
    if table:
        exports = sorted(re.findall(r"\]\s+(\S+)", table.group(1)))
    return {
        "format": fmt.group(1) if fmt else "?",
        "magic": " ".join(magic.groups()) if magic else "?",
        "version resource": "yes" if RT_VERSION in types else "no",
        "icon": "yes" if RT_ICON_GROUP in types else "no",
        "manifest": "yes" if RT_MANIFEST in types else "no",
        "runtime DLLs": ",".join(d for d in dlls if MINGW_RUNTIME.match(d)) or "none",
        "exports": ",".join(exports) or "none",
    }


def main():
    zip_path, objdump, velvane_def, pictora_def = sys.argv[1:5]
    # each shipped binary by its place in the program folder: program?, exports
    shipped = {
        "Tessaro.exe": (True, ["WNDPROC"]),
        "Orvane.exe": (True, []),
        "VELVANE.dll": (False, def_exports(velvane_def)),
        "PICTORA.dll": (False, def_exports(pictora_def)),
        "VumoPlugin/Vortiq.dll": (False, ["VumoProc"]),
    }
    rows, failed = [], False
    with tempfile.TemporaryDirectory() as tmp, zipfile.ZipFile(zip_path) as z:
        binaries = {}
        for name in z.namelist():
            inner = name.split("/", 1)[1] if "/" in name else name
            if inner.lower().endswith((".exe", ".dll")):
                binaries[inner] = z.extract(name, tmp)
        for inner in sorted(set(shipped) | set(binaries)):
            program, exports = shipped.get(inner, (False, ["(not shipped)"]))
            expected = {
                "format": "pei-i386",
                "magic": "010b PE32",
                "version resource": "yes",
                "icon": "yes" if program else "no",
                "manifest": "yes" if program else "no",
                "runtime DLLs": "none",
                "exports": ",".join(sorted(exports)) or "none",
            }
            actual = describe(objdump, binaries[inner]) if inner in binaries else {k: "(missing)" for k in expected}
            for fact in expected:
                same = expected[fact] == actual[fact]
                failed |= not same
                rows.append(("  " if same else "! ") + f"{inner} {fact}: {expected[fact]} | {actual[fact]}")
    print("  binary fact: expected | actual")
    print("\n".join(rows))
    print(f"{len(rows)} facts checked, {sum(r.startswith('! ') for r in rows)} differ")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
