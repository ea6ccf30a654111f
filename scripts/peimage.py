"""What the build's checks read from a Windows program or library (a PE
image): the libraries it imports when it is loaded and the functions it
takes from each, the libraries it loads on first use (delay imports), and its
manifest (the RT_MANIFEST resource).

Used by scripts/check-imports and scripts/check-levels; no third-party module.
"""
import re
import struct

RT_MANIFEST = 24
DIRECTORY_IMPORT = 1
DIRECTORY_RESOURCE = 2
DIRECTORY_EXCEPTION = 3
DIRECTORY_DELAY_IMPORT = 13
SECTION_EXECUTE = 0x20000000


class NotAnImage(ValueError):
    pass


class PeImage:
    """A PE file read whole; addresses are relative virtual addresses (RVAs)."""

    def __init__(self, path):
        self.path = path
        with open(path, 'rb') as f:
            self.data = f.read()
        d = self.data
        if d[:2] != b'MZ' or len(d) < 0x40:
            raise NotAnImage('%s: no MZ header' % path)
        (pe,) = struct.unpack_from('<I', d, 0x3C)
        if d[pe:pe + 4] != b'PE\0\0':
            raise NotAnImage('%s: no PE signature' % path)
        sections, optional_size, characteristics = struct.unpack_from('<2xH12xHH', d, pe + 4)
        self.is_dll = bool(characteristics & 0x2000)
        optional = pe + 24
        (magic,) = struct.unpack_from('<H', d, optional)
        if magic == 0x10B:
            (self.image_base,) = struct.unpack_from('<I', d, optional + 28)
            directories = optional + 96
            self.thunk_size = 4
        elif magic == 0x20B:
            (self.image_base,) = struct.unpack_from('<Q', d, optional + 24)
            directories = optional + 112
            self.thunk_size = 8
        else:
            raise NotAnImage('%s: unknown optional header 0x%x' % (path, magic))
        (count,) = struct.unpack_from('<I', d, directories - 4)
        self.directories_offset = directories
        self.directories = [struct.unpack_from('<II', d, directories + 8 * i) for i in range(min(count, 16))]
        self.sections = []
        self.executable = []  # (start, end) RVAs of the sections that hold code
        for i in range(sections):
            at = optional + optional_size + 40 * i
            name = d[at:at + 8].rstrip(b'\0').decode('ascii', 'replace')
            size, rva, raw_size, raw = struct.unpack_from('<IIII', d, at + 8)
            (flags,) = struct.unpack_from('<I', d, at + 36)
            self.sections.append((name, rva, max(size, raw_size), raw, raw_size))
            if flags & SECTION_EXECUTE:
                self.executable.append((rva, rva + max(size, raw_size)))

    # --- addresses -------------------------------------------------------------

    def offset(self, rva):
        """The file offset of an RVA, or None where no section's bytes hold it."""
        for _, start, size, raw, raw_size in self.sections:
            if start <= rva < start + size and rva - start < raw_size:
                return raw + rva - start
        return None

    def rva(self, offset):
        for _, start, _, raw, raw_size in self.sections:
            if raw <= offset < raw + raw_size:
                return start + offset - raw
        return None

    def c_string(self, rva):
        at = self.offset(rva)
        if at is None:
            return None
        end = self.data.find(b'\0', at)
        return self.data[at:end].decode('ascii', 'replace') if end >= 0 else None

    def in_code(self, rva):
        return any(start <= rva < end for start, end in self.executable)

    def directory(self, index):
        return self.directories[index] if index < len(self.directories) else (0, 0)

    # --- imports ---------------------------------------------------------------

    def _import_descriptors(self):
        """(library name, RVA of its table of imported functions) for each
        descriptor of the import directory."""
        rva, _ = self.directory(DIRECTORY_IMPORT)
        at = self.offset(rva) if rva else None
        while at is not None and at + 20 <= len(self.data):
            lookup, _, _, name, thunks = struct.unpack_from('<IIIII', self.data, at)
            if not (lookup or name or thunks):
                break
            yield self.c_string(name), lookup or thunks
            at += 20

    def imports(self):
        """The libraries the system loads with the image, as the import table names them."""
        return [library for library, _ in self._import_descriptors()]

    def imported_functions(self):
        """The functions the system binds with the image: (library, function)
        for each, the function by name, or "#n" for one imported by ordinal."""
        found = []
        ordinal_flag = 1 << (8 * self.thunk_size - 1)
        for library, table in self._import_descriptors():
            entry = self.offset(table)
            while entry is not None and entry + self.thunk_size <= len(self.data):
                (value,) = struct.unpack_from('<Q' if self.thunk_size == 8 else '<I', self.data, entry)
                if not value:
                    break
                if value & ordinal_flag:
                    found.append((library, '#%d' % (value & 0xFFFF)))
                else:
                    found.append((library, self.c_string((value & 0x7FFFFFFF) + 2)))
                entry += self.thunk_size
        return found

    def delay_imports(self):
        """The libraries the image loads on the first call into them.

        From the delay import directory where the linker filled it in; GNU ld
        leaves it empty, so otherwise from the descriptors themselves: a
        descriptor (attributes 1, then the RVAs of the library's name, its
        module handle, its address table and its name table) is found by the
        RVA of a library name that it points to."""
        rva, _ = self.directory(DIRECTORY_DELAY_IMPORT)
        if rva:
            return self._delay_descriptors_from(self.offset(rva))
        found = []
        for match in re.finditer(rb'[A-Za-z0-9_.\-]{1,64}\.dll\0', self.data, re.IGNORECASE):
            name_rva = self.rva(match.start())
            if name_rva is None:
                continue
            needle = struct.pack('<II', 1, name_rva)
            at = self.data.find(needle)
            while at >= 0:
                if at % 4 == 0 and self._plausible_delay_descriptor(at):
                    found.append(match.group(0)[:-1].decode('ascii'))
                    break
                at = self.data.find(needle, at + 1)
        return sorted(set(found), key=str.lower)

    def _plausible_delay_descriptor(self, at):
        if at + 32 > len(self.data):
            return False
        _, _, module, table, names, _, _, stamp = struct.unpack_from('<8I', self.data, at)
        return stamp == 0 and all(r and self._in_image(r) for r in (module, table, names))

    def _in_image(self, rva):
        return any(start <= rva < start + size for _, start, size, _, _ in self.sections)

    def _delay_descriptors_from(self, at):
        names = []
        while at is not None and at + 32 <= len(self.data):
            attributes, name = struct.unpack_from('<II', self.data, at)
            if not (attributes or name):
                break
            if not attributes & 1:  # an old descriptor holds addresses, not RVAs
                name -= self.image_base
            names.append(self.c_string(name))
            at += 32
        return names

    # --- resources -------------------------------------------------------------

    def resource(self, kind, ident=None):
        """The bytes of the first resource of a type (and id), in any language."""
        base_rva, _ = self.directory(DIRECTORY_RESOURCE)
        if not base_rva:
            return None
        base = self.offset(base_rva)
        if base is None:
            return None
        entry = self._resource_entry(base, base, kind)
        if entry is None or not entry[1]:
            return None
        entry = self._resource_entry(base, base + entry[0], ident)
        if entry is None or not entry[1]:
            return None
        entry = self._resource_entry(base, base + entry[0], None)
        if entry is None or entry[1]:
            return None
        data_rva, size = struct.unpack_from('<II', self.data, base + entry[0])
        at = self.offset(data_rva)
        return None if at is None else self.data[at:at + size]

    def _resource_entry(self, base, directory, ident):
        """(offset from the resource section, is a subdirectory) of the entry
        with a numeric id, or of the first entry where ident is None."""
        named, numbered = struct.unpack_from('<HH', self.data, directory + 12)
        for i in range(named + numbered):
            name, target = struct.unpack_from('<II', self.data, directory + 16 + 8 * i)
            if ident is None or (not name & 0x80000000 and name == ident):
                return target & 0x7FFFFFFF, bool(target & 0x80000000)
        return None

    def manifest(self):
        """The manifest text (id 1 for programs, 2 for libraries), or None."""
        for ident in (1, 2):
            text = self.resource(RT_MANIFEST, ident)
            if text is not None:
                return text
        return None
