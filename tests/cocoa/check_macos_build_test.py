#!/usr/bin/env python3
"""scripts/check-macos-build fails, naming the fault, on each fault below, applied in turn to
one copy of the tree (so after the first full build each one rebuilds little): a call of a C
function macOS does not have, a WebKit class the SDK's WebKit does not export, a slice linked
against a library outside the system, and a nullable result passed where AppKit needs a
value. Needs a macOS SDK in VANTORO_MACOS_SDK (and what the check reads besides); without one
it is skipped, and says so.
    check_macos_build_test.py SOURCE_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77

# A library of a package manager, as a link stub: what a slice would load from outside the system.
OUTSIDE_LIBRARY = "/opt/homebrew/opt/icu4c/lib/libicuuc.74.dylib"
OUTSIDE_STUB = f"""--- !tapi-tbd
tbd-version:     4
targets:         [ x86_64-macos, arm64-macos ]
install-name:    '{OUTSIDE_LIBRARY}'
current-version: 74.2
exports:
  - targets:         [ x86_64-macos, arm64-macos ]
    symbols:         [ _u_errorName_74 ]
...
"""


def add_to_executable(source):
    """An edit of the top-level CMakeLists.txt that builds SOURCE into the executable itself,
    where every object is linked, unlike the core's static libraries."""
    return ("CMakeLists.txt", r"\Z", f"\ntarget_sources(vantoro PRIVATE {source})\n")


# (what, files written, edits (file, pattern, replacement), what the failure must name)
FAULTS = [
    ("a call of pipe2, which macOS's C library lacks",
     {"src/fixture_pipe.cpp": 'extern "C" int pipe2(int*, int);\n'
                              "int fixture_pipe(int* fds) { return pipe2(fds, 0); }\n"},
     [add_to_executable("src/fixture_pipe.cpp")],
     ["the link left undefined symbols", "pipe2"]),
    ("a WebKit class of a later macOS, declared by hand",
     {"src/fixture_class.mm": "#import <WebKit/WebKit.h>\n"
                              "@interface WKWebExtensionController : NSObject\n@end\n"
                              "Class fixture_class(void) { return [WKWebExtensionController class]; }\n"},
     [add_to_executable("src/fixture_class.mm")],
     ["the link left undefined symbols", "WKWebExtensionController"]),
    ("a package manager's ICU linked into every slice",
     {"icuuc.tbd": OUTSIDE_STUB},
     [("CMakeLists.txt", r"\Z", "\ntarget_link_libraries(vantoro PRIVATE ${PROJECT_SOURCE_DIR}/icuuc.tbd)\n")],
     [f"links {OUTSIDE_LIBRARY}, which is outside /usr/lib and /System",
      "a slice links a library outside /usr/lib and /System"]),
    ("AppKit's nullable event posted unchecked",
     {},
     [("shell/cocoa/cocoa_backend.mm", r"if \(wake\) (\[app postEvent:wake atStart:YES\];)", r"\1")],
     ["Nullable pointer is passed to a callee that requires a non-null",
      "the static analyzer reports on cocoa_backend.mm"]),
]


def copy_tree(source, copy):
    def ignore(folder, names):
        if os.path.samefile(folder, source):
            return [n for n in names if n.startswith("build") or n in (".git", "out")]
        return [n for n in names if n in ("node_modules", "vendor", "__pycache__")]
    shutil.copytree(source, copy, ignore=ignore, symlinks=True)


def main(source):
    if not os.environ.get("VANTORO_MACOS_SDK"):
        print("check_macos_build_test: skipped: VANTORO_MACOS_SDK names no macOS SDK")
        return SKIPPED
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        tree, out = os.path.join(tmp, "tree"), os.path.join(tmp, "out")
        copy_tree(source, tree)
        for what, files, edits, named in FAULTS:
            originals = {}
            for path, pattern, replacement in edits:
                full = os.path.join(tree, path)
                text = originals.setdefault(path, open(full, encoding="utf-8").read())
                changed, count = re.subn(pattern, replacement, text)
                if count != 1:
                    failures.append(f"{what}: the pattern matches {count} times in {path}; update this test")
                    break
                open(full, "w", encoding="utf-8").write(changed)
            else:
                for path, text in files.items():
                    open(os.path.join(tree, path), "w", encoding="utf-8").write(text)
                result = subprocess.run([os.path.join(tree, "scripts", "check-macos-build"), out],
                                        capture_output=True, text=True)
                output = result.stdout + result.stderr
                if result.returncode == 0:
                    failures.append(f"{what}: check-macos-build passes:\n{output}")
                else:
                    missing = [n for n in named if n not in output]
                    if missing:
                        failures.append(f"{what}: check-macos-build fails without naming {missing}:\n{output}")
                    else:
                        reasons = [line for line in output.splitlines() if "FAILED:" in line or "which is outside" in line]
                        print(f"check_macos_build_test: {what}: caught", *reasons, sep="\n    ")
            for path, text in originals.items():
                open(os.path.join(tree, path), "w", encoding="utf-8").write(text)
            for path in files:
                if os.path.exists(os.path.join(tree, path)):
                    os.remove(os.path.join(tree, path))
    for failure in failures:
        print("FAIL:", failure)
    print(f"check_macos_build_test: {len(FAULTS)} faults tried, {'failed' if failures else 'each caught'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
