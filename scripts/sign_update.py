#!/usr/bin/env python3
"""Makes the vendor's signing key pair and signs a new utility for the self-update.

The utility checks an Ed25519 signature of the new executable against the
public key its build carries (CMake: -DQX_UPDATE_PUBLIC_KEY=<hex>). Keep the
secret key off the update server and out of the repository.

    sign_update.py keygen --secret-key vendor.key --public-key vendor.pub
    sign_update.py control --secret-key vendor.key --version 1.0.1 \\
        --executable build/bin/qx_update --file qx_update_101 --output qx_update.INF

"control" writes the whole control file: version, file name on the
account, size, SHA-256 and signature. Upload it with the executable (under
the --file name) to the customer-update account.

Ed25519 comes from python3-cryptography (Debian), the same RFC 8032
signatures libsodium checks in the utility.
"""

import argparse
import hashlib
import os
import sys

from cryptography.hazmat.primitives import serialization
from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PrivateKey


def _raw_public(private_key):
    return private_key.public_key().public_bytes(
        serialization.Encoding.Raw, serialization.PublicFormat.Raw)


def _write_private(path, text):
    # Readable by its owner alone, from the moment it exists.
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
    with os.fdopen(fd, "w", encoding="ascii") as f:
        f.write(text)


def make_key_pair(secret_path, public_path):
    """Writes a new key pair (hex text) and returns the public key's hex."""
    key = Ed25519PrivateKey.generate()
    seed = key.private_bytes(serialization.Encoding.Raw, serialization.PrivateFormat.Raw,
                             serialization.NoEncryption())
    _write_private(secret_path, seed.hex() + "\n")
    public = _raw_public(key).hex()
    with open(public_path, "w", encoding="ascii") as f:
        f.write(public + "\n")
    return public


def load_secret(path):
    with open(path, encoding="ascii") as f:
        seed = bytes.fromhex(f.read().strip())
    if len(seed) != 32:
        raise ValueError("%s: not a secret key made by keygen" % path)
    return Ed25519PrivateKey.from_private_bytes(seed)


def control_text(secret, version, file_name, data):
    """The control file for `data` offered as `version` under `file_name`."""
    lines = [
        "; QX Update self-update control file",
        "[WebUpdate]",
        "version=" + version,
        "file=" + file_name,
        "size=%d" % len(data),
        "sha256=" + hashlib.sha256(data).hexdigest(),
        "signature=" + secret.sign(data).hex(),
    ]
    return "\r\n".join(lines) + "\r\n"


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    commands = parser.add_subparsers(dest="command", required=True)
    keygen = commands.add_parser("keygen", help="make a key pair")
    keygen.add_argument("--secret-key", required=True)
    keygen.add_argument("--public-key", required=True)
    control = commands.add_parser("control", help="sign an executable, write its control file")
    control.add_argument("--secret-key", required=True)
    control.add_argument("--version", required=True, help="the executable's own version, X.Y.Z")
    control.add_argument("--executable", required=True)
    control.add_argument("--file", required=True, help="its name on the update account")
    control.add_argument("--output", required=True, help="the control file to write")
    args = parser.parse_args(argv)

    if args.command == "keygen":
        if os.path.exists(args.secret_key):
            parser.error("%s exists; a key pair is never overwritten" % args.secret_key)
        public = make_key_pair(args.secret_key, args.public_key)
        print("public key: " + public)
        print("build with: -DQX_UPDATE_PUBLIC_KEY=" + public)
        return 0

    with open(args.executable, "rb") as f:
        data = f.read()
    text = control_text(load_secret(args.secret_key), args.version, args.file, data)
    with open(args.output, "w", encoding="ascii", newline="") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
