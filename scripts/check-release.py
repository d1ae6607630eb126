#!/usr/bin/env python3
"""Checks the deliverables that scripts/release.sh put in dist/.

    scripts/check-release.py [--dist DIR] [--no-wine]

For each of the six modules Corvane<17|18|19><X64|X86>.dll, two checks:
  <module>: files   it is there (and nothing else that looks like a module),
                    exports exactly acrxEntryPoint and acrxGetApiVersion,
                    imports only Windows' own DLLs and its own release's host
                    DLL (acdb17, acdb18 or acdb19), carries no debug sections,
                    names its debug file by a .gnu_debuglink whose CRC is the
                    file's, and its version block's OriginalFilename is its
                    own file name;
  <module>: host    the stand-in host program of its release and
                    architecture (corvane-win-host<release>.exe of
                    build/release-<win64|win32>, run under Wine through
                    scripts/wine-run.sh) loads it, runs CORVANE over the
                    sample drawing (select, break, close) and frees it.
One more check, SHA256SUMS, that the sums file lists every file of dist/
with its right sum.

Prints one line per check ("ok   NAME" or "FAIL NAME: why") and a last line
"N passed, N failed"; exits 1 when a check failed, 2 on bad usage.
"""
import argparse
import hashlib
import os
import re
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RELEASES = ("17", "18", "19")
ARCHS = {"X64": ("x86_64-w64-mingw32", "win64"), "X86": ("i686-w64-mingw32", "win32")}
EXPORTS = {"acrxEntryPoint", "acrxGetApiVersion"}
# The Windows DLLs a module may import (lower case, without .dll).
WINDOWS_DLLS = {"kernel32", "user32", "gdi32", "gdiplus", "msimg32", "msvcrt", "ole32", "oleaut32",
                "shell32", "comctl32", "version", "advapi32", "shlwapi", "uxtheme"}


def module_names():
    return [f"Corvane{r}{a}.dll" for a in ARCHS for r in RELEASES]


def release_and_arch(name):
    """("19", "X64") for Corvane19X64.dll."""
    m = re.fullmatch(r"Corvane(\d\d)(X64|X86)\.dll", name)
    return m.group(1), m.group(2)


def run(cmd, **kw):
    return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kw)


def original_filename(data):
    """The OriginalFilename value of a PE file's version block, or None."""
    key = "OriginalFilename\0".encode("utf-16-le")
    at = data.find(key)
    if at < 0:
        return None
    at += len(key)
    while data[at:at + 2] == b"\0\0":  # the padding up to the value
        at += 2
    end = at
    while data[end:end + 2] != b"\0\0":
        end += 2
    return data[at:end].decode("utf-16-le")


def check_files(dist, name, problems):
    release, arch = release_and_arch(name)
    prefix = ARCHS[arch][0]
    path = os.path.join(dist, name)
    if not os.path.isfile(path):
        problems.append("missing")
        return
    dump = run([f"{prefix}-objdump", "-p", path])
    if dump.returncode != 0:
        problems.append("objdump failed: " + dump.stdout.strip())
        return
    # The exported names: the lines "[   0] name" of objdump's name table.
    _, _, table = dump.stdout.partition("[Ordinal/Name Pointer] Table")
    exports = set(re.findall(r"^\s*\[\s*\d+\]\s+(\S+)\s*$", table.split("\n\n", 1)[0], re.M))
    if exports != EXPORTS:
        problems.append(f"exports {sorted(exports)}, not {sorted(EXPORTS)}")
    host = "acdb" + release
    for imported in re.findall(r"DLL Name: (\S+)", dump.stdout):
        base = imported.lower()
        base = base[:-4] if base.endswith(".dll") else base
        if base != host and base not in WINDOWS_DLLS and not base.startswith("api-ms-win-"):
            problems.append(f"imports {imported}")

    headers = run([f"{prefix}-objdump", "-h", path]).stdout
    if re.search(r"\s\.debug_\w+", headers):
        problems.append("not stripped: debug sections left")
    with tempfile.TemporaryDirectory() as tmp:
        link = os.path.join(tmp, "link")
        got = run([f"{prefix}-objcopy", "--dump-section", f".gnu_debuglink={link}", path, os.path.join(tmp, "copy")])
        if got.returncode != 0 or not os.path.isfile(link):
            problems.append("no .gnu_debuglink")
        else:
            raw = open(link, "rb").read()
            linked = raw.split(b"\0", 1)[0].decode()
            crc = int.from_bytes(raw[-4:], "little")
            debug = os.path.join(dist, linked)
            if linked != name + ".debug":
                problems.append(f"debug link names {linked!r}")
            elif not os.path.isfile(debug):
                problems.append(f"debug file {linked} missing")
            else:
                data = open(debug, "rb").read()
                if zlib.crc32(data) != crc:
                    problems.append(f"debug link CRC does not match {linked}")
                if not re.search(r"\s\.debug_info\s", run([f"{prefix}-objdump", "-h", debug]).stdout):
                    problems.append(f"{linked} holds no debug information")

    found = original_filename(open(path, "rb").read())
    if found != name:
        problems.append(f"version block's OriginalFilename is {found!r}")


def check_host(dist, name, problems):
    release, arch = release_and_arch(name)
    host = os.path.join(ROOT, "build", "release-" + ARCHS[arch][1], "bin", f"corvane-win-host{release}.exe")
    if not os.path.isfile(host):
        problems.append(f"no host program {host}")
        return
    got = run([os.path.join(ROOT, "scripts", "wine-run.sh"), host, "Z:" + os.path.join(dist, name),
               "--drawing", "Z:" + os.path.join(ROOT, "samples", "sample.json"), "--pick", "all",
               "--close-boxes", "200", "--expect-pieces", "--dialog", "select,break,wait-enabled:1000,close",
               "--run", "CORVANE"], timeout=300)
    if got.returncode != 0 or re.search(r"FAILED|UNKNOWN|NOT OWNED", got.stdout):
        problems.append(f"the host program failed (exit {got.returncode}):\n" + got.stdout.strip())


def check_sums(dist, problems):
    path = os.path.join(dist, "SHA256SUMS")
    if not os.path.isfile(path):
        problems.append("missing")
        return
    listed = {}
    for line in open(path):
        m = re.match(r"^([0-9a-f]{64}) [ *](.+)$", line.rstrip("\n"))
        if not m:
            problems.append(f"bad line {line.strip()!r}")
            continue
        listed[m.group(2)] = m.group(1)
    files = sorted(f for f in os.listdir(dist) if f != "SHA256SUMS")
    if sorted(listed) != files:
        problems.append(f"lists {sorted(listed)}, dist/ holds {files}")
    for f, digest in listed.items():
        p = os.path.join(dist, f)
        if os.path.isfile(p) and hashlib.sha256(open(p, "rb").read()).hexdigest() != digest:
            problems.append(f"{f}: wrong sum")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--dist", default=os.path.join(ROOT, "dist"))
    parser.add_argument("--no-wine", action="store_true", help="skip the host program's runs")
    args = parser.parse_args()
    dist = os.path.abspath(args.dist)

    checks = []
    names = module_names()
    present = sorted(f for f in os.listdir(dist) if f.lower().endswith(".dll")) if os.path.isdir(dist) else []
    for name in names:
        checks.append((f"{name}: files", lambda p, n=name: check_files(dist, n, p)))
        if not args.no_wine:
            checks.append((f"{name}: host", lambda p, n=name: check_host(dist, n, p)))
    checks.append(("SHA256SUMS", lambda p: check_sums(dist, p)))
    checks.append(("six modules", lambda p: p.extend([] if present == sorted(names) else [f"dist/ holds {present}"])))

    passed = failed = 0
    for label, check in checks:
        problems = []
        try:
            check(problems)
        except (OSError, subprocess.SubprocessError) as e:
            problems.append(str(e))
        if problems:
            failed += 1
            print(f"FAIL {label}: " + "; ".join(problems), flush=True)
        else:
            passed += 1
            print(f"ok   {label}", flush=True)
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
