#!/usr/bin/env python3
"""Writes the acknowledgements list of the libraries a build really links.

    acknowledgements.py OUTPUT.json BINARY...

Each BINARY and its shared libraries (ldd) are traced to their Debian packages
(dpkg -S), and each package's /usr/share/doc/<package>/copyright becomes one
entry: {"title", "license", "text"}. The list is sorted by title.
"""
import json
import os
import re
import subprocess
import sys
import unicodedata


def linked_libraries(binaries):
    # A system library named here (one a binary opens itself rather than
    # links) counts with what it links; our own binaries belong to no package.
    found = set(binaries)
    for binary in binaries:
        result = subprocess.run(["ldd", binary], capture_output=True, text=True, check=False)
        for line in result.stdout.splitlines():
            match = re.search(r"=>\s*(/\S+)", line) or re.match(r"\s*(/\S+)\s+\(", line)
            if match:
                found.add(match.group(1))
    return found


def candidates(path):
    # Merged /usr: dpkg knows a library under one of its two names.
    names = {path, os.path.realpath(path)}
    for name in list(names):
        if name.startswith("/usr/lib/"):
            names.add(name[len("/usr"):])
        elif name.startswith("/lib"):
            names.add("/usr" + name)
    return names


def packages_of(libraries):
    queries = sorted({name for library in libraries for name in candidates(library)})
    if not queries:
        return set()
    result = subprocess.run(["dpkg", "-S"] + queries, capture_output=True, text=True, check=False)
    packages = set()
    for line in result.stdout.splitlines():
        owner, _, _ = line.partition(": ")
        for package in owner.split(", "):
            packages.add(package.split(":")[0].strip())
    return packages


def licence_names(text):
    names = []
    for match in re.finditer(r"^License:\s*(\S[^\n]*)$", text, re.MULTILINE):
        name = match.group(1).strip()
        if name not in names:
            names.append(name)
    return ", ".join(names[:4])


def main():
    output, binaries = sys.argv[1], sys.argv[2:]
    entries = []
    for package in sorted(packages_of(linked_libraries(binaries))):
        path = os.path.join("/usr/share/doc", package, "copyright")
        try:
            with open(path, encoding="utf-8", errors="replace") as file:
                text = file.read()
        except OSError:
            continue
        entries.append({"title": package, "license": licence_names(text), "text": text})
    entries.sort(key=lambda entry: unicodedata.normalize("NFC", entry["title"]))
    os.makedirs(os.path.dirname(output) or ".", exist_ok=True)
    with open(output + ".tmp", "w", encoding="utf-8") as file:
        json.dump(entries, file, ensure_ascii=False, indent=1)
    os.replace(output + ".tmp", output)


if __name__ == "__main__":
    main()
