#!/usr/bin/env python3
"""Checks the container against an independent implementation of the
construction in README.md (python3-cryptography): Python opens what the
package sealed, the package opens what Python sealed, and damage is refused
with the right error.

usage: interop.py SEALMERE_TOOL INPUT_KEY_FILE
"""
import hashlib
import json
import os
import subprocess
import sys
import tempfile

from cryptography.exceptions import InvalidTag
from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.hkdf import HKDF

MAGIC = b"QMKT"
SALT_FIRST = b"app.kestrinhq.Kestrin"
SALT_SECOND = b"Sealmere container salt v1"
INFO = b"app.kestrinhq.sealmere.kek1"

failures = []
passed = 0


def check(condition, what):
    global passed
    if condition:
        passed += 1
    else:
        failures.append(what)
        print("FAILED:", what)


def key_encryption_key(input_key):
    salt = hashlib.sha256(SALT_FIRST + SALT_SECOND).digest()
    return HKDF(algorithm=hashes.SHA256(), length=32, salt=salt, info=INFO).derive(input_key)


def seal(plaintext, kek):
    content_key = AESGCM.generate_key(bit_length=256)
    key_nonce = os.urandom(12)
    wrapped = key_nonce + AESGCM(kek).encrypt(key_nonce, content_key, None)
    nonce = os.urandom(12)
    content = nonce + AESGCM(content_key).encrypt(nonce, plaintext, None)
    return MAGIC + bytes([1, 1, 1, 0]) + wrapped + content


def open_container(container, kek):
    if len(container) < 68 or container[:4] != MAGIC or container[4:7] != bytes([1, 1, 1]):
        raise ValueError("not a generation 1 container")
    wrapped = container[8:68]
    content_key = AESGCM(kek).decrypt(wrapped[:12], wrapped[12:], None)
    content = container[68:]
    return AESGCM(content_key).decrypt(content[:12], content[12:], None)


def run_tool(tool, operation, data, folder):
    source = os.path.join(folder, "in.bin")
    target = os.path.join(folder, "out.bin")
    with open(source, "wb") as f:
        f.write(data)
    if os.path.exists(target):
        os.remove(target)
    result = subprocess.run([tool, operation, source, target], capture_output=True, text=True, timeout=60)
    if result.returncode == 0:
        with open(target, "rb") as f:
            return True, f.read()
    if result.returncode == 3:
        return False, result.stdout.splitlines()[0]
    raise RuntimeError(f"{operation} failed: {result.returncode} {result.stderr}")


def main():
    tool, key_file = sys.argv[1], sys.argv[2]
    with open(key_file) as f:
        kek = key_encryption_key(bytes.fromhex(f.read().strip()))

    document = json.dumps({"id": "6C0A3F1E-9A51-4E5B-8C61-3E1F1C7D2B10", "eosConnections": [],
                           "deviceInfo": {"name": "FOH \u00e9"}}).encode()
    plaintexts = [b"", b"x", document, os.urandom(300_000)]

    with tempfile.TemporaryDirectory() as folder:
        # The package seals, Python opens.
        for plain in plaintexts:
            ok, container = run_tool(tool, "seal", plain, folder)
            check(ok, f"package seals {len(plain)} bytes")
            if not ok:
                continue
            check(len(container) == len(plain) + 96, f"container of {len(plain)} bytes is 96 longer")
            check(container[:8] == MAGIC + bytes([1, 1, 1, 0]), "header bytes")
            try:
                check(open_container(container, kek) == plain, f"Python opens {len(plain)} bytes sealed by the package")
            except (InvalidTag, ValueError) as error:
                check(False, f"Python opens {len(plain)} bytes sealed by the package: {error!r}")
            damaged = bytearray(container)
            damaged[-1] ^= 0x01
            try:
                open_container(bytes(damaged), kek)
                check(False, "Python refuses a damaged package container")
            except InvalidTag:
                check(True, "")

        # Python seals, the package opens.
        for plain in plaintexts:
            ok, opened = run_tool(tool, "open", seal(plain, kek), folder)
            check(ok and opened == plain, f"package opens {len(plain)} bytes sealed by Python ({opened!r:.60})")

        # One changed byte of a Python container, and the error the package gives.
        sealed = seal(document, kek)
        cases = [
            (0, ord("X"), "refused invalidSignature"),
            (3, ord("t"), "refused invalidSignature"),
            (4, 2, "refused unsupportedFormat 2"),
            (5, 9, "refused unsupportedAlgorithm 9"),
            (6, 2, "refused unknownGeneration 2"),
            (7, 0xFF, None),  # reserved: not examined
            (8, None, "refused normalizationFailed"),
            (40, None, "refused normalizationFailed"),
            (67, None, "refused normalizationFailed"),
            (68, None, "refused normalizationFailed"),
            (85, None, "refused normalizationFailed"),
            (len(sealed) - 1, None, "refused normalizationFailed"),
        ]
        for at, value, expected in cases:
            damaged = bytearray(sealed)
            damaged[at] = value if value is not None else damaged[at] ^ 0x20
            ok, result = run_tool(tool, "open", bytes(damaged), folder)
            if expected is None:
                check(ok and result == document, f"byte {at} changed still opens")
            else:
                check(not ok and result == expected, f"byte {at} changed gives {expected}, got {result!r:.80}")
        for size, expected in [(67, "refused truncatedData"), (68 + 27, "refused normalizationFailed"),
                               (len(sealed) - 1, "refused normalizationFailed")]:
            ok, result = run_tool(tool, "open", sealed[:size], folder)
            check(not ok and result == expected, f"cut to {size} bytes gives {expected}, got {result!r:.80}")
        ok, result = run_tool(tool, "open", sealed + b"\x00", folder)
        check(not ok and result == "refused normalizationFailed", "an added byte is refused")

    print(f"{passed} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
