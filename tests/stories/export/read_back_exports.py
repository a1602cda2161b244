"""Reads the four export files of one set of rows with readers independent of the app.

Usage: read_back_exports.py BASE, where BASE.csv, BASE.json, BASE.xlsx, BASE.pdf are the exports
and BASE.expected.json holds {"rows": [...], "date": "yyyy/MM/dd"} (rows already sorted).
Exits 1 with the differences found.
"""
import csv
import io
import json
import re
import subprocess
import sys
import zipfile
import xml.etree.ElementTree as ET
from urllib.parse import urlsplit

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def read_csv(base, rows):
    data = open(base + ".csv", "rb").read()
    check(data.startswith(b"\xef\xbb\xbf"), "CSV: no byte-order mark")
    check(not data.endswith(b"\r\n"), "CSV: line end after the last row")
    text = data.decode("utf-8-sig")
    got = list(csv.reader(io.StringIO(text, newline="")))
    want = [["folder", "name", "username", "password", "url", "urls", "note", "totp"]]
    for r in rows:
        want.append([r["folder"], r["name"], r["username"], r["password"], r["urls"][0] if r["urls"] else "",
                     " - ".join(r["urls"]), r["note"], r["totp"]])
    check(got == want, "CSV rows differ:\n%r\n%r" % (got, want))
    # Every record ends with CRLF outside quotes.
    check(text.count("\r\n") >= len(rows), "CSV: rows not joined by CRLF")


def read_json(base, rows):
    data = open(base + ".json", "rb").read()
    check(not data.startswith(b"\xef\xbb\xbf"), "JSON: byte-order mark")
    check(b" " not in data.replace(b"\\ ", b"") or all(" " in r["name"] + r["note"] for r in rows) or not rows,
          "JSON: not compact")
    got = json.loads(data.decode("utf-8"))
    check(got == rows, "JSON differs:\n%r\n%r" % (got, rows))
    for obj in got:
        check(list(obj.keys()) == ["folder", "name", "username", "password", "urls", "note", "totp"],
              "JSON: key order %r" % list(obj.keys()))


NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}


def column_index(ref):
    letters = re.match(r"[A-Z]+", ref).group(0)
    n = 0
    for c in letters:
        n = n * 26 + ord(c) - 64
    return n - 1


def read_xlsx(base, rows):
    z = zipfile.ZipFile(base + ".xlsx")
    check(z.testzip() is None, "XLSX: damaged archive")
    workbook = ET.fromstring(z.read("xl/workbook.xml"))
    sheets = workbook.findall("m:sheets/m:sheet", NS)
    check([s.get("name") for s in sheets] == ["Tessaly by Quorvel"], "XLSX: sheets %r" % [s.get("name") for s in sheets])
    shared = []
    if "xl/sharedStrings.xml" in z.namelist():
        for si in ET.fromstring(z.read("xl/sharedStrings.xml")).findall("m:si", NS):
            shared.append("".join(t.text or "" for t in si.iter("{%s}t" % NS["m"])))
    styles = ET.fromstring(z.read("xl/styles.xml"))
    fonts = styles.findall("m:fonts/m:font", NS)
    xfs = styles.findall("m:cellXfs/m:xf", NS)

    def bold(style):
        font = fonts[int(xfs[style].get("fontId", "0"))]
        return font.find("m:b", NS) is not None

    def wrapped(style):
        alignment = xfs[style].find("m:alignment", NS)
        return alignment is not None and alignment.get("wrapText") == "1"

    sheet = ET.fromstring(z.read("xl/worksheets/sheet1.xml"))
    table = {}
    for row in sheet.findall("m:sheetData/m:row", NS):
        r = int(row.get("r")) - 1
        for c in row.findall("m:c", NS):
            value = c.find("m:v", NS)
            text = ""
            if value is not None:
                text = shared[int(value.text)] if c.get("t") == "s" else value.text
            table[(r, column_index(c.get("r")))] = (text, int(c.get("s", "0")))
    header = ["folder", "name", "username", "password", "urls", "note", "totp"]
    for i, h in enumerate(header):
        cell = table.get((0, i))
        check(cell is not None and cell[0] == h and bold(cell[1]), "XLSX: header cell %d %r" % (i, cell))
    for n, r in enumerate(rows, start=1):
        want = [r["folder"], r["name"], r["username"], r["password"], "\n".join(r["urls"]), r["note"], r["totp"]]
        for i, w in enumerate(want):
            text, style = table.get((n, i), ("", 0))
            check(text == w, "XLSX: cell (%d, %d) %r, want %r" % (n, i, text, w))
            if i < 6:
                check(wrapped(style), "XLSX: cell (%d, %d) not wrapped" % (n, i))
            elif text:
                check(not wrapped(style), "XLSX: totp cell wrapped")
    check(max([k[0] for k in table] + [0]) == len(rows), "XLSX: row count")
    widths = {}
    for col in sheet.findall("m:cols/m:col", NS):
        for i in range(int(col.get("min")), int(col.get("max")) + 1):
            widths[i - 1] = float(col.get("width"))
    check(sorted(widths) == [0, 1, 2, 3, 4, 5], "XLSX: widths set on %r" % sorted(widths))


def origin(url):
    try:
        parts = urlsplit(url)
    except ValueError:
        return url
    if not parts.scheme or not parts.netloc:
        return url
    return parts.scheme + "://" + parts.netloc.split("@")[-1]


def run(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def read_pdf(base, rows, date):
    path = base + ".pdf"
    info = run("pdfinfo", path)
    check(re.search(r"Page size:\s+841.89 x 595.28 pts", info) is not None, "PDF: page size\n" + info)
    pages = int(re.search(r"Pages:\s+(\d+)", info).group(1))
    fonts = {line.split()[0] for line in run("pdffonts", path).splitlines()[2:]}
    want_fonts = {"Helvetica", "Helvetica-Bold", "Courier-Bold"} | ({"Courier"} if rows else set())
    check(fonts == want_fonts, "PDF: fonts %r" % fonts)
    text_pages = run("pdftotext", "-raw", path, "-").split("\f")
    for p in range(pages):
        footer = "%d/%d - Tessaly - %s" % (p + 1, pages, date)
        check(footer in text_pages[p], "PDF: no footer %r on page %d" % (footer, p + 1))
    text = run("pdftotext", "-raw", path, "-")
    flat = re.sub(r"\s+", "", text)
    for title in ["Folder", "Name", "Username", "Password", "Urls", "Note", "Totp"]:
        check(title in text_pages[0], "PDF: title %s missing" % title)
    check(text.count("Username") == 1, "PDF: title row printed more than once")
    for r in rows:
        for value in [r["folder"], r["name"], r["username"], r["password"]]:
            shown = value.encode("cp1252", "replace").decode("cp1252")
            check(re.sub(r"\s+", "", shown) in flat, "PDF: %r not found" % value)
        for url in r["urls"]:
            check(re.sub(r"\s+", "", origin(url)) in flat, "PDF: origin of %r not found" % url)
        for line in r["note"].splitlines():
            check(re.sub(r"\s+", "", line) in flat, "PDF: note line %r not found" % line)
    if len(rows) > 100:
        check(pages > 1, "PDF: %d rows on one page" % len(rows))
    else:
        check(pages == 1, "PDF: %d pages" % pages)


def main():
    base = sys.argv[1]
    expected = json.load(open(base + ".expected.json", encoding="utf-8"))
    rows = expected["rows"]
    read_csv(base, rows)
    read_json(base, rows)
    read_xlsx(base, rows)
    read_pdf(base, rows, expected["date"])
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
