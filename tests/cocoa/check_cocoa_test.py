#!/usr/bin/env python3
"""scripts/check-cocoa passes on the tree and fails on each delegate misspelling below,
each applied to a copy of the tree: on a Mac such a method compiles and is never called.
    check_cocoa_test.py SOURCE_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

# (what it is, file, pattern, replacement, selector the failure must name)
TYPOS = [
    ("a letter left out of a navigation delegate method", "shell/cocoa/cocoa_navigation.mm",
     r"didCommitNavigation:\(WKNavigation\*\)navigation \{", "didCommitNavigaton:(WKNavigation*)navigation {",
     "webView:didCommitNavigation:"),
    ("a letter left out of a window delegate method", "shell/cocoa/cocoa_window_delegate.mm",
     r"windowShouldClose:\(NSWindow\*\)sender \{", "windowShouldClos:(NSWindow*)sender {",
     "windowShouldClose:"),
    ("selector pieces swapped", "shell/cocoa/cocoa_navigation.mm",
     r"decidePolicyForNavigationAction:\(WKNavigationAction\*\)navigationAction\s+"
     r"decisionHandler:\(void \(\^\)\(WKNavigationActionPolicy\)\)decisionHandler \{",
     "decisionHandler:(void (^)(WKNavigationActionPolicy))decisionHandler\n"
     "    decidePolicyForNavigationAction:(WKNavigationAction*)navigationAction {",
     "webView:decidePolicyForNavigationAction:decisionHandler:"),
    ("two letters swapped in the script message handler", "shell/cocoa/cocoa_script_messages.mm",
     r"didReceiveScriptMessage:\(WKScriptMessage\*\)message \{", "didRecieveScriptMessage:(WKScriptMessage*)message {",
     "userContentController:didReceiveScriptMessage:"),
    ("a drag method of an optional protocol misnamed", "shell/cocoa/cocoa_drag.mm",
     r"- \(void\)draggingExited:", "- (void)draggingExit:",
     "draggingExited:"),
    # Not a misspelling: a method Apple adds after 11.0 implemented without its availability.
    ("a later method without its availability", "shell/cocoa/cocoa_ui.mm",
     r"\)\)decisionHandler\s+API_AVAILABLE\(macos\(12\.0\)\) \{", "))decisionHandler {",
     "webView:requestMediaCapturePermissionForOrigin:initiatedByFrame:type:decisionHandler:"),
]

COPIED = ["shell", "bridge", "support", "config", "scripts/check-cocoa"]


def check_cocoa(root, *files):
    return subprocess.run([os.path.join(root, "scripts", "check-cocoa"), *files], cwd=root,
                          capture_output=True, text=True)


def main(source):
    failures = []
    result = check_cocoa(source)
    if result.returncode != 0:
        failures.append(f"check-cocoa fails on the tree itself:\n{result.stdout}{result.stderr}")
    with tempfile.TemporaryDirectory() as tmp:
        for item in COPIED:
            src, dst = os.path.join(source, item), os.path.join(tmp, item)
            if os.path.isdir(src):
                shutil.copytree(src, dst)
            else:
                os.makedirs(os.path.dirname(dst), exist_ok=True)
                shutil.copy2(src, dst)
        for what, path, pattern, replacement, selector in TYPOS:
            full = os.path.join(tmp, path)
            original = open(full, encoding="utf-8").read()
            typo, count = re.subn(pattern, replacement, original)
            if count != 1:
                failures.append(f"{what}: the pattern matches {count} times in {path}; update this test")
                continue
            open(full, "w", encoding="utf-8").write(typo)
            result = check_cocoa(tmp, path)
            output = result.stdout + result.stderr
            if result.returncode == 0:
                failures.append(f"{what} ({path}): check-cocoa passes")
            elif selector not in output:
                failures.append(f"{what} ({path}): check-cocoa fails without naming {selector}:\n{output}")
            open(full, "w", encoding="utf-8").write(original)
    for failure in failures:
        print("FAIL:", failure)
    print(f"check-cocoa: {len(TYPOS)} faults tried, {'failed' if failures else 'each caught'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
