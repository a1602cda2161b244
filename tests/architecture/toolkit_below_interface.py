#!/usr/bin/python3
"""Checks that the libraries below the interface link neither Qt Gui, Qt Network, Qt D-Bus, QCoro's
network module nor QtKeychain, and include none of their headers.

A program built on them alone (the open benchmark, say) would otherwise load those libraries and
the many they need, although it draws nothing and reaches neither the network nor the desktop's
buses. What only they do goes through small interfaces the app installs with the toolkit's desktop
(platform/native/desktop.h, platform/protection/keyring.h, host/session_lock_watching.h,
state/app/tessaly_connectivity.h). The one exception: the browser's socket server is built on Qt
WebSockets, which brings Qt Network.

Usage: toolkit_below_interface.py SOURCE_ROOT LINKS QT_HEADERS KEYCHAIN_HEADERS
         SOURCE_ROOT       checks the sources of each library folder below the interface
         LINKS             which targets each library folder makes, "src/<folder>: target;...", and
                           what each target links, "target: linked;...", one a line
         QT_HEADERS        the folder of Qt's module header folders (QtGui, QtNetwork, QtDBus)
         KEYCHAIN_HEADERS  the folder of QtKeychain's headers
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
ANGLE_INCLUDE = re.compile(r"^\s*#\s*include\s*<([^>]+)>")
# QCoro keeps the headers of all its modules in one folder: these are its network module's.
QCORO_NETWORK = {name for stem in ("Network", "NetworkReply", "AbstractSocket", "LocalSocket", "TcpServer")
                 for name in (f"QCoro{stem}", f"qcoro{stem.lower()}.h")}


class Module:
    """A library the libraries below the interface must not link, its targets' names, and how an
    include of one of its headers reads: the folder it may be included through (or None), the
    names of its headers."""

    def __init__(self, name, targets, folder, headers):
        self.name, self.targets, self.folder, self.headers = name, targets, folder, headers

    def owns(self, included):
        in_folder = self.folder and (included == self.folder or included.startswith(self.folder + "/"))
        return bool(in_folder) or pathlib.PurePath(included).name in self.headers


def modules(qt_headers, keychain_headers):
    def names(folder):
        return {path.name for path in folder.iterdir()} if folder.is_dir() else set()

    return [
        Module("Qt Gui", {"Qt6::Gui"}, "QtGui", names(qt_headers / "QtGui")),
        Module("Qt Network", {"Qt6::Network"}, "QtNetwork", names(qt_headers / "QtNetwork")),
        Module("Qt D-Bus", {"Qt6::DBus"}, "QtDBus", names(qt_headers / "QtDBus")),
        Module("QCoro Network", {"QCoro6::Network"}, None, QCORO_NETWORK),
        Module("QtKeychain", {"Qt6Keychain::Qt6Keychain", "qt6keychain"}, "qt6keychain", names(keychain_headers)),
    ]


# Where a library may reach a module, and only through that target: the browser's socket server.
ALLOWED = {("browser", "Qt Network"): "Qt6::WebSockets"}


def read_links(path):
    """The targets of each library folder and the targets each target links. A folder sees only
    the imported targets found in it or globally, so a target's links are those of all its lines."""
    folders, links = collections.defaultdict(list), collections.defaultdict(list)
    for line in path.read_text().splitlines():
        name, _, items = line.partition(": ")
        known = folders if name.startswith("src/") else links
        known[name] += [item for item in items.split(";") if item and item not in known[name]]
    return folders, links


def path_to(target, wanted, links, through=None):
    """The chain of targets from `target` to one of `wanted`, or None when it links none; a chain
    that passes `through` does not count."""
    came_from = {target: None}
    pending = collections.deque([target])
    while pending:
        current = pending.popleft()
        if current in wanted:
            chain = []
            while current is not None:
                chain.append(current)
                current = came_from[current]
            return list(reversed(chain))
        for linked in links.get(current, []):
            if linked not in came_from and linked != through:
                came_from[linked] = current
                pending.append(linked)
    return None


def violations(root, links_file, qt_headers, keychain_headers):
    found = []
    folders, links = read_links(links_file)
    forbidden = modules(qt_headers, keychain_headers)
    for library in BELOW_INTERFACE:
        for module in forbidden:
            through = ALLOWED.get((library, module.name))
            for target in folders.get(f"src/{library}", []):
                chain = path_to(target, module.targets, links, through)
                if chain:
                    found.append(f"src/{library}/CMakeLists.txt:{target}: links {module.name} ({' -> '.join(chain)})")
        for path, lines in source_checker.sources(root / "src" / library):
            for number, line in enumerate(lines, 1):
                included = ANGLE_INCLUDE.match(line)
                if not included:
                    continue
                for module in forbidden:
                    if module.owns(included.group(1)) and (library, module.name) not in ALLOWED:
                        found.append(f"{path.relative_to(root)}:{number}: {library} includes {module.name}: {line.strip()}")
    return found


def self_test():
    files = {
        "qt/QtGui/QWindow": "",
        "qt/QtGui/qwindow.h": "",
        "qt/QtGui/QClipboard": "",
        "qt/QtNetwork/QTcpServer": "",
        "qt/QtNetwork/QNetworkInformation": "",
        "qt/QtDBus/QDBusConnection": "",
        "keychain/keychain.h": "",
        "links.txt": "\n".join([
            "src/platform: tessaly_platform",
            "src/state: tessaly_state",
            "src/stories: tessaly_stories;tessaly_stories_extra",
            "src/browser: tessaly_browser;tessaly_browser_extra",
            "src/host: tessaly_host",
            "src/ui: tessaly_ui",
            "tessaly_platform: Qt6::Core;Qt6::Concurrent",
            "tessaly_state: tessaly_platform;Qt6::Core",
            "tessaly_stories: tessaly_state",
            "tessaly_stories_extra: tessaly_state",
            "helper: Qt6::Widgets",
            "tessaly_stories_extra: helper",
            "Qt6::Widgets: Qt6::Core;Qt6::Gui",
            "Qt6::Gui: Qt6::Core",
            "tessaly_browser: tessaly_stories;Qt6::WebSockets",
            "Qt6::WebSockets: Qt::Network",
            "Qt::Network: Qt6::Network",
            "tessaly_browser_extra: Qt6::Network",
            "tessaly_host: Qt6::Core;Qt6Keychain::Qt6Keychain",
            "Qt6Keychain::Qt6Keychain: Qt6::Core;Qt6::DBus",
            "tessaly_ui: tessaly_browser;Qt6::Gui;Qt6::DBus;QCoro6::Network",
        ]),
        "src/platform/p.cpp": "#include <QTimer>\n#include <QWindow>\n#include <QDBusConnection>\n",
        "src/state/s.h": '#include "platform/window.h"\n#include <QtGui/QClipboard>\n#include <QtGui>\n'
                         "#include <QNetworkInformation>\n",
        "src/host/h.cpp": "#include <QtCore/QObject>\n#include <qwindow.h>\n#include <qt6keychain/keychain.h>\n",
        "src/core/c.h": "#include <string>\n#include <qcorotask.h>\n#include <qcoronetworkreply.h>\n",
        "src/browser/b.cpp": "#include <QTcpServer>\n#include <QtDBus/QDBusConnection>\n#include <QClipboard>\n",
        "src/ui/u.cpp": "#include <QWindow>\n#include <QDBusConnection>\n",
        "plugin/x.cpp": "#include <QClipboard>\n",
    }
    expected = {
        "src/platform/p.cpp:2", "src/platform/p.cpp:3", "src/state/s.h:2", "src/state/s.h:3", "src/state/s.h:4",
        "src/host/h.cpp:2", "src/host/h.cpp:3", "src/core/c.h:3", "src/browser/b.cpp:2", "src/browser/b.cpp:3",
        "src/stories/CMakeLists.txt:tessaly_stories_extra", "src/host/CMakeLists.txt:tessaly_host",
        "src/browser/CMakeLists.txt:tessaly_browser_extra",
    }
    return source_checker.self_test(
        lambda root: violations(root, root / "links.txt", root / "qt", root / "keychain"), files, expected)


def main(arguments):
    return source_checker.main(arguments, __doc__, violations, self_test, paths=4)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
