"""Every file a user gets: where it runs from, who starts it, and the execution
level its manifest declares. scripts/check-imports and scripts/check-levels
hold each built file to its row; a shipped file without a row fails both, so
a new program has to be placed here.

writable_folder: the program runs from a folder that others than an
administrator can write (Downloads, a temporary folder, the product folder),
so anything planted beside it must never be loaded in place of a system
library: it may import at load time only what Windows never takes from the
program's folder.

others_add_beside: the program runs where accounts other than the
administrators, and the user's own unelevated programs, may add files and
folders beside it (a Downloads folder), and it runs with more rights than
they have (it asks for elevation). Then it declares no side-by-side assembly
in its manifest: the system looks for each one first in a folder
"<program>.exe.local" beside the program, whatever limits the program then
sets to its own library search. False for a program that runs only where
administrators alone add files and folders (the system folder, the loader's
protected folder, the product's programs folder) or with no more rights than
whoever could add them.
"""
from collections import namedtuple

Shipped = namedtuple('Shipped', 'level writable_folder runs_from started_by others_add_beside', defaults=(False,))

SHIPPED = {
    'TarvelLoadProgram.exe': Shipped(
        'requireAdministrator', True,
        'the folder the product setup.exe was downloaded to', 'the user', others_add_beside=True),
    'TarvelLoadProgramMaker.exe': Shipped(
        'requireAdministrator', True,
        'the folder a screensaver setup was downloaded to', 'the user', others_add_beside=True),
    'Instavo.exe': Shipped(
        'asInvoker', True,
        "the loader's temporary folder", 'the elevated loader; the restart entry after a reboot'),
    'SetupLumora.exe': Shipped(
        'asInvoker', True,
        "the loader's temporary folder", 'the elevated loader; the restart entry after a reboot'),
    'UnInstall.exe': Shipped(
        'requireAdministrator', True,
        'the folder its setup installed it into (as uninstall.exe or Corvane.exe)',
        'Add/Remove Programs, shortcuts'),
    'Lumora20.exe': Shipped(
        'asInvoker', True,
        'the product folder', 'the user'),
    'LumoraPlayer.scr': Shipped(
        'asInvoker', True,
        'the system folder, or wherever a user keeps a .scr file (held as the others: it costs nothing)',
        'the screensaver settings, the system when the desktop is idle'),
    # A library declares no execution level: the program that loads it (by
    # its full path) decides.
    'mpegdll.dll': Shipped(
        None, False,
        'beside the maker or in the system folder', 'loaded by the maker and the player'),
}


def shipped(name):
    """The row of a built file, matched without regard to case, or None."""
    for key, row in SHIPPED.items():
        if key.lower() == name.lower():
            return row
    return None
