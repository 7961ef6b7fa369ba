#!/usr/bin/env python3
"""scripts/check-cocoa passes on the tree and fails on each fault below, each applied to a
copy of the tree: delegate misspellings (on a Mac such a method compiles and is never
called), API later than macOS 11.0 used outside its availability (a warning in every Mac
build, an error under -Werror), a nullable string passed where AppKit needs one, and
key-value coding on a WebKit object outside the guarded helper (it throws at launch the day
WebKit drops the key).
    check_cocoa_test.py SOURCE_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

# (what it is, file, pattern, replacement, what the failure must name)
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
    # Availability, nullability and key-value coding: what a Mac build reports.
    ("a helper taking an 11.3 class without its availability", "shell/cocoa/cocoa_downloads.mm",
     r"API_AVAILABLE\(macos\(11\.3\)\) (vantoro::EngineDownloads::Token token_of)", r"\1",
     "'WKDownload' is only available on macOS 11.3 or newer"),
    ("a 12.3 setter called without @available", "shell/cocoa/cocoa_webview.mm",
     r"if \(@available\(macOS 12\.3, \*\)\) \{\s+(\[preferences setElementFullscreenEnabled:YES\];)\s+\} else \{\s+"
     r"turn_on_unpublished\(preferences, \"fullScreenEnabled\"\);\s+\}", r"\1",
     "'setElementFullscreenEnabled:' is only available on macOS 12.3 or newer"),
    ("a 14.0 method called without @available", "shell/cocoa/cocoa_backend.mm",
     r"if \(@available\(macOS 14\.0, \*\)\) \{\s+(\[app activate\];)\s+\} else \{\s+"
     r"\[app activateIgnoringOtherApps:YES\];\s+\}", r"\1",
     "'activate' is only available on macOS 14.0 or newer"),
    ("a nullable boxed string passed where a selector name must be non-null", "shell/cocoa/cocoa_menu.mm",
     r"action:name \? NSSelectorFromString\(name\) : nil",
     "action:selector ? NSSelectorFromString(@(selector)) : nil",
     "nullable pointer 'NSString * _Nullable' to non-nullable"),
    ("a public WebKit setting set by key", "shell/cocoa/cocoa_webview.mm",
     r"\[preferences setTabFocusesLinks:settings\.tab_focuses_links\];",
     '[preferences setValue:@(settings.tab_focuses_links) forKey:@"tabFocusesLinks"];',
     "outside turn_on_unpublished"),
]

# Small files added to the copy: (what, file, text, whether check-cocoa must fail, what it must name).
AVAILABILITY_12 = """#import <AppKit/AppKit.h>
BOOL restorable(NSApplication* app) {
    return [app.delegate applicationSupportsSecureRestorableState:app];
}
"""
FIXTURES = [
    ("a 12.0-only method called without @available", "shell/cocoa/cocoa_fixture.mm", AVAILABILITY_12, True,
     "'applicationSupportsSecureRestorableState:' is only available on macOS 12.0 or newer"),
    ("the same call inside @available", "shell/cocoa/cocoa_fixture.mm",
     AVAILABILITY_12.replace("    return [app", "    if (@available(macOS 12.0, *)) return [app")
     .replace("app];\n}", "app];\n    return NO;\n}"), False, ""),
    ("key-value coding on a WebKit object in another file", "shell/cocoa/cocoa_fixture.mm",
     """#import <WebKit/WebKit.h>
void full_screen(WKPreferences* preferences) { [preferences setValue:@YES forKey:@"fullScreenEnabled"]; }
""", True, "cocoa_fixture.mm:2: void full_screen"),
]

COPIED = ["shell", "bridge", "support", "config", "tests/cocoa/check", "scripts/check-cocoa"]


def check_cocoa(root, *files):
    # The stand-in check alone: a real SDK named in the environment is not this test's.
    env = {k: v for k, v in os.environ.items() if k != "VANTORO_MACOS_SDK"}
    return subprocess.run([os.path.join(root, "scripts", "check-cocoa"), *files], cwd=root,
                          capture_output=True, text=True, env=env)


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
        for what, path, text, fails, named in FIXTURES:
            full = os.path.join(tmp, path)
            open(full, "w", encoding="utf-8").write(text)
            result = check_cocoa(tmp, path)
            output = result.stdout + result.stderr
            if not fails and result.returncode != 0:
                failures.append(f"{what} ({path}): check-cocoa fails:\n{output}")
            elif fails and result.returncode == 0:
                failures.append(f"{what} ({path}): check-cocoa passes")
            elif fails and named not in output:
                failures.append(f"{what} ({path}): check-cocoa fails without naming {named}:\n{output}")
            os.remove(full)
    for failure in failures:
        print("FAIL:", failure)
    print(f"check-cocoa: {len(TYPOS) + len(FIXTURES)} cases tried, {'failed' if failures else 'each as expected'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
