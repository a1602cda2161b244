"""What the source checkers share: their self-test on a made-up tree and their command line."""
import pathlib
import tempfile

SOURCES = {".h", ".hpp", ".cpp", ".cc"}


def sources(folder):
    """Each C++ source below `folder` in order, with its lines; none when there is no such folder."""
    if not folder.is_dir():
        return
    for path in sorted(folder.rglob("*")):
        if path.suffix in SOURCES and path.is_file():
            yield path, path.read_text(encoding="utf-8", errors="replace").splitlines()


def self_test(violations, files, expected):
    """Writes `files` to a fresh tree and compares the places reported ("path:line") with `expected`."""
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        for name, text in files.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text)
        reported = {":".join(line.split(":")[:2]) for line in violations(root)}
    if reported != expected:
        print(f"missed: {sorted(expected - reported)}; wrongly reported: {sorted(reported - expected)}")
        return 1
    return 0


def main(arguments, usage, violations, run_self_test, paths=1):
    """Runs the self-test, or the check on the `paths` paths given, printing what it finds."""
    if arguments == ["--self-test"]:
        return run_self_test()
    if len(arguments) != paths:
        print(usage)
        return 2
    found = violations(*(pathlib.Path(argument) for argument in arguments))
    for line in found:
        print(line)
    return 1 if found else 0
