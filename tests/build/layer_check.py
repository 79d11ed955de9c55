#!/usr/bin/env python3
"""Holds the sources and docs/architecture.md against the link graph.

    layer_check.py GRAPH DOC            fails on any problem it finds
    layer_check.py --planted GRAPH DOC  plants a wrong include and a wrong
                                        floor and fails unless the check
                                        catches each

GRAPH is the file the configure step writes (quendle_write_link_graph):
every library under src/ with its folder, every program, their sources and
their links. The rules:

- A source of a target includes <folder/...> of a library only when the
  target is that library or compiles against it: it links it, or links a
  library that passes it on (a PUBLIC or INTERFACE link).
- The floor table of DOC's "Layers" section names every library once, and
  each library stands on a higher floor than every library it links.
- The library table of DOC gives each library's folder, whether it reaches
  Qt, and exactly the libraries it links ("Stands on").
"""

import os
import re
import subprocess
import sys
import tempfile

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([a-z_0-9]+)/[^>"]+[>"]', re.MULTILINE)


class Graph:
    def __init__(self, text):
        self.folders = {}  # library -> folder under src/
        self.programs = set()
        self.sources = {}  # target -> [path]
        self.links = {}  # target -> [link]: what it compiles against
        self.usage = {}  # target -> [link]: what it passes on
        for line in text.splitlines():
            kind, _, rest = line.partition(' ')
            target, _, rest = rest.partition(' ')
            if kind == 'library':
                self.folders[target] = rest.strip()
            elif kind == 'program':
                self.programs.add(target)
            elif kind == 'source':
                self.sources.setdefault(target, []).append(rest.strip())
            elif kind in ('links', 'usage'):
                getattr(self, kind)[target] = rest.split()

    def own_links(self, target):
        # An interface library compiles nothing; its headers stand on its usage.
        return self.links.get(target) or self.usage.get(target, [])

    def reachable(self, target):
        """Every target whose headers target compiles against."""
        seen = set()
        pending = list(self.own_links(target))
        while pending:
            link = pending.pop()
            if link in seen:
                continue
            seen.add(link)
            pending.extend(self.usage.get(link, []))
        return seen

    def library_links(self, library):
        """The project libraries that library links directly, without qnd_."""
        direct = set(self.links.get(library, [])) | set(self.usage.get(library, []))
        return {name(link) for link in direct if link in self.folders}

    def reaches_qt(self, library):
        return any(link.startswith('Qt6::') for link in self.reachable(library))


def name(library):
    return library[len('qnd_'):] if library.startswith('qnd_') else library


def include_problems(graph):
    owners = {folder: library for library, folder in graph.folders.items()}
    problems = []
    for target, paths in sorted(graph.sources.items()):
        allowed = graph.reachable(target) | {target}
        for path in paths:
            with open(path, encoding='utf-8', errors='replace') as source:
                folders = INCLUDE.findall(source.read())
            for folder in sorted(set(folders)):
                owner = owners.get(folder)
                if owner and owner not in allowed:
                    problems.append(f'{path}: {target} includes <{folder}/...> of {owner},'
                                    f' which it does not link')
    return problems


def read_floors(doc):
    """{library name: floor} from the first text block under "## Layers"."""
    section = doc.split('\n## Layers', 1)[1]
    block = section.split('```text', 1)[1].split('```', 1)[0]
    floors = {}
    repeated = []
    for line in block.splitlines():
        match = re.match(r'\s*(\d+)\s+([^(]*)', line)
        if not match:
            continue
        for library in match.group(2).split():
            if library in floors:
                repeated.append(library)
            floors[library] = int(match.group(1))
    return floors, repeated


def read_table(doc):
    """{library name: (folder, qt, stands on)} from the Layers section's table."""
    section = doc.split('\n## Layers', 1)[1].split('\n## ', 1)[0]
    rows = {}
    for line in section.splitlines():
        cells = [cell.strip() for cell in line.strip().strip('|').split('|')]
        if len(cells) < 4 or not cells[0].startswith('`qnd_'):
            continue
        stands_on = set() if cells[3] in ('—', '-') else {
            part.strip() for part in cells[3].split(',')}
        rows[name(cells[0].strip('`'))] = (cells[1].strip('`'), cells[2], stands_on)
    return rows


def doc_problems(graph, doc):
    floors, repeated = read_floors(doc)
    table = read_table(doc)
    libraries = {name(library): library for library in graph.folders}
    problems = [f'the floor table names {library} twice' for library in repeated]
    for missing in sorted(set(libraries) - set(floors)):
        problems.append(f'the floor table lacks {missing}')
    for extra in sorted(set(floors) - set(libraries)):
        problems.append(f'the floor table names {extra}, which is no library')
    for missing in sorted(set(libraries) - set(table)):
        problems.append(f'the library table lacks qnd_{missing}')
    for short, library in sorted(libraries.items()):
        for dep in sorted(graph.library_links(library)):
            if short in floors and dep in floors and floors[dep] >= floors[short]:
                problems.append(f'{short} (floor {floors[short]}) stands on {dep}'
                                f' (floor {floors[dep]}): it must be a floor higher')
        if short not in table:
            continue
        folder, qt, stands_on = table[short]
        if folder != f'src/{graph.folders[library]}/':
            problems.append(f'the library table puts qnd_{short} in {folder},'
                            f' not src/{graph.folders[library]}/')
        if (qt == 'yes') != graph.reaches_qt(library):
            problems.append(f'the library table says Qt "{qt}" for qnd_{short}')
        if stands_on != graph.library_links(library):
            wanted = ', '.join(sorted(graph.library_links(library))) or '—'
            problems.append(f'the library table says qnd_{short} stands on'
                            f' "{", ".join(sorted(stands_on))}", the link graph "{wanted}"')
    return problems


def check(graph_path, doc_path):
    with open(graph_path, encoding='utf-8') as file:
        graph = Graph(file.read())
    with open(doc_path, encoding='utf-8') as file:
        doc = file.read()
    return include_problems(graph) + doc_problems(graph, doc)


def run_check(graph_path, doc_path):
    result = subprocess.run([sys.executable, __file__, graph_path, doc_path],
                            capture_output=True, text=True, check=False)
    return result.returncode, result.stdout + result.stderr


def expect_failure(what, graph_path, doc_path, wanted):
    code, output = run_check(graph_path, doc_path)
    if code == 0 or wanted not in output:
        print(f'the check did not fail on {what} (exit {code}, wanted "{wanted}"):\n{output}')
        return False
    print(f'the check fails on {what}: {wanted}')
    return True


def planted(graph_path, doc_path):
    with open(graph_path, encoding='utf-8') as file:
        graph_text = file.read()
    with open(doc_path, encoding='utf-8') as file:
        doc = file.read()
    with tempfile.TemporaryDirectory() as work:
        # The lowest library including the main window's header.
        source = os.path.join(work, 'planted_include.cpp')
        with open(source, 'w', encoding='utf-8') as file:
            file.write('#include <main_window/main_window.h>\n')
        graph = os.path.join(work, 'graph.txt')
        with open(graph, 'w', encoding='utf-8') as file:
            file.write(graph_text + f'source qnd_text {source}\n')
        include_caught = expect_failure('a planted include', graph, doc_path,
                                        'qnd_text includes <main_window/...> of qnd_main_window')
        # The card data moved to the ground floor, below the search it stands on.
        planted_doc = os.path.join(work, 'architecture.md')
        layers = doc.split('\n## Layers', 1)
        block_start = layers[1].index('```text')
        block_end = layers[1].index('```', block_start + 7)
        block = layers[1][block_start:block_end]
        moved = re.sub(r'(?m)^(\s*\d+\s+.*?)\bcarddata\b', r'\1', block)
        moved = re.sub(r'(?m)^(\s*0\s+)', r'\1carddata  ', moved)
        with open(planted_doc, 'w', encoding='utf-8') as file:
            file.write(layers[0] + '\n## Layers' + layers[1][:block_start] + moved +
                       layers[1][block_end:])
        floor_caught = expect_failure('a planted floor', graph_path, planted_doc,
                                      'carddata (floor 0) stands on')
    return include_caught and floor_caught


def main():
    args = sys.argv[1:]
    if args and args[0] == '--planted':
        sys.exit(0 if planted(*args[1:]) else 1)
    problems = check(*args)
    for problem in problems:
        print(problem)
    if problems:
        sys.exit(1)
    print('every include stands on a link, and the floors and the table agree with the graph')


if __name__ == '__main__':
    main()
