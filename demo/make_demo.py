#!/usr/bin/python3
"""Builds the demo: what the demo update server offers, and a store's POS
drive in a Wine prefix that the utility can update from it.

  make_demo.py --out DIR [--utility FILE] [--utility-version X.Y.Z]
               [--secret-key FILE] [--pos-version 2.9.6] [--sys-type 1]
               [--prefix-only]

DIR/server/update   the customer-update account's folder:
                    relnote.txt, patchnote.txt, version.ini,
                    patch295.zip, version300.zip, qx_update.INF
                    (and the utility's own executable as qx_update when
                    --utility is given: the control file describes it,
                    signed with --secret-key, the demo key that the run
                    command makes and builds the utility with)
DIR/server/upload   the data-upload account's folder (empty)
DIR/prefix          (only this with --prefix-only) a Wine prefix: dosdevices/c: -> ../drive_c, and the POS
                    in drive_c/vintaro: vintaro.exe (a Windows executable
                    with the FileVersion --pos-version), config.dbf whose
                    sys_type is --sys-type, and no update.dbf

The POS executables are real PE images built by mingw-w64 (windres and
gcc), the tables are written by the dbf module, the archives by Info-ZIP
zip. Run with /usr/bin/python3 (the interpreter that has the dbf module).
"""
import argparse
import datetime
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile

WINDRES = "x86_64-w64-mingw32-windres"
GCC = "x86_64-w64-mingw32-gcc-posix"

# The server's newest POS version and the Party/Smoke ceiling it names.
CURRENT = "3.0.0"
PARTY_STOP = 295
PATCH_VERSION = "2.9.5"

POS_MAIN_C = r"""
#include <windows.h>
/* Stands in for the POS program: it only says which version it is. */
int WINAPI WinMain(HINSTANCE h, HINSTANCE p, LPSTR cmd, int show) {
  (void)h; (void)p; (void)cmd; (void)show;
  MessageBoxA(NULL, "Vintaro POS " VERSION_TEXT "\n(demo build)", "Vintaro POS", MB_OK);
  return 0;
}
"""


def version_quad(text):
    parts = [str(int(p)) for p in text.split(".")]
    return ",".join((parts + ["0"] * 4)[:4])


def version_rc(version, description, original_name):
    return f"""1 VERSIONINFO
FILEVERSION {version_quad(version)}
PRODUCTVERSION {version_quad(version)}
FILEFLAGSMASK 0x3f
FILEFLAGS 0x0
FILEOS 0x40004
FILETYPE 0x1
FILESUBTYPE 0x0
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "040904E4"
    BEGIN
      VALUE "CompanyName", "Vintaro Retail Systems\\0"
      VALUE "FileDescription", "{description}\\0"
      VALUE "FileVersion", "{version}\\0"
      VALUE "InternalName", "{original_name}\\0"
      VALUE "LegalCopyright", "Demo build, not for sale\\0"
      VALUE "OriginalFilename", "{original_name}\\0"
      VALUE "ProductName", "Vintaro POS\\0"
      VALUE "ProductVersion", "{version}\\0"
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x409, 1252
  END
END
"""


def build_pe(version, output, description="Vintaro point of sale", name="vintaro.exe"):
    """A real Windows GUI executable whose version resource carries
    `version` as FileVersion in the 040904E4 string block."""
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "main.c")
        with open(source, "w", encoding="ascii") as f:
            f.write(POS_MAIN_C)
        rc = os.path.join(tmp, "version.rc")
        with open(rc, "w", encoding="ascii") as f:
            f.write(version_rc(version, description, name))
        obj = os.path.join(tmp, "version.o")
        subprocess.run([WINDRES, rc, "-O", "coff", "-o", obj], check=True)
        exe = os.path.join(tmp, "out.exe")
        subprocess.run([GCC, "-Os", "-s", "-mwindows", f'-DVERSION_TEXT="{version}"',
                        "-o", exe, source, obj], check=True)
        shutil.copyfile(exe, output)


def write_config_table(folder, sys_type):
    import dbf  # python3-dbf: an independent dBase writer
    table = dbf.Table(os.path.join(folder, "config"),
                      "sys_type N(2,0); store_name C(30); lanes N(2,0)",
                      dbf_type="db3")
    table.open(dbf.READ_WRITE)
    table.append((sys_type, "Demo Wine & Spirits", 2))
    table.close()


def write_text(path, text):
    # The POS and its notes are Windows files: CR LF line ends.
    with open(path, "w", encoding="ascii", newline="\r\n") as f:
        f.write(text)


RELNOTE = """Vintaro POS - Release Notes
Version 3.0.0                                     Released {date}
==================================================================

Before you install
  * Close Vintaro on ALL registers and the back-office PC.
  * Run the update from one machine only; the others pick it up
    from the shared POS folder.
  * Do not run updates on Friday, Saturday or Sunday unless Vintaro
    POS support has given you an override code.

New in 3.0.0
  * Age check: the scanner now reads the birth date from the 2D
    barcode of a driver's licence and shows the customer's age in
    large type on the register screen.
  * Case pricing: a case discount can be set per product family;
    mixed cases of wine are counted together.
  * End of day: the Z report prints totals per tender type and per
    department on one page.
  * Inventory: the receiving screen accepts vendor invoice files in
    the new CSV layout.

Fixed in 3.0.0
  * A return of a deposit item no longer refunds the deposit twice.
  * The customer display shows the right total after a price override.
  * Gift card balances over $999.99 print in full on the receipt.
  * The back-office PC no longer locks the item file during reports.

Notes
  * Your settings, items and sales history are kept.
  * After the update, each register shows version 3.0.0 on the
    log-in screen.

Questions: call Vintaro POS support. Have your store number ready.
"""

PATCHNOTE = """Vintaro POS - Patch 2.9.5
==================================================================

This patch brings Party/Smoke stores, and liquor stores running a
version older than 2.9.5, to version 2.9.5. Liquor stores must be
on 2.9.5 before they can take the full update to 3.0.0.

Before you install
  * Close Vintaro on ALL registers and the back-office PC.
  * Do not run the patch on Friday, Saturday or Sunday unless Vintaro
    POS support has given you an override code.

Changes in 2.9.5
  * Tobacco sales: the age prompt cannot be skipped any more.
  * The register no longer freezes when the receipt printer runs
    out of paper during a sale.
  * Sales tax rounding follows the new state rule (round half up
    per line).
  * Lottery payouts are kept out of the department totals.

Questions: call Vintaro POS support. Have your store number ready.
"""

README300 = """Vintaro POS 3.0.0
The files in this folder were installed by the QX Update utility.
See the release notes in the utility's window for what changed.
"""

RECEIPT_FORM = """; Receipt layout, 40 columns
HEADER   "{store}"
HEADER   "Thank you for shopping with us"
LINE     ITEM_NAME 24 LEFT, QTY 4 RIGHT, AMOUNT 10 RIGHT
FOOTER   "Must be 21 to purchase alcohol"
FOOTER   "Keep your receipt for returns"
"""

DAILY_REPORT = """; End of day report, version {version}
TITLE    "Z Report"
SECTION  TENDERS   BY TENDER_TYPE   SUM AMOUNT
SECTION  DEPTS     BY DEPARTMENT    SUM AMOUNT, COUNT
SECTION  TAX       BY TAX_RATE      SUM TAX
"""


def make_archive(tree_root, archive):
    """Info-ZIP zip, as the vendor's build machine would make it: paths
    stored below the drive root (vintaro/...)."""
    if os.path.exists(archive):
        os.remove(archive)
    subprocess.run(["zip", "-q", "-r", "-X", archive, "vintaro"], cwd=tree_root, check=True)


def pos_tree(root, version, with_extras):
    folder = os.path.join(root, "vintaro")
    os.makedirs(os.path.join(folder, "forms"), exist_ok=True)
    os.makedirs(os.path.join(folder, "reports"), exist_ok=True)
    build_pe(version, os.path.join(folder, "vintaro.exe"))
    write_text(os.path.join(folder, "forms", "receipt.frm"),
               RECEIPT_FORM.format(store="DEMO WINE & SPIRITS"))
    write_text(os.path.join(folder, "reports", "daily.rpt"), DAILY_REPORT.format(version=version))
    if with_extras:
        write_text(os.path.join(folder, "readme300.txt"), README300)


def project_version(source_root):
    with open(os.path.join(source_root, "CMakeLists.txt"), encoding="utf-8") as f:
        m = re.search(r"project\(\s*qx_update\s+VERSION\s+([0-9.]+)", f.read())
    return m.group(1) if m else "1.0.0"


def control_file(utility, version, update_dir, secret_key=None):
    """qx_update.INF: the utility the server offers. It names the running
    utility's own version, so the demo offers no newer one and the
    start-up check goes straight to the POS check. With a secret key it is
    signed as the vendor signs it (scripts/sign_update.py)."""
    path = os.path.join(update_dir, "qx_update.INF")
    if utility and secret_key:
        shutil.copyfile(utility, os.path.join(update_dir, "qx_update"))
        scripts = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                               "scripts")
        sys.path.insert(0, scripts)
        import sign_update  # noqa: E402 (the vendor's own script)
        with open(utility, "rb") as f:
            data = f.read()
        text = sign_update.control_text(sign_update.load_secret(secret_key), version,
                                        "qx_update", data)
        with open(path, "w", encoding="ascii", newline="") as f:
            f.write(text)
        return
    lines = ["; QX Update self-update control file", "[WebUpdate]", f"version={version}"]
    if utility:
        shutil.copyfile(utility, os.path.join(update_dir, "qx_update"))
        with open(utility, "rb") as f:
            data = f.read()
        lines += ["file=qx_update", f"size={len(data)}",
                  f"sha256={hashlib.sha256(data).hexdigest()}"]
    with open(path, "w", encoding="ascii", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--out", required=True)
    p.add_argument("--utility", help="the built qx_update executable")
    p.add_argument("--utility-version", help="its version (default: the project's)")
    p.add_argument("--secret-key", help="the demo signing key the utility was built for")
    p.add_argument("--pos-version", default="2.9.6")
    p.add_argument("--sys-type", type=int, default=1)
    p.add_argument("--prefix-only", action="store_true")
    args = p.parse_args()

    out = os.path.abspath(args.out)
    server = os.path.join(out, "server")
    update_dir = os.path.join(server, "update")
    upload_dir = os.path.join(server, "upload")
    prefix = os.path.join(out, "prefix")
    # A fresh demo every time: the store has not been updated yet.
    shutil.rmtree(prefix, ignore_errors=True)
    if not args.prefix_only:
        shutil.rmtree(server, ignore_errors=True)
        make_server(update_dir, upload_dir, args)
    make_store(prefix, args)
    return 0


def make_server(update_dir, upload_dir, args):
    here = os.path.dirname(os.path.abspath(__file__))
    os.makedirs(update_dir)
    os.makedirs(upload_dir)

    date = datetime.date.today().strftime("%B %d, %Y")
    write_text(os.path.join(update_dir, "relnote.txt"), RELNOTE.format(date=date))
    write_text(os.path.join(update_dir, "patchnote.txt"), PATCHNOTE)
    current_no = int(CURRENT.replace(".", ""))
    write_text(os.path.join(update_dir, "version.ini"),
               "; Vintaro POS update server manifest\n"
               "[updates]\n"
               f"current={current_no}\n"
               f"party_stop={PARTY_STOP}\n")

    with tempfile.TemporaryDirectory() as tmp:
        full = os.path.join(tmp, "full")
        pos_tree(full, CURRENT, with_extras=True)
        make_archive(full, os.path.join(update_dir, f"version{current_no}.zip"))
        patch = os.path.join(tmp, "patch")
        pos_tree(patch, PATCH_VERSION, with_extras=False)
        make_archive(patch, os.path.join(update_dir, "patch295.zip"))

    control_file(args.utility, args.utility_version or project_version(os.path.dirname(here)),
                 update_dir, args.secret_key)


def make_store(prefix, args):
    """The store: a POS drive in a Wine prefix."""
    pos = os.path.join(prefix, "drive_c", "vintaro")
    os.makedirs(os.path.join(pos, "forms"))
    os.makedirs(os.path.join(pos, "reports"))
    os.makedirs(os.path.join(prefix, "dosdevices"))
    os.symlink("../drive_c", os.path.join(prefix, "dosdevices", "c:"))
    build_pe(args.pos_version, os.path.join(pos, "vintaro.exe"))
    write_text(os.path.join(pos, "forms", "receipt.frm"),
               RECEIPT_FORM.format(store="DEMO WINE & SPIRITS"))
    write_text(os.path.join(pos, "reports", "daily.rpt"),
               DAILY_REPORT.format(version=args.pos_version))
    write_config_table(pos, args.sys_type)


if __name__ == "__main__":
    sys.exit(main())
