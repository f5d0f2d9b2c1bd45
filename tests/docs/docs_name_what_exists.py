#!/usr/bin/env python3
"""Every file, function, name and command that CONTRIBUTING.md and docs/architecture.md write in backticks exists:
a path in the tree, a function or name in the sources, a program the build makes or a script of the tree.
Placeholders (NAME, FILE, N) and build outputs (build/...) are passed over. Usage: docs_name_what_exists.py SOURCE_DIR"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1])
documents = [root / 'CONTRIBUTING.md', root / 'docs' / 'architecture.md']
sources = [p for d in ('src', 'shaders', 'tools', 'tests', 'bench', 'cmake', 'scripts') for p in (root / d).rglob('*')
           if p.is_file() and p.suffix in ('.cpp', '.h', '.frag', '.txt', '.sh', '.py', '.mjs', '.js', '.cmake', '.html')]
sources += [root / 'CMakeLists.txt', root / 'CMakePresets.json', root / '.clang-format', root / '.editorconfig']
words = set()
for path in sources:
    words.update(re.findall(r'[A-Za-z_][A-Za-z0-9_]*', path.read_text(errors='replace')))

# The programs: those CMake makes and the build-time tools, one per tools/*.cpp.
programs = {'vantrel'} | {'vantrel-' + p.stem for p in (root / 'tools').glob('*.cpp')}
for cmake in [root / 'CMakeLists.txt', *root.glob('*/CMakeLists.txt'), *root.glob('*/*/CMakeLists.txt')]:
    programs.update(re.findall(r'add_executable\((vantrel[-\w]*)', cmake.read_text()))
placeholder = re.compile(r'(?<![a-z])(NAME|FILE|DIR|KEY|TABLE|PATH|[NSTWHPFK])(?![a-z])')

def problem(token):
    if placeholder.search(token):
        return None
    first = token.split()[0]
    if first.startswith('vantrel'):
        return None if first in programs else f'no program {first}'
    if first.startswith('./'):
        return None if (root / first[2:]).exists() else f'no file {first}'
    if first.startswith(('build/', 'build-', '-', '#')) or ' ' in token or not re.match(r'^[\w./:*()\[\]-]+$', token):
        return None  # a build output, a flag, a directive, code or a command line
    if '/' in token or re.search(r'\.(cpp|h|frag|txt|md|sh|py|mjs|js|json|html|glsl)$', token):
        if 'generated' in token or token.endswith('.glsl'):
            return None
        path = token.rstrip('/')
        found = list(root.glob(path)) if '/' in path else [p for p in sources if p.name == path]
        return None if found or (root / path).exists() else f'no file {path}'
    name = re.sub(r'\(.*\)$', '', token).split('::')[-1].split('.')[-1].strip('[]')
    if not re.match(r'^[A-Za-z_]\w*$', name):
        return None
    return None if name in words else f'no name {name} in the sources'


failures = []
for document in documents:
    for number, line in enumerate(document.read_text().splitlines(), 1):
        for token in re.findall(r'`([^`]+)`', line):
            why = problem(token.strip())
            if why:
                failures.append(f'{document.relative_to(root)}:{number}: `{token}`: {why}')
print('\n'.join(failures) if failures else f'every backticked name of {len(documents)} documents exists')
sys.exit(1 if failures else 0)
