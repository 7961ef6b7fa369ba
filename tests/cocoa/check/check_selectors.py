#!/usr/bin/env python3
"""Matches the macOS back end's delegate and overriding methods against Apple's declarations
in selectors.txt. A misspelt or reshaped method still compiles and is never called on a Mac.
    check_selectors.py TABLE FILE.mm...
Prints one line per fault and exits 1 if there is any."""
import re
import sys

NULLABILITY = re.compile(r"\b(nullable|nonnull|null_unspecified|_Nullable|_Nonnull|_Null_unspecified|__nullable|__nonnull)\b")
MACROS = re.compile(r"\b(WK_SWIFT_UI_ACTOR|NS_SWIFT_UI_ACTOR)\b|\b(WK_SWIFT_ASYNC_NAME|WK_SWIFT_ASYNC|NS_SWIFT_NAME|NS_SWIFT_ASYNC)\s*\([^()]*\)")
AVAILABILITY = re.compile(r"\b(?:WK_)?API_AVAILABLE\s*\(((?:[^()]|\([^()]*\))*)\)")
DEPLOYMENT_TARGET = (11, 0)


def squeeze(text):
    text = re.sub(r"\s+", " ", text).strip()
    return re.sub(r"\s*([*()<>,^:\[\]])\s*", r"\1", text)


def balanced(text, at):
    """The index just past the parenthesis group that opens at text[at]."""
    depth = 0
    for i in range(at, len(text)):
        depth += {"(": 1, ")": -1}.get(text[i], 0)
        if depth == 0:
            return i + 1
    raise ValueError("unbalanced parentheses")


def split_top(text):
    parts, depth, start = [], 0, 0
    for i, c in enumerate(text):
        depth += c in "(<" and 1 or c in ")>" and -1 or 0
        if c == "," and depth == 0:
            parts.append(text[start:i])
            start = i + 1
    parts.append(text[start:])
    return parts


def normal_type(text):
    """A type without nullability, Swift macros, spacing or the names of block parameters."""
    text = squeeze(NULLABILITY.sub(" ", MACROS.sub(" ", text)))
    m = re.search(r"\(\^\)\(", text)
    if m:
        open_at = m.end() - 1
        close_at = balanced(text, open_at)
        args = []
        for arg in split_top(text[open_at + 1:close_at - 1]):
            arg = arg.strip()
            named = re.match(r"^(.*[\w*>\]])[ ]([A-Za-z_]\w*)$", arg) or re.match(r"^(.*[*>])([A-Za-z_]\w*)$", arg)
            args.append(named.group(1).strip() if named else arg)
        text = text[:open_at] + "(" + ",".join(args) + ")" + text[close_at:]
    return squeeze(text)


def parse(declaration):
    """(kind, return type, selector, parameter types, macOS availability) of one method."""
    text = declaration.strip().rstrip(";{").strip()
    availability = None
    m = AVAILABILITY.search(text)
    if m:
        macos = re.search(r"macos\((\d+)\.(\d+)", m.group(1))
        availability = (int(macos.group(1)), int(macos.group(2))) if macos else None
        text = AVAILABILITY.sub(" ", text)
    text = MACROS.sub(" ", text).strip()
    kind, text = text[0], text[1:].strip()
    end = balanced(text, text.index("("))
    returns = normal_type(text[text.index("(") + 1:end - 1])
    rest = text[end:].strip()
    pieces, types = [], []
    while rest:
        m = re.match(r"([A-Za-z_]\w*)\s*(:?)\s*", rest)
        if not m:
            raise ValueError(f"cannot read {declaration!r}")
        rest = rest[m.end():]
        if not m.group(2):  # a unary selector
            pieces.append(m.group(1))
            break
        pieces.append(m.group(1) + ":")
        end = balanced(rest, 0)
        types.append(normal_type(rest[1:end - 1]))
        rest = rest[end:].strip()
        name = re.match(r"[A-Za-z_]\w*\s*", rest)  # the parameter's name
        rest = rest[name.end():].strip() if name else rest
    return kind, returns, "".join(pieces), types, availability


def implementations(path):
    """{class: [(declaration, line)]} of every method defined in the file's @implementation blocks."""
    found, current = {}, None
    lines = open(path, encoding="utf-8").read().split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        m = re.match(r"@implementation\s+(\w+)", line)
        if m:
            current = m.group(1)
        elif line.startswith("@end"):
            current = None
        elif current and re.match(r"[-+]\s*\(", line):
            start, text = i, line
            while "{" not in text and i + 1 < len(lines):
                i += 1
                text += " " + lines[i]
            found.setdefault(current, []).append((text[:text.index("{")], start + 1))
        i += 1
    return found


def distance(a, b):
    row = list(range(len(b) + 1))
    for i, ca in enumerate(a, 1):
        prev, row[0] = row[0], i
        for j, cb in enumerate(b, 1):
            prev, row[j] = row[j], min(row[j] + 1, row[j - 1] + 1, prev + (ca != cb))
    return row[-1]


def main(table_path, sources):
    faults = []
    table = []
    for n, line in enumerate(open(table_path, encoding="utf-8"), 1):
        if line.strip() and not line.lstrip().startswith("#"):
            owner, protocol, declaration = (part.strip() for part in line.split("|", 2))
            table.append((owner, protocol, declaration, parse(declaration)))
    implemented = {}
    for path in sources:
        for owner, methods in implementations(path).items():
            for declaration, line in methods:
                implemented.setdefault(owner, []).append((path, line, declaration, parse(declaration)))

    apple = {entry[3][2] for entry in table}
    for owner, protocol, declaration, (kind, returns, selector, types, available) in table:
        matches = [m for m in implemented.get(owner, []) if m[3][2] == selector and m[3][0] == kind]
        if not matches:
            faults.append(f"{owner} does not implement {selector} as {protocol} declares it: {declaration}")
            continue
        path, line, _, (_, got_returns, _, got_types, got_available) = matches[0]
        where = f"{path}:{line}"
        if (got_returns, got_types) != (returns, types):
            faults.append(f"{where}: {owner} {selector} returns ({got_returns}) and takes ({', '.join(got_types)}); "
                          f"{protocol} declares ({returns}) and ({', '.join(types)})")
        if available and available > DEPLOYMENT_TARGET and got_available != available:
            faults.append(f"{where}: {owner} {selector} must be marked API_AVAILABLE(macos({available[0]}.{available[1]})) "
                          f"as {protocol} declares it")
    # A method that looks like one of Apple's but is not is a misspelling nobody will call.
    for owner, methods in implemented.items():
        own = {entry[3][2] for entry in table if entry[0] == owner}
        for path, line, _, (_, _, selector, _, _) in methods:
            if selector in own:
                continue
            for known in sorted(apple):
                first = selector.split(":")[0]
                if (":" in selector and first == known.split(":")[0] and selector not in apple) \
                        or 0 < distance(selector, known) <= 2:
                    faults.append(f"{path}:{line}: {owner} implements {selector}, which no Apple header declares "
                                  f"(did you mean {known}?); add it to {table_path} if it is Apple's")
                    break
    for fault in faults:
        print(f"check-cocoa: {fault}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2:]))
