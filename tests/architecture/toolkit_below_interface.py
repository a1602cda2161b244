#!/usr/bin/python3
"""Checks that the libraries below the interface neither link Qt Gui nor include its headers.

They draw nothing: a program built on them alone (the open benchmark, say) would otherwise load
Qt Gui and the window system's libraries it needs. What only the toolkit does goes through
platform/native/desktop.h, which the app installs.

Usage: toolkit_below_interface.py SOURCE_ROOT LINKS QTGUI_HEADERS
         SOURCE_ROOT    checks the sources of each library folder below the interface
         LINKS          which targets each library folder makes, "src/<folder>: target;...", and
                        what each target links, "target: linked;...", one a line
         QTGUI_HEADERS  the folder of Qt Gui's headers
       toolkit_below_interface.py --self-test   checks the checker on a made-up tree
Prints one line per include or library that breaks the rule and exits 1 when there is any.
"""
import collections
import pathlib
import re
import sys

import include_direction
import source_checker

BELOW_INTERFACE = include_direction.STACK[: include_direction.STACK.index("ui")] + ["host"]
TOOLKIT = "Qt6::Gui"
ANGLE_INCLUDE = re.compile(r"^\s*#\s*include\s*<([^>]+)>")


def read_links(path):
    """The targets of each library folder and the targets each target links. A folder sees only
    the imported targets found in it or globally, so a target's links are those of all its lines."""
    folders, links = collections.defaultdict(list), collections.defaultdict(list)
    for line in path.read_text().splitlines():
        name, _, items = line.partition(": ")
        known = folders if name.startswith("src/") else links
        known[name] += [item for item in items.split(";") if item and item not in known[name]]
    return folders, links


def path_to_toolkit(target, links):
    """The chain of targets from `target` to the toolkit, or None when it does not link it."""
    came_from = {target: None}
    pending = collections.deque([target])
    while pending:
        current = pending.popleft()
        if current == TOOLKIT:
            chain = []
            while current is not None:
                chain.append(current)
                current = came_from[current]
            return list(reversed(chain))
        for linked in links.get(current, []):
            if linked not in came_from:
                came_from[linked] = current
                pending.append(linked)
    return None


def is_toolkit_header(included, headers):
    return included == "QtGui" or included.startswith("QtGui/") or pathlib.PurePath(included).name in headers


def violations(root, links_file, headers_folder):
    found = []
    folders, links = read_links(links_file)
    headers = {path.name for path in headers_folder.iterdir()}
    for library in BELOW_INTERFACE:
        for target in folders.get(f"src/{library}", []):
            chain = path_to_toolkit(target, links)
            if chain:
                found.append(f"src/{library}/CMakeLists.txt:{target}: links {TOOLKIT} ({' -> '.join(chain)})")
        for path, lines in source_checker.sources(root / "src" / library):
            for number, line in enumerate(lines, 1):
                included = ANGLE_INCLUDE.match(line)
                if included and is_toolkit_header(included.group(1), headers):
                    found.append(f"{path.relative_to(root)}:{number}: {library} includes Qt Gui: {line.strip()}")
    return found


def self_test():
    files = {
        "qt/QtGui/QWindow": "",
        "qt/QtGui/qwindow.h": "",
        "qt/QtGui/QClipboard": "",
        "links.txt": "\n".join([
            "src/platform: tessaly_platform",
            "src/state: tessaly_state",
            "src/stories: tessaly_stories;tessaly_stories_extra",
            "src/ui: tessaly_ui",
            "tessaly_platform: Qt6::Core;Qt6::Network",
            "tessaly_state: tessaly_platform;Qt6::Core",
            "tessaly_stories: tessaly_state",
            "tessaly_stories_extra: tessaly_state",
            "helper: Qt6::Widgets",
            "tessaly_stories_extra: helper",
            "Qt6::Widgets: Qt6::Core;Qt6::Gui",
            "Qt6::Gui: Qt6::Core",
            "tessaly_ui: tessaly_stories;Qt6::Gui",
        ]),
        "src/platform/p.cpp": "#include <QTimer>\n#include <QWindow>\n",
        "src/state/s.h": '#include "platform/window.h"\n#include <QtGui/QClipboard>\n#include <QtGui>\n',
        "src/host/h.cpp": "#include <QtCore/QObject>\n#include <qwindow.h>\n",
        "src/core/c.h": "#include <string>\n",
        "src/ui/u.cpp": "#include <QWindow>\n",
        "plugin/x.cpp": "#include <QClipboard>\n",
    }
    expected = {
        "src/platform/p.cpp:2", "src/state/s.h:2", "src/state/s.h:3", "src/host/h.cpp:2",
        "src/stories/CMakeLists.txt:tessaly_stories_extra",
    }
    return source_checker.self_test(
        lambda root: violations(root, root / "links.txt", root / "qt" / "QtGui"), files, expected)


def main(arguments):
    return source_checker.main(arguments, __doc__, violations, self_test, paths=3)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
