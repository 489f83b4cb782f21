#!/usr/bin/env python3
"""Writes the dataset dictionary tables of layout 4.00 (the plain one and the changes for an
export note) and the XML dictionaries generated from them. The groups, field names, links
and the layout element of each field come from layout400.txt; sizes, required flags and
allowed values from the official layout schema.

usage: gen-dictionary.py SCHEMA_DIR TEMPLATES_DIR"""
import os
import sys

import xsdtree

HERE = os.path.dirname(os.path.abspath(__file__))


class Field:
    def __init__(self, name, path, flags):
        self.name, self.path, self.flags = name, path, flags


class Group:
    def __init__(self, name, path, opts):
        self.name, self.path = name, path
        self.master = next((o[7:] for o in opts if o.startswith("master=")), "")
        self.always = "always" in opts
        self.fields = []


def read_table(path):
    groups, exports = [], {}
    for raw in open(path, encoding="utf-8"):
        line = raw.split("#", 1)[0].rstrip()
        if not line.strip():
            continue
        parts = line.split()
        if parts[0] == "group":
            groups.append(Group(parts[1], parts[2], parts[3:]))
        elif parts[0] == "export":
            exports[(parts[1], parts[2])] = parts[3:]
        else:
            name = parts[0]
            rest = parts[1:]
            path = name.split("_", 1)[0]
            if rest and "=" not in rest[0] and rest[0] not in ("opt", "req", "noenum", "attr"):
                path = rest.pop(0)
            groups[-1].fields.append(Field(name, path, rest))
    return groups, exports


def mandatory(node, base):
    n = node
    while n is not None and n is not base:
        if n.min_occurs < 1 or n.in_choice:
            return False
        n = n.parent
    return True


def resolve(schema, group, field, extra):
    """The table entry of a field: name, size, flags, allowed values and TX2 positions."""
    base = schema.node(group.path)
    node = base
    for part in field.path.split("/"):
        nxt = next((c for c in node.children if c.name == part), None) or schema.find(node, part)
        if nxt is None:
            raise SystemExit("%s: %s not in the layout below %s" % (field.name, field.path, group.path))
        node = nxt
    size, enums, text = node.simple
    required = group.always and mandatory(node, base)
    rec = ""
    for f in field.flags + extra:
        if f == "opt":
            required = False
        elif f == "req":
            required = True
        elif f == "noenum":
            enums = []
        elif f.startswith("enum="):
            enums = f[5:].split("|")
        elif f.startswith("size="):
            size = int(f[5:])
        elif f.startswith("rec="):
            rec = f[4:]
    flags = ("a" if node.name.startswith("@") else "") + ("r" if required else "") + \
        ("x" if text and not enums else "")
    return field.name, size, flags or "-", ",".join(enums), rec


HEADER = """# Dataset dictionary of the NF-e layout 4.00 (schema versions pl_009 to pl_009k).
# Sizes, required flags and allowed values follow the tax authority's layout 4.00
# (leiauteNFe_v4.00.xsd), read by scripts/dictionary/gen-dictionary.py from the groups
# and fields listed in scripts/dictionary/layout400.txt.
# Source table of Conversor/NFeDataSets.xml, which is generated from it.
#
# "[GROUP]" opens a group; "[GROUP > MASTER]" links its records to the current record of
# MASTER (through the hidden field "h" + MASTER). Every group starts with its hidden
# "handle". Field lines: name, size, flags, TX2 positions, and "=" with the allowed
# values. Flags: a attribute (else element), r required, x escaped, t empty tag written,
# h hidden; "-" for none. Required marks only fields that every note or item carries.
# Positions: "record=position" entries, comma-separated, the record id being position 1;
# "-" for none. NFeDataSets_v4.00_TX2.txt lists the records they make.
"""

HEADER_EXPORT = """# Changes of the dataset dictionary of layout 4.00 for an export note: the recipient is
# abroad and named in full, and the place of shipment is given.
# Applied to NFeDataSets_v4.00.txt, each entry replacing the field of its name, to give
# Conversor/NFeDataSets_Exportacao.xml.
#
"""


def line(entry):
    name, size, flags, enums, rec = entry
    text = "%-19s %-5s %-3s %-12s" % (name, size, flags, rec or "-")
    return (text + " =" + enums if enums else text).rstrip() + "\n"


def render_table(schema, groups, exports, export):
    out = [HEADER_EXPORT if export else HEADER]
    for g in groups:
        fields = [f for f in g.fields if not export or (g.name, f.name) in exports]
        if export and not fields:
            continue
        out.append("[%s%s]\n" % (g.name, " > " + g.master if g.master else ""))
        for f in fields:
            out.append(line(resolve(schema, g, f, exports.get((g.name, f.name), []) if export else [])))
    return "".join(out)


def render_xml(schema, groups, exports, export):
    """The dictionary in the form the project's dictionary generator writes."""
    header = [l[2:] if len(l) > 1 else "" for l in (HEADER_EXPORT if export else HEADER).splitlines()]
    header = header[:header.index("")] if "" in header else header
    out = ['<?xml version="1.0" encoding="UTF-8"?>\n<!--\n']
    out += ["  %s\n" % l for l in header]
    out.append("  Generated from its source table; edit the table, not this file.\n-->\n<NFeDataSets>\n")
    for g in groups:
        out.append("  <%s>\n    <campos>\n" % g.name)
        hidden = [("handle", 10, "h", "", "")] + ([("h" + g.master, 10, "h", "", "")] if g.master else [])
        entries = hidden + [resolve(schema, g, f, exports.get((g.name, f.name), []) if export else [])
                            for f in g.fields]
        for name, size, flags, enums, rec in entries:
            flags = "" if flags == "-" else flags
            xml = '<campo nome="%s" tamanho="%d"' % (name, size)
            if "x" in flags:
                xml += ' escape="s"'
            if "r" in flags:
                xml += ' requerido="s"'
            if "t" in flags:
                xml += ' tagvazia="s"'
            if "h" not in flags:
                xml += ' visible="s"'
            xml += ' tpnode="%s"' % ("atributo" if "a" in flags else "elemento")
            if enums:
                xml += ' enum="%s"' % enums
            if rec:
                xml += ' rec="%s"' % rec
            out.append("      %s/>\n" % xml)
        out.append("    </campos>\n    <link")
        if g.master:
            out.append(' mastersource="%s" masterfield="handle" keyfield="h%s"' % (g.master, g.master))
        out.append("/>\n  </%s>\n" % g.name)
    out.append("</NFeDataSets>\n")
    return "".join(out)


def main():
    schema_dir, templates = sys.argv[1], sys.argv[2]
    schema = xsdtree.Schema([os.path.join(schema_dir, "leiauteNFe_v4.00.xsd"),
                             os.path.join(schema_dir, "tiposBasico_v4.00.xsd")])
    groups, exports = read_table(os.path.join(HERE, "layout400.txt"))
    os.makedirs(os.path.join(templates, "Conversor"), exist_ok=True)
    outputs = (("NFeDataSets_v4.00.txt", render_table(schema, groups, exports, False)),
               ("NFeDataSets_v4.00_Exportacao.txt", render_table(schema, groups, exports, True)),
               ("Conversor/NFeDataSets.xml", render_xml(schema, groups, exports, False)),
               ("Conversor/NFeDataSets_Exportacao.xml", render_xml(schema, groups, exports, True)))
    for name, text in outputs:
        with open(os.path.join(templates, name), "w", encoding="utf-8") as fh:
            fh.write(text)


if __name__ == "__main__":
    main()
