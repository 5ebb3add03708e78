#!/usr/bin/python3
"""Writes seed inputs for manifest_fuzz, control_file_fuzz, notes_fuzz,
select_fuzz, endpoint_fuzz, entry_path_fuzz and archive_version_fuzz into
their folders beside this file:
a few inputs as the server and the POS write them, and the edge cases each
reader must get right. The select_fuzz seeds pair a statement with a
dBase table of corpus/dbf_fuzz (made by
tests/fixtures/dbf/make_dbf_fixtures.py).

    tests/fuzz/corpus/make_seeds.py    (from anywhere; writes beside itself)
"""
import os

here = os.path.dirname(os.path.abspath(__file__))


def w(rel, data):
    path = os.path.join(here, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)


# The version manifest.
w('manifest_fuzz/demo_crlf.ini', b'[updates]\r\ncurrent=300\r\nparty_stop=295\r\n')
w('manifest_fuzz/lf_other_sections.ini',
  b'; made by the vendor\n[other]\ncurrent=1\n[Updates]\nCURRENT=301\nparty_stop=$128\n[updates]\ncurrent=9\n')
w('manifest_fuzz/hex_and_junk.ini', b'[updates]\r\ncurrent=0x12C\r\nparty_stop=29x\r\n=\r\n[updates\r\n')
w('manifest_fuzz/utf16_le.ini', '\ufeff[updates]\r\ncurrent=300\r\n'.encode('utf-16-le'))
w('manifest_fuzz/utf8_bom_no_end.ini', b'\xef\xbb\xbf[updates]\rcurrent=-5\rparty_stop=2147483647')

# The self-update control file.
good = ('[WebUpdate]\r\nversion=1.0.1\r\nfile=qx_update_101\r\nsize=736000\r\nsha256=' + 'ab' * 32 + '\r\n')
w('control_file_fuzz/good_crlf.inf', good.encode())
w('control_file_fuzz/good_lf_upper.inf', good.replace('\r\n', '\n').upper().encode())
w('control_file_fuzz/quoted_padded.inf',
  b'[ WebUpdate ]\n version = "1.10.0" \nfile=\'qx update\'\nsize=+12\nsha256=' + b'F' * 64 + b'\n')
w('control_file_fuzz/bad_values.inf', b'[WebUpdate]\nversion=1..0\nfile=../x\nsize=12k\nsha256=xyz\n')

# The server address.
for name, text in [('host', 'ftp.vintaro.example'), ('host_port', '127.0.0.1:2121'), ('v6_port', '[::1]:21'),
                   ('v6_bare', '[fe80::1%eth0]'), ('empty_port', 'host:'), ('two_colons', 'a:b:c'),
                   ('url', 'ftp://x/y')]:
    w('endpoint_fuzz/' + name + '.txt', text.encode())

# ZIP entry names.
for name, text in [('plain', 'vintaro/vintaro.exe'), ('backslashes', 'vintaro\\data\\config.dbf'),
                   ('climb', 'vintaro/../../evil.exe'), ('drive', 'c:/windows/x.dll'),
                   ('device', 'vintaro/CON.txt'), ('dots', 'a/./b//c/'), ('folder', 'vintaro/reports/'),
                   ('trailing', 'a. /b'), ('stream', 'file.txt:hidden')]:
    w('entry_path_fuzz/' + name + '.txt', text.encode())

# Notes files; the last byte's lowest bit says whether the bytes are only
# the start of a longer file.
w('notes_fuzz/crlf_even.txt', b'Version 3.0.0\r\n\r\n- New receipt layout\r\n- Faster tills\r\n')
w('notes_fuzz/utf8_bom_odd.txt', '\ufeffCaf\u00e9 \u20ac prices\nsecond line\r'.encode('utf-8') + b'\x01')
w('notes_fuzz/utf16_le.txt', '\ufeffNotes\r\nVersion 3\U0001F600\r\n'.encode('utf-16-le'))
w('notes_fuzz/cp1252.txt', b'Caf\xe9 \x80 5 \x93quoted\x94\r\n')
w('notes_fuzz/long_line.txt', b'x' * 5000 + b'\n')

# Statements, each followed by a table on the next line.
for name, stmt, table in [('sys_type_deleted_first', b'select sys_type from config', 'pos_deleted_first_config.dbf'),
                          ('star_db3', b'SELECT * FROM db3_types.dbf;', 'tables_db3_types.dbf'),
                          ('fields_vfp', b'select sys_type, Name from vfp', 'tables_vfp_types.dbf'),
                          ('bad_statement', b'select from where', 'tables_char_type.dbf')]:
    with open(os.path.join(here, 'dbf_fuzz', table), 'rb') as f:
        w('select_fuzz/' + name + '.bin', stmt + b'\n' + f.read())

# Archive names: both rules, too short, letters where digits go, the
# right-button entry's position.
for name, text in [('patch', b'patch295.zip'), ('version', b'version300.zip'), ('pat_upper', b'PATCH296.ZIP'),
                   ('two_digits', b'version95.zip'), ('pat_only', b'PAT'), ('short', b'versio'),
                   ('letters', b'versionABC.zip'), ('empty', b''), ('high_byte', b'\x08patch9\xff9.zip')]:
    w('archive_version_fuzz/' + name + '.txt', text)
