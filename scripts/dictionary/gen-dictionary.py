#!/usr/bin/env python3
"""Writes the dataset dictionaries of layout 4.00 from the source table layout400.txt and
the official layout schema: sizes, required flags, allowed values and descriptions come
from the schema, the groups, field names and links from the table.

usage: gen-dictionary.py SCHEMA_DIR OUTPUT_DIR

The output holds no whitespace nodes between elements (the dictionary reader takes the
children of a group by position): each line break stands inside a tag."""
import os
import sys
from xml.sax.saxutils import quoteattr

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


def label(doc):
    text = doc.split(". ")[0].strip().rstrip(".")
    return text if len(text) <= 80 else text[:77].rstrip() + "..."


def resolve(schema, group, field, extra):
    base = schema.node(group.path)
    node = base
    for part in field.path.split("/"):
        nxt = next((c for c in node.children if c.name == part), None) or schema.find(node, part)
        if nxt is None:
            raise SystemExit("%s: %s not in the layout below %s" % (field.name, field.path, group.path))
        node = nxt
    size, enums, text = node.simple
    flags = field.flags + extra
    required = group.always and mandatory(node, base)
    for f in flags:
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
    attrs = [("nome", field.name), ("tamanho", str(size))]
    if text and not enums:
        attrs.append(("escape", "s"))
    if required:
        attrs.append(("requerido", "s"))
    attrs.append(("visible", "s"))
    attrs.append(("tpnode", "atributo" if node.name.startswith("@") else "elemento"))
    if enums:
        attrs.append(("enum", ",".join(enums)))
    if node.doc:
        attrs.append(("display", label(node.doc)))
    return attrs


def tag(name, attrs, close):
    body = "".join(" %s=%s" % (k, quoteattr(v)) for k, v in attrs)
    return "<%s%s\n%s>" % (name, body, "/" if close else "")


def render(schema, groups, exports, export):
    out = ['<?xml version="1.0" encoding="UTF-8"?>\n<NFeDataSets\n>']
    for g in groups:
        out.append("<%s\n><campos\n>" % g.name)
        out.append(tag("campo", [("nome", "handle"), ("tamanho", "10")], True))
        if g.master:
            out.append(tag("campo", [("nome", "h" + g.master), ("tamanho", "10")], True))
        for f in g.fields:
            extra = exports.get((g.name, f.name), []) if export else []
            out.append(tag("campo", resolve(schema, g, f, extra), True))
        link = [("mastersource", g.master), ("masterfield", "handle"),
                ("keyfield", "h" + g.master)] if g.master else []
        out.append("</campos\n>" + tag("link", link, True) + "</%s\n>" % g.name)
    out.append("</NFeDataSets>\n")
    return "".join(out)


def main():
    schema_dir, out_dir = sys.argv[1], sys.argv[2]
    schema = xsdtree.Schema([os.path.join(schema_dir, "leiauteNFe_v4.00.xsd"),
                             os.path.join(schema_dir, "tiposBasico_v4.00.xsd")])
    groups, exports = read_table(os.path.join(HERE, "layout400.txt"))
    os.makedirs(out_dir, exist_ok=True)
    for fname, export in (("NFeDataSets.xml", False), ("NFeDataSets_Exportacao.xml", True)):
        with open(os.path.join(out_dir, fname), "w", encoding="utf-8") as fh:
            fh.write(render(schema, groups, exports, export))


if __name__ == "__main__":
    main()
