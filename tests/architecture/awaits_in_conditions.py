#!/usr/bin/python3
"""Checks that no if, while or switch condition awaits a task made in the condition itself.

GCC 12 lays out such a coroutine wrongly: its frame is never freed once it ends, or is freed while
it still waits (src/platform/async/README.md). A task named in a statement of its own first and
awaited by name (`co_await std::move(asking)`, `co_await read`) is safe.

Usage: awaits_in_conditions.py SOURCE_ROOT   checks src/, plugin/, tests/ and bench/ below SOURCE_ROOT
       awaits_in_conditions.py --self-test   checks the checker on made-up sources
Prints one line per such condition and exits 1 when there is any.
"""
import pathlib
import re
import sys

import source_checker

FOLDERS = ["src", "plugin", "tests", "bench"]
CONDITION = re.compile(r"\b(if|while|switch)\s*\(")
AWAIT = re.compile(r"\bco_await\b")
# What may follow co_await in a condition: a name, or a name moved from, and nothing more.
BY_NAME = re.compile(r"\s*(std::move\(\s*[A-Za-z_]\w*\s*\)|[A-Za-z_]\w*)\s*(?![\w.(\[]|->|::)")
RAW_STRING = re.compile(r'R"([^(\s]*)\(')


def blanked(text):
    """The text with comments and literals made blank, lines and offsets kept."""
    out = []
    i = 0
    while i < len(text):
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = len(text) if end < 0 else end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = len(text) if end < 0 else end + 2
        elif (raw := RAW_STRING.match(text, i)) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            end = text.find(")" + raw.group(1) + '"', i)
            end = len(text) if end < 0 else end + len(raw.group(1)) + 2
        elif text[i] in "\"'" and not (text[i] == "'" and i > 0 and text[i - 1].isalnum()):
            end = i + 1
            while end < len(text) and text[end] not in (text[i], "\n"):
                end += 2 if text[end] == "\\" else 1
            end += 1
        else:
            out.append(text[i])
            i += 1
            continue
        out.append(re.sub(r"[^\n]", " ", text[i:end]))
        i = end
    return "".join(out)


def findings(path, lines, root):
    text = blanked("\n".join(lines))
    found = []
    for keyword in CONDITION.finditer(text):
        depth, end, start = 1, keyword.end(), keyword.end()
        while end < len(text) and depth:
            if text[end] == "(":
                depth += 1
            elif text[end] == ")":
                depth -= 1
            elif text[end] == ";" and depth == 1:
                start = end + 1  # an init-statement is a statement of its own
            end += 1
        condition = text[start : end - 1]
        for awaited in AWAIT.finditer(condition):
            if not BY_NAME.match(condition, awaited.end()):
                line = text.count("\n", 0, keyword.start()) + 1
                found.append(f"{path.relative_to(root)}:{line}: {keyword.group(1)} condition awaits a task made in it")
                break
    return found


def violations(root):
    found = []
    for folder in FOLDERS:
        for path, lines in source_checker.sources(root / folder):
            found.extend(findings(path, lines, root))
    return found


def self_test():
    files = {
        "src/a.cpp": (
            "QCoro::Task<> f() {\n"
            "    if (!co_await request.requestConfirmation()) co_return;\n"  # 2
            "    auto asking = ask();\n"
            "    if (!co_await std::move(asking)) co_return;\n"
            "    while (co_await next() == 3) {}\n"  # 5
            "    switch (co_await kind()) {}\n"  # 6
            "    if (ready || co_await qCoro(process).waitForFinished(10)) {}\n"  # 7
            "    if (auto x = co_await read; x) {}\n"
            "    if (auto x = co_await fetch(); x) {}\n"
            "    if (co_await read) {}\n"
            "    if (std::optional<int> v = co_await read) {}\n"
            "    if (co_await vault->check()) {}\n"  # 12
            "    if (co_await std::move(tasks)[0]) {}\n"  # 13
            "    if (done) co_await finish();\n"
            "    // if (co_await later()) {}\n"
            '    log("if (co_await x())");\n'
            "    if (x &&\n"
            "        co_await check(x)) {}\n"  # 17
            "}\n"
        ),
        "tests/b.cpp": "void g() { if (co_await one()) {} }\n",
        "bench/c.cpp": "void h() { if (co_await std::move(one)) {} }\n",
    }
    expected = {"src/a.cpp:2", "src/a.cpp:5", "src/a.cpp:6", "src/a.cpp:7", "src/a.cpp:12", "src/a.cpp:13",
                "src/a.cpp:17", "tests/b.cpp:1"}
    return source_checker.self_test(violations, files, expected)


def main(arguments):
    return source_checker.main(arguments, __doc__, violations, self_test)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
