#!/usr/bin/python3
"""Checks that includes between the libraries only point down.

Usage: include_direction.py SOURCE_ROOT   checks src/ and plugin/ below SOURCE_ROOT
       include_direction.py --self-test   checks the checker on a made-up tree
Prints one line per include that breaks a rule and exits 1 when there is any.
"""
import pathlib
import re
import sys

import source_checker

# Each library may include the ones before it; host stands beside the stack.
STACK = ["core", "model", "platform", "state", "vaults", "stories", "browser", "ui", "app"]
HOST_USERS = {"host", "platform", "app", "plugin"}
WITHOUT_QT = {"core", "model"}
# Programs that stand beside a library in its folder, not part of it, with what else they may use:
# the screenshot program fills vaults on the tests' local servers.
PROGRAMS = {pathlib.PurePath("src/app/screenshots"): {"support"}}

PROJECT_INCLUDE = re.compile(r'^\s*#\s*include\s*"([a-z_]+)/')
QT_INCLUDE = re.compile(r'^\s*#\s*include\s*[<"](Q[A-Za-z]*|qcoro[a-z_]*)(/|\.h|>)')


def allowed(library, included):
    if included == library:
        return True
    if included == "host":
        return library in HOST_USERS
    if library == "host":
        return included == "core"
    if library == "plugin":
        return included in {"core", "host"}
    if included not in STACK or library not in STACK:
        return False
    return STACK.index(included) < STACK.index(library)


def violations(root):
    found = []
    folders = [root / "src" / name for name in STACK + ["host"]] + [root / "plugin"]
    for folder in folders:
        library = folder.name
        for path, lines in source_checker.sources(folder):
            relative = path.relative_to(root)
            extra = next((more for program, more in PROGRAMS.items() if program in relative.parents), set())
            for number, line in enumerate(lines, 1):
                where = f"{relative}:{number}"
                project = PROJECT_INCLUDE.match(line)
                if project and project.group(1) not in extra and not allowed(library, project.group(1)):
                    found.append(f"{where}: {library} includes {project.group(1)}: {line.strip()}")
                if library in WITHOUT_QT and QT_INCLUDE.match(line):
                    found.append(f"{where}: {library} includes Qt: {line.strip()}")
    return found


def self_test():
    files = {
        "src/core/a.h": '#include <QString>\n#include "core/b.h"\n',
        "src/model/m.h": '#include <qcorotask.h>\n#include "core/a.h"\n#include "state/s.h"\n',
        "src/platform/p.cpp": '#include "host/h.h"\n#include "model/m.h"\n#include <QTimer>\n',
        "src/state/s.cpp": '#include "host/h.h"\n#include "platform/p.h"\n',
        "src/vaults/v.cpp": '#include "stories/x.h"\n#include "state/s.h"\n',
        "src/ui/u.cpp": '#include "app/a.h"\n#include "browser/b.h"\n',
        "src/host/h.cpp": '#include "core/a.h"\n#include "platform/p.h"\n',
        "plugin/x.cpp": '#include "host/h.h"\n#include "model/m.h"\n',
        "src/app/a.cpp": '#include "support/t.h"\n#include "ui/u.h"\n',
        "src/app/screenshots/s.cpp": '#include "support/t.h"\n#include "ui/u.h"\n',
        "src/ui/screenshots/u.cpp": '#include "support/t.h"\n',
    }
    expected = {
        "src/core/a.h:1", "src/model/m.h:1", "src/model/m.h:3", "src/state/s.cpp:1",
        "src/vaults/v.cpp:1", "src/ui/u.cpp:1", "src/host/h.cpp:2", "plugin/x.cpp:2",
        "src/app/a.cpp:1", "src/ui/screenshots/u.cpp:1",
    }
    return source_checker.self_test(violations, files, expected)


def main(arguments):
    return source_checker.main(arguments, __doc__, violations, self_test)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
