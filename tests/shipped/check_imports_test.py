#!/usr/bin/env python3
"""scripts/check-imports on built files: it refuses a program that binds at
load time a function a known DLL hands on to another library, or that binds
a side-by-side assembly where others may add a folder beside it, and it
passes the shipped loader.

Usage: check_imports_test.py FIXTURE LOADER [unittest arguments...]
FIXTURE is fixture_forwarded_imports.exe (tests/fixtures), LOADER the built
TarvelLoadProgram.exe."""
import sys
import unittest

from scripts_under_test import load
from shipped_programs import Shipped, shipped  # noqa: E402

check_imports = load('check-imports')

FIXTURE = LOADER = None

# Where the fixture is held to run from: a Downloads folder, asking for
# elevation (as the loader); the loader's protected folder (as the engine);
# a folder only administrators change (as the decoder library).
DOWNLOADS = Shipped('requireAdministrator', True, 'a Downloads folder', 'the user', others_add_beside=True)
PROTECTED = Shipped('asInvoker', True, "the loader's folder", 'the loader')
ADMINISTRATORS_ONLY = Shipped(None, False, 'the system folder', 'a program')


def faults(path, row):
    return check_imports.faults(path, row)


class CheckImports(unittest.TestCase):
    def test_forwarded_functions_are_refused_beside_others_files(self):
        for row in (DOWNLOADS, PROTECTED):
            found = faults(FIXTURE, row)
            self.assertTrue(any('SystemFunction036' in f and 'cryptbase.dll' in f for f in found), found)
            self.assertTrue(any('CryptAcquireContextW' in f and 'cryptsp.dll' in f for f in found), found)

    def test_a_side_by_side_assembly_is_refused_where_others_add_folders(self):
        found = faults(FIXTURE, DOWNLOADS)
        self.assertTrue(any('.exe.local' in f and 'Microsoft.Windows.Common-Controls' in f for f in found), found)
        self.assertFalse(any('.exe.local' in f for f in faults(FIXTURE, PROTECTED)))

    def test_forwards_to_system_libraries_pass_where_only_administrators_write(self):
        self.assertEqual(faults(FIXTURE, ADMINISTRATORS_ONLY), [])

    def test_the_loader_passes_its_own_row(self):
        self.assertEqual(faults(LOADER, shipped('TarvelLoadProgram.exe')), [])


if __name__ == '__main__':
    if len(sys.argv) < 3:
        sys.stderr.write(__doc__)
        sys.exit(2)
    FIXTURE, LOADER = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
