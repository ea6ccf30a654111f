"""The build's checks in scripts/, loaded as modules by the tests beside this
file; scripts/ is on the module path, so that their own modules are found."""
import importlib.machinery
import importlib.util
import os
import sys

SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts')
sys.path.insert(0, SCRIPTS)


def load(name):
    """scripts/NAME (a file without .py) as a module."""
    loader = importlib.machinery.SourceFileLoader(name.replace('-', '_'), os.path.join(SCRIPTS, name))
    module = importlib.util.module_from_spec(importlib.util.spec_from_loader(loader.name, loader))
    loader.exec_module(module)
    return module
