#!/usr/bin/python3
"""Checks that every test program runs the libraries' code as compiled for the app.

A test program's objects hold their own copy of every inline or template function of the libraries
that their code uses, and the linker keeps the first copy it meets. The libraries' copies must be
the ones kept: a function that the program's objects and the libraries it links both define must
be, in the program, of the size of a copy in those libraries (a copy compiled in another unit, and
above all one compiled otherwise, unoptimised say, is often of another size). And when the
libraries are optimised, so is each object of the program (at -O1 or more), so that GCC's warnings
that need optimisation reach the tests' own code.

Usage: library_code_in_tests.py LIST COMMANDS
         LIST: a line of the libraries' objects "object;...", then one line a test program,
         "program<TAB>object;...<TAB>archive;..." (its objects and the libraries it links);
         COMMANDS: the build's compile_commands.json
       library_code_in_tests.py --self-test   checks the checker on made-up tables
Prints one line per program at fault and exits 1 when there is any.
"""
import json
import os
import shlex
import subprocess
import sys

# Functions seen by every object: defined (T) or weak (W, an inline or template function).
# A local function (t) of one object is not the same function as one of that name elsewhere.
SHARED_FUNCTION_TYPES = ("T", "W")


def function_sizes(nm_output):
    """{symbol: set of sizes} of the functions every object sees, from `nm -S --defined-only`."""
    sizes = {}
    for line in nm_output.splitlines():
        fields = line.split()
        if len(fields) == 4 and fields[2] in SHARED_FUNCTION_TYPES:
            sizes.setdefault(fields[3], set()).add(int(fields[1], 16))
    return sizes


def symbols_of(paths):
    result = subprocess.run(["nm", "-S", "--defined-only", *paths], capture_output=True, text=True,
                            check=True)
    return function_sizes(result.stdout)


def own_copies(program, objects, libraries):
    """The functions the program's objects and the libraries both define that the program holds at
    a size no library copy has, sorted."""
    return sorted(symbol for symbol in objects
                  if symbol in libraries and symbol in program and not program[symbol] & libraries[symbol])


def demangled(symbols):
    result = subprocess.run(["c++filt"], input="\n".join(symbols), capture_output=True, text=True)
    return result.stdout.splitlines() if result.returncode == 0 else symbols


def optimisation(arguments):
    """The optimisation level a compiler command line asks for (the last -O option wins)."""
    levels = [argument for argument in arguments if argument.startswith("-O")]
    return levels[-1] if levels else "-O0"


def optimisation_by_object(commands_path):
    with open(commands_path, encoding="utf-8") as commands:
        entries = json.load(commands)
    levels = {}
    for entry in entries:
        arguments = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
        if "-o" in arguments:
            output = os.path.join(entry["directory"], arguments[arguments.index("-o") + 1])
            levels[os.path.normpath(output)] = optimisation(arguments)
    return levels


def unoptimised_levels(objects, levels, library_levels):
    """The levels of `objects` that do not optimise, sorted, when the libraries' objects do."""
    if library_levels <= {"-O0"}:
        return []
    return sorted({levels[os.path.normpath(path)] for path in objects if os.path.normpath(path) in levels}
                  & {"-O0"})


def check(list_path, commands_path):
    def paths(field):
        return [path for path in field.split(";") if path]

    with open(list_path, encoding="utf-8") as listing:
        library_objects = paths(listing.readline().rstrip("\n"))
        programs = [line.rstrip("\n").split("\t") for line in listing if line.strip()]
    levels = optimisation_by_object(commands_path)
    library_levels = {levels[os.path.normpath(path)] for path in library_objects
                      if os.path.normpath(path) in levels}
    failed = False
    for program, objects, archives in programs:
        others = unoptimised_levels(paths(objects), levels, library_levels)
        if others:
            failed = True
            print(f"{program}: objects compiled at {', '.join(others)}, the libraries at "
                  f"{', '.join(sorted(library_levels))}")
        libraries = symbols_of(paths(archives))
        shared = {symbol for symbol in symbols_of(paths(objects)) if symbol in libraries}
        faults = own_copies(symbols_of([program]), shared, libraries)
        if faults:
            failed = True
            examples = "; ".join(demangled(faults[:3]))
            print(f"{program}: {len(faults)} of the {len(shared)} functions its objects share with the "
                  f"libraries it links are copies of another size than the libraries', e.g. {examples}")
    return 1 if failed else 0


def self_test():
    libraries = function_sizes("""
0000000000000000 00000000000000c4 W _ZN4Orch8addEventEv
0000000000000000 0000000000000040 W _ZN5Table4readEv
0000000000000100 0000000000000030 W _ZN5Table4readEv
0000000000000000 0000000000000010 T _ZN4Orch5startEv
0000000000000000 0000000000000020 t _ZN12_GLOBAL__N_14helpEv
0000000000000000 0000000000000008 V _ZTV4Orch
""")
    objects = function_sizes("""
0000000000000000 0000000000000077 W _ZN4Orch8addEventEv
0000000000000000 0000000000000050 W _ZN5Table4readEv
0000000000000000 0000000000000020 W _ZN4Test3runEv
0000000000000000 0000000000000090 t _ZN12_GLOBAL__N_14helpEv
0000000000000000 0000000000000008 V _ZTV4Orch
""")
    same = function_sizes("""
0000000000401000 00000000000000c4 W _ZN4Orch8addEventEv
0000000000402000 0000000000000030 W _ZN5Table4readEv
0000000000403000 0000000000000020 W _ZN4Test3runEv
0000000000404000 0000000000000090 t _ZN12_GLOBAL__N_14helpEv
""")
    own = function_sizes("""
0000000000401000 0000000000000077 W _ZN4Orch8addEventEv
0000000000402000 0000000000000040 W _ZN5Table4readEv
0000000000403000 0000000000000020 W _ZN4Test3runEv
""")
    cases = [
        # Each copy of the libraries' size: a library copy or one compiled alike.
        (same, []),
        # The program's own copy of another size; a copy of either library size is the libraries'.
        (own, ["_ZN4Orch8addEventEv"]),
    ]
    for program, expected in cases:
        found = own_copies(program, objects, libraries)
        if found != expected:
            print(f"self-test: found {found}, expected {expected}")
            return 1
    levels = {"/b/lib.o": "-O2", "/b/fast.o": "-O2", "/b/plain.o": "-O0", "/b/mixed.o": "-O1"}
    level_cases = [
        # The command line's last -O option counts.
        (["c++", "-O2", "-g1", "-O0", "-c", "a.cpp"], None, "-O0"),
        (["c++", "-g1", "-c", "a.cpp"], None, "-O0"),
        # Optimised objects, at any level, or without a command (made by other tools), pass.
        (None, ["/b/fast.o", "/b/mixed.o", "/b/./moc.o"], []),
        (None, ["/b/fast.o", "/b/plain.o", "/b/mixed.o"], ["-O0"]),
    ]
    for arguments, objects, expected in level_cases:
        found = optimisation(arguments) if arguments else unoptimised_levels(objects, levels, {levels["/b/lib.o"]})
        if found != expected:
            print(f"self-test: found {found}, expected {expected}")
            return 1
    print("self-test passed")
    return 0


if __name__ == "__main__":
    if sys.argv[1:] == ["--self-test"]:
        sys.exit(self_test())
    if len(sys.argv) != 3:
        print(__doc__)
        sys.exit(2)
    sys.exit(check(sys.argv[1], sys.argv[2]))
