#!/usr/bin/env python3
"""Checks of the packaged application: bundle property lists, icon files, the Linux install
layout and the Debian package. One check group per run:
    packaging_test.py SOURCE_DIR BUILD_DIR GROUP
"""
import os
import plistlib
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

APP_ID = "kestrine.in.vantoro"
VERSION = "27.2.0"
DESCRIPTION = "Vantoro: option chain analytics for Indian options traders"
DEB_SYNOPSIS = "option chain analytics for Indian options traders"
TEST_MAINTAINER = "Vantoro packaging test <packaging-test@example.invalid>"
ENTITLEMENTS = [
    "com.apple.security.cs.allow-jit",
    "com.apple.security.cs.allow-unsigned-executable-memory",
    "com.apple.security.network.client",
]
ENTITLEMENTS_COMMENT = ("Developer ID (direct download), not sandboxed. Hardened Runtime is on; "
                        "WKWebView's JIT needs these two.")
HICOLOR_SIZES = [16, 24, 32, 48, 64, 128, 256, 512]
ICO_SIZES = [16, 24, 32, 48, 64, 128, 256]
# icns element type -> pixel size; the masks hold the alpha of the classic elements.
ICNS_PNG = {"ic11": 32, "ic12": 64, "ic13": 256, "ic08": 256, "ic14": 512, "ic09": 512, "ic10": 1024}
ICNS_CLASSIC = {"is32": 16, "il32": 32, "ih32": 48, "it32": 128}
ICNS_MASKS = {"s8mk": 16, "l8mk": 32, "h8mk": 48, "t8mk": 128}

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(*args, env=None, cwd=None):
    return subprocess.run(args, capture_output=True, text=True, env=env, cwd=cwd)


def image_frames(path):
    """(width, height, alpha of the four corners, alpha of the centre) of every frame."""
    fmt = ("%w %h %[fx:p{0,0}.a] %[fx:p{w-1,0}.a] %[fx:p{0,h-1}.a] %[fx:p{w-1,h-1}.a] "
           "%[fx:p{w/2,h/2}.a]\\n")
    # The real ImageMagick, not any wrapper earlier on PATH.
    convert = "/usr/bin/convert" if os.path.exists("/usr/bin/convert") else "convert"
    result = run(convert, path, "-format", fmt, "info:")
    if result.returncode != 0:
        failures.append(f"{path}: ImageMagick cannot read it: {result.stderr.strip()}")
        return []
    frames = []
    for line in result.stdout.split("\n"):
        if line.strip():
            w, h, *alphas = line.split()
            frames.append((int(w), int(h), [float(a) for a in alphas]))
    return frames


def check_square_icon(path, size, label=None):
    label = label or path
    frames = image_frames(path)
    check(len(frames) == 1, f"{label}: expected one picture, found {len(frames)}")
    for w, h, alphas in frames:
        check((w, h) == (size, size), f"{label}: is {w}x{h}, claims {size}x{size}")
        check(alphas[:4] == [0.0] * 4, f"{label}: corners not fully transparent: {alphas[:4]}")
        check(alphas[4] == 1.0, f"{label}: centre not opaque")


def group_plists(source, build):
    info_path = os.path.join(build, "bundle", "Info.plist")
    raw = open(info_path, "rb").read()
    check(b"@" not in raw, f"{info_path}: an unreplaced @VARIABLE@ is left")
    info = plistlib.loads(raw)
    expected = {
        "CFBundleName": "Vantoro",
        "CFBundleDisplayName": "Vantoro",
        "CFBundleIdentifier": APP_ID,
        "CFBundleShortVersionString": VERSION,
        "CFBundleVersion": VERSION,
        "LSMinimumSystemVersion": "10.13",
        "CFBundleIconFile": "icon.icns",
        "CFBundleExecutable": "Vantoro",
        "CFBundlePackageType": "APPL",
    }
    for key, value in expected.items():
        check(info.get(key) == value, f"Info.plist {key} is {info.get(key)!r}, expected {value!r}")
    # macOS ends an app that touches the camera or microphone without saying why.
    for key in ("NSCameraUsageDescription", "NSMicrophoneUsageDescription"):
        text = info.get(key)
        check(isinstance(text, str) and text.strip().endswith(".") and len(text.split()) >= 5,
              f"Info.plist {key} is {text!r}, expected one plain sentence")

    path = os.path.join(source, "bundle", "entitlements.plist")
    entitlements = plistlib.load(open(path, "rb"))
    check(list(entitlements.items()) == [(k, True) for k in ENTITLEMENTS],
          f"entitlements are {list(entitlements.items())}, expected exactly {ENTITLEMENTS}, each true, in order")
    check(all(v is True for v in entitlements.values()), "an entitlement is not the boolean true")
    check(not any("sandbox" in k for k in entitlements), "a sandbox entitlement is present")
    tree = ET.parse(path, parser=ET.XMLParser(target=ET.TreeBuilder(insert_comments=True)))
    top = tree.getroot().find("dict")
    first = top[0] if top is not None and len(top) else None
    check(first is not None and first.tag is ET.Comment and first.text.strip() == ENTITLEMENTS_COMMENT,
          "the entitlements' first item is not the expected comment")


def icns_elements(path):
    data = open(path, "rb").read()
    check(data[:4] == b"icns", f"{path}: not an icns file")
    check(struct.unpack(">I", data[4:8])[0] == len(data), f"{path}: header length is not the file length")
    elements, at = {}, 8
    while at + 8 <= len(data):
        kind, length = struct.unpack(">4sI", data[at:at + 8])
        if length < 8 or at + length > len(data):
            failures.append(f"{path}: element {kind!r} runs past the end")
            break
        elements[kind.decode("latin-1")] = data[at + 8:at + length]
        at += length
    return elements


def group_icons(source, build):
    icons = os.path.join(source, "icons")
    for size in HICOLOR_SIZES:
        check_square_icon(os.path.join(icons, "hicolor", f"{size}x{size}", "apps", f"{APP_ID}.png"), size)

    frames = image_frames(os.path.join(icons, "icon.ico"))
    check([w for w, _, _ in frames] == ICO_SIZES, f"icon.ico holds {[(w, h) for w, h, _ in frames]}")
    for w, h, alphas in frames:
        check(w == h and alphas[:4] == [0.0] * 4 and alphas[4] == 1.0, f"icon.ico {w}x{h}: corners or centre wrong")

    elements = icns_elements(os.path.join(icons, "icon.icns"))
    expected = set(ICNS_PNG) | set(ICNS_CLASSIC) | set(ICNS_MASKS)
    check(set(elements) == expected, f"icon.icns holds {sorted(elements)}, expected {sorted(expected)}")
    with tempfile.TemporaryDirectory() as tmp:
        for kind, size in ICNS_PNG.items():
            if kind in elements:
                png = os.path.join(tmp, f"{kind}.png")
                open(png, "wb").write(elements[kind])
                check(elements[kind][:8] == b"\x89PNG\r\n\x1a\n", f"icon.icns {kind}: not PNG data")
                check_square_icon(png, size, f"icon.icns {kind}")
    for kind, size in ICNS_MASKS.items():
        mask = elements.get(kind, b"")
        check(len(mask) == size * size, f"icon.icns {kind}: {len(mask)} bytes, expected {size * size}")
        if len(mask) == size * size:
            corners = [mask[0], mask[size - 1], mask[-size], mask[-1]]
            check(corners == [0] * 4 and mask[size * (size // 2) + size // 2] == 255,
                  f"icon.icns {kind}: corners {corners} or centre wrong")

    rgba = open(os.path.join(icons, "icon-512.rgba"), "rb").read()
    check(len(rgba) == 512 * 512 * 4, f"icon-512.rgba holds {len(rgba)} bytes")


def group_icons_reproducible(source, build):
    with tempfile.TemporaryDirectory() as tmp:
        result = run(os.path.join(source, "scripts", "make-icons"), tmp)
        check(result.returncode == 0, f"make-icons failed: {result.stderr}")
        made = os.path.join(tmp, "icons")
        for dirpath, _, files in os.walk(made):
            for name in files:
                rel = os.path.relpath(os.path.join(dirpath, name), made)
                committed = os.path.join(source, "icons", rel)
                if not os.path.exists(committed):
                    failures.append(f"make-icons writes icons/{rel}, which is not committed")
                elif open(committed, "rb").read() != open(os.path.join(made, rel), "rb").read():
                    failures.append(f"icons/{rel} differs from what make-icons writes now: run scripts/make-icons")


def desktop_entry(path):
    entry = {}
    for line in open(path, encoding="utf-8"):
        if "=" in line and not line.startswith("#"):
            key, value = line.rstrip("\n").split("=", 1)
            entry[key] = value
    return entry


def group_linux_files(source, build):
    desktop = os.path.join(build, "packaging", f"{APP_ID}.desktop")
    metainfo = os.path.join(build, "packaging", f"{APP_ID}.metainfo.xml")
    result = run("desktop-file-validate", desktop)
    check(result.returncode == 0 and not result.stdout.strip(),
          f"desktop-file-validate: {result.stdout}{result.stderr}")
    entry = desktop_entry(desktop)
    for key, value in {"Type": "Application", "Name": "Vantoro", "Comment": DESCRIPTION, "Exec": "vantoro",
                       "Icon": APP_ID, "Categories": "Finance;Office;"}.items():
        check(entry.get(key) == value, f"desktop entry {key} is {entry.get(key)!r}, expected {value!r}")
    result = run("appstreamcli", "validate", "--no-net", "--pedantic", metainfo)
    check(result.returncode == 0, f"appstreamcli validate: {result.stdout}{result.stderr}")
    root = ET.parse(metainfo).getroot()
    check(root.findtext("id") == APP_ID, "metainfo id")
    check(root.find("launchable").text == f"{APP_ID}.desktop", "metainfo launchable")
    check(root.find("releases/release").get("version") == VERSION, "metainfo release version")


def installed_files(prefix):
    files = {"bin/vantoro", f"share/applications/{APP_ID}.desktop", f"share/metainfo/{APP_ID}.metainfo.xml",
             f"share/icons/hicolor/scalable/apps/{APP_ID}.svg", "share/man/man1/vantoro.1.gz",
             "share/doc/vantoro/copyright"}
    files |= {f"share/icons/hicolor/{n}x{n}/apps/{APP_ID}.png" for n in HICOLOR_SIZES}
    return {os.path.join(prefix, f) for f in files}


def group_install(source, build):
    with tempfile.TemporaryDirectory() as root:
        result = run("cmake", "--install", build, "--prefix", "/usr", env=dict(os.environ, DESTDIR=root))
        check(result.returncode == 0, f"cmake --install failed: {result.stdout}{result.stderr}")
        for path in sorted(installed_files("usr")):
            full = os.path.join(root, path)
            check(os.path.isfile(full), f"install holds no {path}")
        binary = os.path.join(root, "usr/bin/vantoro")
        check(os.access(binary, os.X_OK), "usr/bin/vantoro is not executable")
        icon = os.path.join(root, f"usr/share/icons/hicolor/512x512/apps/{APP_ID}.png")
        committed = os.path.join(source, "icons", "hicolor", "512x512", "apps", f"{APP_ID}.png")
        check(os.path.isfile(icon) and open(icon, "rb").read() == open(committed, "rb").read(),
              "installed 512 icon differs from the committed one")
        # The installed tree as a whole: metainfo, its desktop entry and its icons agree.
        result = run("appstreamcli", "validate-tree", "--no-net", root)
        check(result.returncode == 0, f"appstreamcli validate-tree: {result.stdout}{result.stderr}")


def cache_value(build, name):
    for line in open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8"):
        if line.startswith(name + ":"):
            return line.rstrip("\n").split("=", 1)[1]
    return ""


def build_deb(build, out):
    """Runs cpack into `out`; returns (path of the .deb or None, the Maintainer it was given).

    The maintainer is the packager's setting. A build without one cannot be packaged; the
    tests then check that refusal and package with a stand-in address of the reserved
    .invalid domain, which reaches no one."""
    config = os.path.join(build, "CPackConfig.cmake")
    maintainer = cache_value(build, "VANTORO_PACKAGE_MAINTAINER")
    extra = []
    if not maintainer:
        result = run("cpack", "-G", "DEB", "-B", out, "--config", config)
        check(result.returncode != 0 and "VANTORO_PACKAGE_MAINTAINER" in result.stdout + result.stderr,
              f"cpack without a maintainer did not refuse by naming the setting: {result.stdout}{result.stderr}")
        maintainer = TEST_MAINTAINER
        extra = ["-D", f"CPACK_DEBIAN_PACKAGE_MAINTAINER={maintainer}"]
    result = run("cpack", "-G", "DEB", "-B", out, "--config", config, *extra)
    check(result.returncode == 0, f"cpack failed: {result.stdout}{result.stderr}")
    debs = [f for f in os.listdir(out) if f.endswith(".deb")]
    if len(debs) != 1:
        failures.append(f"cpack made {debs}")
        return None, maintainer
    return os.path.join(out, debs[0]), maintainer


def group_deb(source, build):
    with tempfile.TemporaryDirectory() as out:
        deb, maintainer = build_deb(build, out)
        if not deb:
            return
        fields = {}
        for name in ("Package", "Version", "Architecture", "Depends", "Maintainer", "Description"):
            fields[name] = run("dpkg-deb", "-f", deb, name).stdout.strip()
        check(fields["Maintainer"] == maintainer, f"Maintainer is {fields['Maintainer']!r}, expected {maintainer!r}")
        check(fields["Description"].split("\n")[0] == DEB_SYNOPSIS,
              f"the synopsis is {fields['Description'].splitlines()[:1]}, expected {DEB_SYNOPSIS!r}")
        check(fields["Package"] == "vantoro", f"Package is {fields['Package']!r}")
        check(fields["Version"] == VERSION, f"Version is {fields['Version']!r}")
        check(fields["Architecture"] == run("dpkg", "--print-architecture").stdout.strip(),
              f"Architecture is {fields['Architecture']!r}")
        depends = {re.split(r"[ (]", d.strip())[0] for d in fields["Depends"].split(",") if d.strip()}
        # Package names of the libraries the executable links, as dpkg-shlibdeps found them.
        for library in ("libgtk-4-1", "libwebkitgtk-6.0-4", "libc6", "libstdc++6"):
            check(any(d == library or d.startswith(library + "t64") for d in depends),
                  f"Depends lacks {library}: {fields['Depends']}")
        listing = run("dpkg-deb", "-c", deb).stdout
        paths = {line.split()[-1].lstrip(".") for line in listing.splitlines() if line.strip()}
        for path in installed_files("/usr"):
            check(path in paths, f"the package holds no {path}")
        # Unpacked into a throwaway root, the executable is there and runnable by the loader.
        unpacked = os.path.join(out, "root")
        check(run("dpkg-deb", "-x", deb, unpacked).returncode == 0, "dpkg-deb -x failed")
        binary = os.path.join(unpacked, "usr/bin/vantoro")
        check(os.access(binary, os.X_OK), "unpacked usr/bin/vantoro is not executable")
        missing = [l for l in run("ldd", binary).stdout.splitlines() if "not found" in l]
        check(not missing, f"unpacked executable misses libraries: {missing}")
        # The changelog is Debian's, for this version, signed by the package's maintainer.
        changelog = os.path.join(unpacked, "usr/share/doc/vantoro/changelog.gz")
        check(os.path.isfile(changelog), "the package holds no usr/share/doc/vantoro/changelog.gz")
        if os.path.isfile(changelog):
            result = run("dpkg-parsechangelog", "-l", changelog, "-S", "Version")
            check(result.stdout.strip() == VERSION, f"changelog version: {result.stdout}{result.stderr}")
            result = run("dpkg-parsechangelog", "-l", changelog, "-S", "Maintainer")
            check(result.stdout.strip() == maintainer, f"changelog maintainer: {result.stdout}{result.stderr}")


def group_lintian(source, build):
    # Errors and warnings fail (lintian leaves out what an override the package ships
    # explains). In a Release build, the packaged one, any hardening tag fails as well.
    release = cache_value(build, "CMAKE_BUILD_TYPE") == "Release"
    with tempfile.TemporaryDirectory() as out:
        deb, _ = build_deb(build, out)
        if not deb:
            return
        result = run("lintian", "--no-cfg", "--ignore-lintian-env", "--fail-on", "none", "--display-info",
                     "--show-overrides", deb)
        check(result.returncode == 0, f"lintian did not run: {result.stdout}{result.stderr}")
        tags = [l for l in result.stdout.splitlines() if re.match(r"^[A-Z]: vantoro", l)]
        for line in tags:
            level, tag = line[0], line.split()[2]
            if level in "EW":
                failures.append(f"lintian: {line}")
            elif release and tag.startswith("hardening-"):
                failures.append(f"lintian (Release build): {line}")
        print("\n".join(tags) or "lintian: no tags")
        if not release:
            print("hardening tags not checked: the hardening flags are the Release build's")


def group_macos_script(source, build):
    script = os.path.join(source, "scripts", "package-macos")
    result = run(script, "--help")
    check(result.returncode == 0, "package-macos --help failed")
    for command in ("codesign -dvvv", "codesign -d --entitlements", "spctl --assess", "check-macos-libraries",
                    "xcrun notarytool submit", "xcrun stapler staple", "VANTORO_NOTARY_PROFILE", "VANTORO_MACOS_ARCHS",
                    ".github/workflows/macos.yml"):
        check(command in result.stdout, f"package-macos --help does not show {command}")
    # The identity is a setting; without a Developer ID one the script refuses before doing anything.
    for identity in (None, "", "-", "Apple Development: Someone (TEAM123456)"):
        env = {k: v for k, v in os.environ.items() if k != "VANTORO_SIGN_IDENTITY"}
        if identity is not None:
            env["VANTORO_SIGN_IDENTITY"] = identity
        result = run(script, "--build", os.path.join(build, "unused"), env=env)
        check(result.returncode == 2 and "VANTORO_SIGN_IDENTITY" in result.stderr,
              f"package-macos with identity {identity!r}: exit {result.returncode}, {result.stderr.strip()}")
    # Notarisation credentials are all or nothing.
    env = dict(os.environ, VANTORO_SIGN_IDENTITY="Developer ID Application: Someone (TEAM123456)",
               VANTORO_NOTARY_APPLE_ID="someone@example.com")
    env.pop("VANTORO_NOTARY_PROFILE", None)
    result = run(script, "--build", os.path.join(build, "unused"), env=env)
    check(result.returncode == 2 and "VANTORO_NOTARY_TEAM_ID" in result.stderr,
          f"package-macos with half the notary settings: exit {result.returncode}, {result.stderr.strip()}")
    # Architectures: x86-64 alone (the default) or with arm64; anything else is refused up front.
    env = dict(os.environ, VANTORO_SIGN_IDENTITY="Developer ID Application: Someone (TEAM123456)")
    for name in ("VANTORO_NOTARY_PROFILE", "VANTORO_NOTARY_APPLE_ID", "VANTORO_NOTARY_TEAM_ID", "VANTORO_NOTARY_PASSWORD"):
        env.pop(name, None)
    for archs in ("arm64", "i386", "x86_64;arm64", "x86_64 x86_64"):
        env["VANTORO_MACOS_ARCHS"] = archs
        result = run(script, "--build", os.path.join(build, "unused"), env=env)
        check(result.returncode == 2 and "VANTORO_MACOS_ARCHS" in result.stderr,
              f"package-macos with VANTORO_MACOS_ARCHS={archs!r}: exit {result.returncode}, {result.stderr.strip()}")

    # The linked-library check, on captured otool -L listings.
    check_libraries = os.path.join(source, "scripts", "check-macos-libraries")
    listings = os.path.join(source, "tests", "packaging", "otool")
    result = run(check_libraries, "--otool-output", os.path.join(listings, "system-only.txt"))
    check(result.returncode == 0, f"check-macos-libraries refuses a system-only listing: {result.stderr.strip()}")
    result = run(check_libraries, "--otool-output", os.path.join(listings, "package-manager-brotli.txt"))
    named = [line for line in result.stderr.splitlines() if "outside /usr/lib and /System" in line]
    check(result.returncode == 1 and len(named) == 2
          and "/usr/local/opt/brotli/lib/libbrotlidec.1.dylib" in named[0] and "@rpath/libbrotlicommon" in named[1],
          f"check-macos-libraries on a package manager's Brotli: exit {result.returncode}, {result.stderr.strip()}")
    with tempfile.NamedTemporaryFile("w", suffix=".txt") as empty:
        result = run(check_libraries, "--otool-output", empty.name)
        check(result.returncode == 1, "check-macos-libraries passes a listing with no libraries")
    # A universal executable: each slice is checked, and a fault names its slice.
    result = run(check_libraries, "--otool-output", os.path.join(listings, "universal-arm64-brotli.txt"))
    named = [line for line in result.stderr.splitlines() if "outside /usr/lib and /System" in line]
    check(result.returncode == 1 and len(named) == 1 and "arm64 links /opt/homebrew/opt/brotli/lib/libbrotlidec" in named[0],
          f"check-macos-libraries on a universal listing whose arm64 slice links Brotli: exit {result.returncode}, "
          f"{result.stderr.strip()}")
    with tempfile.NamedTemporaryFile("w", suffix=".txt") as listing:
        clean = open(os.path.join(listings, "system-only.txt")).read().splitlines()[1:]
        listing.write("\n".join(["Vantoro (architecture x86_64):", *clean, "Vantoro (architecture arm64):"]) + "\n")
        listing.flush()
        result = run(check_libraries, "--otool-output", listing.name)
        check(result.returncode == 1 and "no libraries for arm64" in result.stderr,
              f"check-macos-libraries passes a slice with no libraries: exit {result.returncode}, {result.stderr.strip()}")


GROUPS = {
    "plists": group_plists,
    "icons": group_icons,
    "icons_reproducible": group_icons_reproducible,
    "linux_files": group_linux_files,
    "install": group_install,
    "deb": group_deb,
    "lintian": group_lintian,
    "macos_script": group_macos_script,
}

if __name__ == "__main__":
    source, build, group = sys.argv[1:4]
    GROUPS[group](source, build)
    for failure in failures:
        print("FAIL:", failure)
    print(f"{group}: {'failed' if failures else 'passed'}")
    sys.exit(1 if failures else 0)
