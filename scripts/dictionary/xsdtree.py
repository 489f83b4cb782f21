"""Reads the official layout schema and answers, for an element path below infNFe, the
size, the required flag, the allowed values and the description of each element."""
import re
import xml.etree.ElementTree as ET

XS = "{http://www.w3.org/2001/XMLSchema}"


class Node:
    def __init__(self, name, elem, min_occurs, in_choice, parent):
        self.name = name
        self.elem = elem
        self.min_occurs = min_occurs
        self.in_choice = in_choice
        self.parent = parent
        self.children = []
        self.simple = None  # (size, enums, is_text)
        self.doc = ""


class Schema:
    def __init__(self, paths):
        self.types = {}
        self.simple_types = {}
        for p in paths:
            root = ET.parse(p).getroot()
            for t in root.findall(XS + "complexType"):
                self.types[t.get("name")] = t
            for t in root.findall(XS + "simpleType"):
                self.simple_types[t.get("name")] = t
        self.root = self.build(self.find_infnfe(), "infNFe", 1, False, None)

    def find_infnfe(self):
        for e in self.types["TNFe"].iter(XS + "element"):
            if e.get("name") == "infNFe":
                return e
        raise RuntimeError("infNFe not found")

    def build(self, elem, name, min_occurs, in_choice, parent):
        node = Node(name, elem, min_occurs, in_choice, parent)
        doc = elem.find(XS + "annotation/" + XS + "documentation")
        if doc is not None and doc.text:
            node.doc = " ".join(doc.text.split())
        typ = elem.get("type")
        ctype = elem.find(XS + "complexType")
        stype = elem.find(XS + "simpleType")
        if typ and typ.split(":")[-1] in self.types:
            ctype = self.types[typ.split(":")[-1]]
        if ctype is not None:
            self.walk(ctype, node, False)
            attrs = ctype.findall(XS + "attribute") + ctype.findall(
                XS + "simpleContent/" + XS + "extension/" + XS + "attribute")
            for a in attrs:
                an = Node("@" + a.get("name"), a, 1 if a.get("use") == "required" else 0, False, node)
                an.simple = self.simple_of(a.get("type"), a.find(XS + "simpleType"))
                node.children.append(an)
        else:
            node.simple = self.simple_of(typ, stype)
        return node

    def walk(self, container, node, in_choice):
        for c in container:
            tag = c.tag.replace(XS, "")
            if tag == "element":
                if c.get("ref"):
                    continue  # the signature
                mo = int(c.get("minOccurs", "1"))
                node.children.append(self.build(c, c.get("name"), mo, in_choice, node))
            elif tag in ("sequence", "all"):
                opt = c.get("minOccurs") == "0"
                self.walk(c, node, in_choice or opt)
            elif tag == "choice":
                self.walk(c, node, True)
            elif tag in ("complexContent", "extension", "restriction"):
                self.walk(c, node, in_choice)

    def simple_of(self, typ, stype):
        """(size, allowed values, free text) of a simple type: the size from the first of
        the type name's digits (TDec_1302: 13 integer and 2 decimal digits), a length facet,
        a pattern, the longest allowed value; free text is a TString without values."""
        chain = [stype] if stype is not None else []
        name = typ.split(":")[-1] if typ else ""
        if stype is not None and stype.find(XS + "restriction") is not None:
            name = (stype.find(XS + "restriction").get("base") or "").split(":")[-1]
        names = [name]
        while name in self.simple_types:
            st = self.simple_types[name]
            chain.append(st)
            r = st.find(XS + "restriction")
            name = (r.get("base") or "").split(":")[-1] if r is not None else ""
            names.append(name)
        size = next((s for s in map(decimal_size, names) if s), 0)
        enums, text = [], "TString" in names
        for st in chain:
            r = st.find(XS + "restriction")
            if r is None:
                continue
            for f in r:
                facet, value = f.tag.replace(XS, ""), f.get("value")
                if facet in ("maxLength", "length") and size == 0:
                    size = int(value)
                elif facet == "pattern" and size == 0:
                    size = pattern_size(value)
                elif facet == "enumeration":
                    enums.append(value)
            if enums:
                break  # the values of the most specific restriction
        if enums:
            text = False
            size = size or max(len(e) for e in enums)
        first = names[0]
        if first.startswith("TDateTime"):
            size = 25
        elif first in ("TData", "date"):
            size = 10
        return (size or 60, enums, text)

    def find(self, base, name):
        """First element called name below base, breadth first."""
        queue = list(base.children)
        while queue:
            n = queue.pop(0)
            if n.name == name:
                return n
            queue.extend(n.children)
        return None

    def node(self, path):
        n = self.root
        for part in [p for p in path.split("/") if p and p != "infNFe"]:
            nxt = next((c for c in n.children if c.name == part), None)
            if nxt is None:
                nxt = self.find(n, part)
            if nxt is None:
                raise KeyError(path)
            n = nxt
        return n


def decimal_size(type_name):
    """The width of a TDec_IIDD type (DD: decimals; "a04" after them: up to 4)."""
    m = re.match(r"TDec_(\d\d)(\d\d)(?:a(\d\d))?", type_name)
    if not m:
        return 0
    dec = int(m.group(3) or m.group(2))
    return int(m.group(1)) + (1 + dec if dec else 0)


def pattern_size(p):
    """The longest text a simple pattern accepts (alternatives and counted classes)."""
    best = 0
    for alt in split_alternatives(p):
        total = 0
        for m in re.finditer(r"(\[[^\]]*\]|\\.|\(|\)|[^\[\\(){}])(\{(\d+)(?:,(\d*))?\})?", alt):
            atom = m.group(1)
            if atom in "()":
                continue
            if m.group(2):
                hi = m.group(4)
                total += int(hi) if hi else int(m.group(3))
            else:
                total += 1
        best = max(best, total)
    return best


def split_alternatives(p):
    depth, cur, out = 0, "", []
    for ch in p:
        if ch == "(":
            depth += 1
        elif ch == ")":
            depth -= 1
        if ch == "|" and depth == 0:
            out.append(cur)
            cur = ""
        else:
            cur += ch
    out.append(cur)
    return out
