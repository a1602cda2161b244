"""JSON with one very large text value (a vault's encrypted content, tens of megabytes of Base64)
read and written without the json module walking that text a character at a time.

Whatever is not plainly safe goes the json module's way, so results and errors stay its own."""

import json

SMALL = 1 << 16  # bodies below this size are parsed whole
MAX_QUOTES = 1024  # a body with more quotes holds many small texts (an event log), not one large one

_PIECE = 1 << 16  # bytes checked at a time

# Letters: outside a text they are no JSON at all, so the parse of a body holding it succeeds
# only with it standing inside a text.
_PLACEHOLDER = "QtessalyLargeTextQ"

# Bytes a JSON text may hold as they are (json.loads unescapes a backslash and refuses a control
# character), and those json.dumps writes as they are (it escapes every byte outside printable ASCII).
_LITERAL_IN = bytes(set(range(0x20, 0x100)) - {ord("\\")})
_LITERAL_OUT = bytes(set(range(0x20, 0x7F)) - {ord("\\"), ord('"')})


def loads(raw):
    """json.loads(raw.decode("utf-8")), with its results and its errors."""
    if len(raw) >= SMALL:
        span = _largest_quoted(raw)
        if span is not None:
            value = _with_text_apart(raw, *span)
            if value is not None:
                return value
    return json.loads(raw.decode("utf-8"))


def _only(data, start, end, allowed):
    """Whether the bytes from start to end are all among `allowed`; a piece at a time, as
    translate makes room for a whole copy."""
    return not any(data[at:min(at + _PIECE, end)].translate(None, allowed) for at in range(start, end, _PIECE))


def _largest_quoted(raw):
    """(start, end) of the largest run of bytes between two consecutive quotes, or None."""
    best, quotes = None, 0
    opening = raw.find(b'"')
    while opening != -1:
        closing = raw.find(b'"', opening + 1)
        if closing == -1:
            break
        quotes += 1
        if quotes > MAX_QUOTES:
            return None
        if best is None or closing - opening > best[1] - best[0]:
            best = (opening + 1, closing)
        opening = closing
    return best if best is not None and best[1] - best[0] >= SMALL else None


def _with_text_apart(raw, start, end):
    """The value of the body with the bytes from start to end standing as a text; None when that is
    not plainly so. The rest, with a placeholder in the text's stead, goes through json.loads."""
    if not _only(raw, start, end, _LITERAL_IN):
        return None  # an escape or a control character inside
    try:
        rest = json.loads((raw[:start] + _PLACEHOLDER.encode() + raw[end:]).decode("utf-8"))
        text = str(memoryview(raw)[start:end], "utf-8")
    except (ValueError, RecursionError):  # the plain parse gives the error
        return None
    holders = _texts_holding_placeholder(rest)
    if len(holders) != 1:
        return None
    container, key = holders[0]
    if key is None or container[key] != _PLACEHOLDER:
        return None
    container[key] = text
    return rest


def _texts_holding_placeholder(value):
    """(container, key or index) of every text value holding the placeholder; (container, None) for
    a key holding it."""
    found, pending = [], [value]
    while pending:
        item = pending.pop()
        if isinstance(item, dict):
            entries = item.items()
            found += [(item, None) for key in item if _PLACEHOLDER in key]
        elif isinstance(item, list):
            entries = enumerate(item)
        else:
            continue
        for key, member in entries:
            if isinstance(member, str):
                if _PLACEHOLDER in member:
                    found.append((item, key))
            else:
                pending.append(member)
    return found


class JsonText:
    """A value already written as JSON: ASCII texts or bytes in pieces, sent as they are."""

    def __init__(self, *pieces):
        self.pieces = pieces


def stored_text(data):
    """A text read from the store as UTF-8 bytes, for a reply: between quotes as it is when
    json.dumps would write it so (Base64 is), else decoded for json.dumps as before."""
    if _only(data, 0, len(data), _LITERAL_OUT):
        return JsonText(b'"', data, b'"')
    return data.decode("utf-8")


def is_plain(text):
    """Whether json.dumps writes the text between quotes as it is."""
    return text.isascii() and not text.encode("ascii").translate(None, _LITERAL_OUT)
