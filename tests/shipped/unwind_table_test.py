#!/usr/bin/env python3
"""scripts/unwind-table on built files: a shipped program's exception table
is sound as built; a test program's still holds the entries of the functions
the linker dropped, which the script takes out without touching any other;
and a table that would leave Windows unable to unwind through the image (a
handler that is not code, entries out of order, an entry past the code) is
refused, and the file deleted when the script was to fix it.

Usage: unwind_table_test.py SHIPPED UNCOMPACTED [unittest arguments...]
SHIPPED is a built shipped program (its table already compacted by the
build), UNCOMPACTED a test program linked the same way."""
import os
import shutil
import struct
import sys
import tempfile
import unittest

from scripts_under_test import load
from peimage import PeImage  # noqa: E402

unwind_table = load('unwind-table')

SHIPPED = UNCOMPACTED = None


def table(path):
    return unwind_table.entries(PeImage(path))[1]


def run(*args):
    return unwind_table.main(list(args))


class UnwindTable(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.folder)

    def copy(self, path):
        target = os.path.join(self.folder, os.path.basename(path))
        shutil.copyfile(path, target)
        return target

    def test_shipped_program_is_sound_as_built(self):
        self.assertEqual(run('--check', SHIPPED), 0)
        self.assertTrue(table(SHIPPED))

    def test_dropped_entries_leave_and_every_other_stays_in_order(self):
        path = self.copy(UNCOMPACTED)
        before = table(path)
        dropped = [e for e in before if e[0] == 0 and e[1] == 0]
        self.assertTrue(dropped, 'the test program should hold entries of dropped functions')
        self.assertEqual(run('--check', path), 1)

        self.assertEqual(run(path), 0)
        after = table(path)
        self.assertEqual(after, [e for e in before if e not in dropped])
        self.assertEqual(run('--check', path), 0)
        self.assertEqual(run(path), 0, 'a second pass changes nothing')
        self.assertEqual(table(path), after)

    def test_unsound_tables_are_refused_and_the_file_removed(self):
        def handler_outside_code(data, image, at, entries):
            # The first entry whose unwind data names a handler gets one in
            # the headers, as a dropped personality routine would leave it.
            for index, (_, _, unwind) in enumerate(entries):
                info = image.offset(unwind)
                flags, codes = data[info] >> 3, data[info + 2]
                if flags & 3:
                    struct.pack_into('<I', data, info + 4 + 2 * (codes + (codes & 1)), 0x10)
                    return
            self.fail('no entry names a handler')

        def swapped(data, image, at, entries):
            first, second = entries[0], entries[1]
            struct.pack_into('<III', data, at, *second)
            struct.pack_into('<III', data, at + 12, *first)

        def past_the_code(data, image, at, entries):
            begin, _, unwind = entries[-1]
            struct.pack_into('<III', data, at + 12 * (len(entries) - 1), begin, 0x7FFFFFF0, unwind)

        for name, corrupt in (('handler outside code', handler_outside_code),
                              ('entries out of order', swapped),
                              ('entry past the code', past_the_code)):
            with self.subTest(name):
                path = self.copy(SHIPPED)
                image = PeImage(path)
                at, entries = unwind_table.entries(image)
                data = bytearray(image.data)
                corrupt(data, image, at, entries)
                with open(path, 'wb') as f:
                    f.write(data)
                self.assertEqual(run('--check', path), 1)
                self.assertTrue(os.path.exists(path), '--check leaves the file')
                self.assertEqual(run(path), 1)
                self.assertFalse(os.path.exists(path), 'a program that cannot be made sound is removed')


if __name__ == '__main__':
    SHIPPED, UNCOMPACTED = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:])
