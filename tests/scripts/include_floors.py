"""Checks that every #include of the game's floors runs one way, as the table
of HACKING.md lists what each floor may include; that the table itself has
every folder of code and no two floors that may include each other; that a
library's headers are included only by the backends; and that no .cpp
declares an extern.

    python3 include_floors.py SOURCE_DIR     (exit 1 and one line per fault)
"""
import os
import re
import sys

LIBRARY_HEADER = re.compile(r'#\s*include\s*<(SDL[^>]*|png\.h|gif_lib\.h|emscripten[^>]*|boost/[^>]*)>')
# Boost (Beast, Asio) belongs to the network's floor alone.
BOOST_HEADER = re.compile(r'#\s*include\s*<boost/')
QUOTED_INCLUDE = re.compile(r'#\s*include\s*"([^"]+)"')
EXTERN = re.compile(r'^\s*extern\s+(?!"C")')
TABLE_ROW = re.compile(r'^\|\s*`([^`]+/)`\s*\|(.*)\|\s*$')
BACKENDS = ('platform/sdl/', 'platform/headless/', 'platform/web/')
# Floors that wrap a library besides the backends: PNG files.
LIBRARY_FLOORS = BACKENDS + ('platform/files/',)


def read_floors(hacking):
    floors = {}
    with open(hacking, encoding='utf-8') as f:
        for line in f:
            row = TABLE_ROW.match(line)
            if row:
                floors[row.group(1)] = re.findall(r'`([^`]+)`', row.group(2))
    return floors


def allowed(target, permitted):
    folder = os.path.dirname(target) + '/'
    return any(item == target or item == folder for item in permitted)


# The folders whose code the table must hold.
CODE_ROOTS = ('programs', 'frontend', 'match', 'game', 'platform')


def folders_of_code(source_dir):
    for root in CODE_ROOTS:
        for folder, _, names in os.walk(os.path.join(source_dir, root)):
            if any(name.endswith(('.h', '.cpp')) for name in names):
                yield os.path.relpath(folder, source_dir) + '/'


def table_faults(source_dir, floors):
    faults = [f'{folder}: no floor in HACKING.md\'s table'
              for folder in sorted(folders_of_code(source_dir)) if folder not in floors]
    for floor, permitted in sorted(floors.items()):
        for other in permitted:
            if other != floor and other in floors and floor in floors[other] and floor < other:
                faults.append(f'HACKING.md: {floor} and {other} may include each other')
    return faults


def check(source_dir):
    floors = read_floors(os.path.join(source_dir, 'HACKING.md'))
    if not floors:
        return ['HACKING.md: no table of floors found']
    faults = table_faults(source_dir, floors)
    for floor, permitted in sorted(floors.items()):
        folder = os.path.join(source_dir, floor)
        if not os.path.isdir(folder):
            continue
        for name in sorted(os.listdir(folder)):
            if not name.endswith(('.h', '.cpp')):
                continue
            path = floor + name
            with open(os.path.join(source_dir, path), encoding='utf-8') as f:
                for number, line in enumerate(f, 1):
                    where = f'{path}:{number}'
                    quoted = QUOTED_INCLUDE.search(line)
                    if quoted and not allowed(quoted.group(1), permitted):
                        faults.append(f'{where}: {floor} may not include "{quoted.group(1)}"')
                    library = LIBRARY_HEADER.search(line)
                    if library and BOOST_HEADER.search(line):
                        if floor != 'platform/network/':
                            faults.append(f'{where}: only platform/network/ includes <{library.group(1)}>')
                    elif library and floor not in LIBRARY_FLOORS:
                        faults.append(f'{where}: only a backend includes <{library.group(1)}>')
                    if name.endswith('.cpp') and EXTERN.match(line):
                        faults.append(f'{where}: an extern in a .cpp (declare it in a header)')
    return faults


def main():
    faults = check(sys.argv[1])
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
