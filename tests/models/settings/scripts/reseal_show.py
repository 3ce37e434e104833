#!/usr/bin/env python3
"""Opens a saved show's sealed settings file with python3-cryptography,
following the construction in packages/sealmere/README.md, renames the
device, and seals the result again the same way.

usage: reseal_show.py INPUT_KEY_FILE SEALED_FILE NEW_DEVICE_NAME
Prints the document's id on success.
"""
import hashlib
import json
import os
import sys

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.hkdf import HKDF

key_file, sealed_file, name = sys.argv[1:4]
input_key = bytes.fromhex(open(key_file).read().strip())
salt = hashlib.sha256(b"app.kestrinhq.Kestrin" + b"Sealmere container salt v1").digest()
kek = HKDF(algorithm=hashes.SHA256(), length=32, salt=salt, info=b"app.kestrinhq.sealmere.kek1").derive(input_key)

container = open(sealed_file, "rb").read()
assert container[:8] == b"QMKT\x01\x01\x01\x00", "not a generation 1 container"
content_key = AESGCM(kek).decrypt(container[8:20], container[20:68], None)
plain = AESGCM(content_key).decrypt(container[68:80], container[80:], None)
document = json.loads(plain)

document["deviceInfo"]["name"] = name
plain = json.dumps(document).encode()
content_key = AESGCM.generate_key(bit_length=256)
key_nonce, nonce = os.urandom(12), os.urandom(12)
sealed = (b"QMKT\x01\x01\x01\x00" + key_nonce + AESGCM(kek).encrypt(key_nonce, content_key, None) + nonce
          + AESGCM(content_key).encrypt(nonce, plain, None))
open(sealed_file, "wb").write(sealed)
print(document["id"])
