#!/usr/bin/env python3
"""Makes a delay-load import library from an ordinary mingw import library.

Every function that the import library names goes into a module definition,
which dlltool turns into an import library whose functions load the DLL at
their first call. Taking the whole list (rather than the functions used today)
keeps a later call from falling back to the ordinary library, which would make
the DLL a start-up import again.
"""
import pathlib
import subprocess
import sys


def main() -> int:
    if len(sys.argv) != 6:
        print("usage: make_delay_lib.py <nm> <dlltool> <import library> <dll name> <output library>",
              file=sys.stderr)
        return 2
    nm, dlltool, import_lib, dll, output = sys.argv[1:]
    symbols = subprocess.run([nm, "-g", "--defined-only", import_lib], check=True,
                             capture_output=True, text=True).stdout
    thunks, pointers = set(), set()
    for line in symbols.splitlines():
        fields = line.split()
        if len(fields) != 3:
            continue
        kind, name = fields[1], fields[2]
        if kind == "T":
            thunks.add(name)
        elif kind == "I" and name.startswith("__imp_"):
            pointers.add(name[len("__imp_"):])
    # A name with a pointer and no code thunk is data, which cannot be
    # delay-loaded.
    functions = sorted(thunks & pointers)
    if not functions:
        print(f"make_delay_lib.py: no function found in {import_lib}", file=sys.stderr)
        return 1
    out = pathlib.Path(output)
    definition = out.with_suffix(".def")
    definition.write_text(f"LIBRARY {dll}\nEXPORTS\n" + "".join(f"{f}\n" for f in functions))
    subprocess.run([dlltool, "--input-def", str(definition), "--output-delaylib", str(out)], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
