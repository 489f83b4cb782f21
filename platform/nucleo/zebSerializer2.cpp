/*
 * Turns a list of linked datasets into one XML packet and builds the datasets again from it. A
 * master-detail link is stored as the master's position in the list, so the order of the datasets
 * is part of the format. Reading first creates each dataset together with its data source and only
 * then joins the links, since a detail may come before its master. Writer and reader mirror each
 * other: a change to an element or attribute on one side needs the same change on the other,
 * because the reader refuses elements it does not expect.
 */
#include "platform/nucleo/zebSerializer2.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <mutex>
#include <optional>
#include <unordered_set>

#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

// Writing.

bool XmlCarries(const std::string& s) {
    // The UTF-8 check comes first so that NextCodePoint decodes only valid sequences. The ranges
    // below are the characters XML 1.0 allows: a 0x01 byte or U+FFFE makes the value unfit to be
    // written as text.
    if (!IsValidUtf8(s)) return false;
    for (size_t at = 0; at < s.size();) {
        char32_t cp = NextCodePoint(s, at);
        bool allowed = cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
                       (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
        if (!allowed) return false;
    }
    return true;
}

// Escapes markup; CR always, and TAB and LF in attributes, become character references so
// that the parser's line-end and attribute normalisation gives them back unchanged.
void AppendEscaped(std::string& out, const std::string& s, bool attribute) {
    // Working byte by byte is enough, because the characters replaced are ASCII and never occur
    // inside a multi-byte UTF-8 sequence.
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\r': out += "&#13;"; break;
        case '"': out += attribute ? "&quot;" : "\""; break;
        case '\t': out += attribute ? "&#9;" : "\t"; break;
        case '\n': out += attribute ? "&#10;" : "\n"; break;
        default: out += c;
        }
    }
}

void AppendAttr(std::string& out, const char* name, const std::string& value) {
    // Attributes have no hex form, unlike row values, so a name or label that XML cannot hold
    // stops the whole packet.
    if (!XmlCarries(value)) throw EDataPacketError("Name cannot be written to a data packet: " + value);
    out += ' ';
    out += name;
    out += "=\"";
    AppendEscaped(out, value, true);
    out += '"';
}

std::string ToHex(const std::string& s) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // The unsigned type keeps the index in range: byte 0xE9 gives 14 and 9, written "e9", whereas
    // a negative char would index before the table.
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

void AppendValue(std::string& out, const std::optional<std::string>& value) {
    // Null and empty stay distinct: null is written as <n/>, an empty string as <v></v>. A value
    // holding just the byte 0x01 becomes <v enc="hex">01</v>.
    if (!value) {
        out += "<n/>";
    } else if (XmlCarries(*value)) {
        out += "<v>";
        AppendEscaped(out, *value, false);
        out += "</v>";
    } else {
        out += "<v enc=\"hex\">" + ToHex(*value) + "</v>";
    }
}

void AppendLink(std::string& out, const TDataSet& ds, const std::vector<TDataSet*>& listed) {
    TDataSource* source = ds.LinkSource();
    if (!source || ds.LinkMasterFields().empty()) return;
    // Stays -1 when the master is not among the listed datasets, and the reader then leaves the
    // detail unlinked. With a list of master and detail in that order, the detail gets 0.
    int master = -1;
    for (size_t i = 0; i < listed.size(); ++i)
        if (listed[i] == source->DataSet()) master = static_cast<int>(i);
    out += "<link";
    AppendAttr(out, "master", IntToStr(master));
    AppendAttr(out, "masterfields", ds.LinkMasterFields());
    AppendAttr(out, "indexfields", ds.LinkKeyFields());
    out += "/>";
}

void AppendDataSet(std::string& out, const TDataSet& ds, const std::vector<TDataSet*>& listed) {
    out += "<dataset";
    AppendAttr(out, "name", ds.Name());
    out += '>';
    AppendLink(out, ds, listed);
    out += "<fields>";
    for (int i = 0; i < ds.FieldCount(); ++i) {
        const TField& f = ds.Fields(i);
        out += "<field";
        AppendAttr(out, "name", f.FieldName());
        AppendAttr(out, "type", FieldTypeToStr(f.DataType()));
        AppendAttr(out, "size", IntToStr(f.Size()));
        AppendAttr(out, "required", f.Required() ? "1" : "0");
        AppendAttr(out, "visible", f.Visible() ? "1" : "0");
        AppendAttr(out, "label", f.DisplayLabel());
        out += "/>";
    }
    out += "</fields><rows>";
    for (int r = 0; r < ds.StoredRecordCount(); ++r) {
        out += "<row id=\"" + IntToStr(static_cast<int64_t>(ds.StoredRecordId(r))) + "\" parent=\"" +
               IntToStr(static_cast<int64_t>(ds.StoredParentId(r))) + "\">";
        // Values carry no field names: the third value of a row belongs to the third <field>.
        // Nulls must therefore be written too, or the later values would shift.
        for (int i = 0; i < ds.FieldCount(); ++i) AppendValue(out, ds.StoredValue(r, i));
        out += "</row>";
    }
    out += "</rows></dataset>\n";
}

// Reading.

struct TDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using TDocPtr = std::unique_ptr<xmlDoc, TDocFree>;

TDocPtr ParsePacket(const std::string& text) {
    // The parser's global setup runs once, even when several threads read their first packet
    // together.
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
    // xmlReadMemory takes its length as an int, so a longer text has to be refused before the
    // cast.
    if (text.size() > static_cast<size_t>(INT_MAX)) throw EDataPacketError("Data packet too large");
    // The flags stop network access and keep libxml2 from printing its messages; the last error
    // can still be fetched for the exception below.
    TDocPtr doc(xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
                              XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR));
    if (!doc) {
        const xmlError* e = xmlGetLastError();
        std::string detail = e && e->message ? Trim(e->message) + " (line " + IntToStr(e->line) + ")" : "";
        throw EDataPacketError("Data packet is not well-formed XML: " + detail);
    }
    // Without a document type a packet can declare no entities of its own, so only the predefined
    // ones and character references occur in its text.
    if (doc->intSubset || doc->extSubset) throw EDataPacketError("Data packet with a document type is refused");
    return doc;
}

std::string NameOf(const xmlNode* node) { return reinterpret_cast<const char*>(node->name); }

// Skips the blank text between elements, such as the line break after each dataset. Other text,
// comments and CDATA sections raise. ReadValue does not come through here, so spaces inside a <v>
// are kept.
std::vector<xmlNode*> Children(const xmlNode* parent) {
    std::vector<xmlNode*> out;
    for (xmlNode* n = parent->children; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE)
            out.push_back(n);
        else if (n->type != XML_TEXT_NODE || !xmlIsBlankNode(n))
            throw EDataPacketError("Unexpected content in <" + NameOf(parent) + ">");
    }
    return out;
}

// Takes over a buffer allocated by libxml2 and releases it with xmlFree; the caller must not use
// the pointer afterwards. Null gives an empty string, which is why Attr tests for null first.
std::string Owned(xmlChar* text) {
    std::string out = text ? reinterpret_cast<const char*>(text) : "";
    xmlFree(text);
    return out;
}

std::optional<std::string> Attr(const xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value) return std::nullopt;
    return Owned(value);
}

std::string RequiredAttr(const xmlNode* node, const char* name) {
    auto value = Attr(node, name);
    if (!value) throw EDataPacketError("<" + NameOf(node) + "> without " + name);
    return *value;
}

// The bounds are inclusive and are checked before the callers narrow or convert the number, so a
// size fits an int and an id fits an unsigned type.
int64_t NumberAttr(const xmlNode* node, const char* name, int64_t min, int64_t max = INT64_MAX) {
    int64_t value = StrToInt64(RequiredAttr(node, name));
    if (value < min || value > max) throw EDataPacketError("<" + NameOf(node) + "> with " + name + " out of range");
    return value;
}

bool FlagAttr(const xmlNode* node, const char* name) {
    std::string value = RequiredAttr(node, name);
    if (value != "0" && value != "1") throw EDataPacketError("<" + NameOf(node) + "> with " + name + " not 0 or 1");
    return value == "1";
}

std::string FromHex(const std::string& hex) {
    // Only the lower-case digits that ToHex writes are accepted. "e9" gives 14 * 16 + 9 = 233.
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        throw EDataPacketError("Invalid hex value in data packet");
    };
    // An odd length would make the loop below read past the last digit.
    if (hex.size() % 2) throw EDataPacketError("Invalid hex value in data packet");
    std::string out;
    for (size_t i = 0; i < hex.size(); i += 2)
        out += static_cast<char>(digit(hex[i]) * 16 + digit(hex[i + 1]));
    return out;
}

void ReadFields(TDataSet& ds, const xmlNode* fields) {
    for (xmlNode* node : Children(fields)) {
        if (NameOf(node) != "field") throw EDataPacketError("Unexpected <" + NameOf(node) + "> in <fields>");
        auto field = NewField(StrToFieldType(RequiredAttr(node, "type")),
                              static_cast<int>(NumberAttr(node, "size", 0, INT_MAX)));
        field->SetFieldName(RequiredAttr(node, "name"));
        field->SetRequired(FlagAttr(node, "required"));
        field->SetVisible(FlagAttr(node, "visible"));
        field->SetDisplayLabel(RequiredAttr(node, "label"));
        ds.AddField(std::move(field));
    }
}

std::optional<std::string> ReadValue(const xmlNode* node) {
    std::string name = NameOf(node);
    if (name == "n") return std::nullopt;
    if (name != "v") throw EDataPacketError("Unexpected <" + name + "> in <row>");
    std::string text = Owned(xmlNodeGetContent(node));
    auto enc = Attr(node, "enc");
    // Without the attribute the text is the value itself, so <v></v> comes back as an empty string
    // and not as null.
    if (!enc) return text;
    if (*enc != "hex") throw EDataPacketError("Unknown value encoding " + *enc);
    return FromHex(text);
}

void ReadRows(TDataSet& ds, const xmlNode* rows) {
    std::unordered_set<int64_t> ids;
    for (xmlNode* row : Children(rows)) {
        if (NameOf(row) != "row") throw EDataPacketError("Unexpected <" + NameOf(row) + "> in <rows>");
        int64_t id = NumberAttr(row, "id", 1);
        // Ids are unique within one dataset only; the set starts empty for each <rows>, so two
        // datasets may both have a row 1.
        if (!ids.insert(id).second) throw EDataPacketError("Duplicate row id " + IntToStr(id));
        std::vector<std::optional<std::string>> values;
        for (xmlNode* v : Children(row)) values.push_back(ReadValue(v));
        ds.LoadStoredRecord(static_cast<uint64_t>(id), static_cast<uint64_t>(NumberAttr(row, "parent", 0)), values);
    }
}

// A link waiting for its master: Detail and Master are both positions in the packet's dataset
// list.
struct TLink {
    size_t Detail;
    int64_t Master;
    std::string MasterFields;
    std::string IndexFields;
};

void ReadDataSet(TDataSourcePacket& packet, std::vector<TLink>& links, const xmlNode* node) {
    if (NameOf(node) != "dataset") throw EDataPacketError("Unexpected <" + NameOf(node) + "> in <datapacket>");
    auto ds = std::make_unique<TzebDataSet>();
    ds->SetName(RequiredAttr(node, "name"));
    const xmlNode* rows = nullptr;
    for (xmlNode* part : Children(node)) {
        std::string name = NameOf(part);
        if (name == "link")
            links.push_back({packet.DataSets.size(), NumberAttr(part, "master", -1),
                             RequiredAttr(part, "masterfields"), RequiredAttr(part, "indexfields")});
        else if (name == "fields")
            ReadFields(*ds, part);
        else if (name == "rows")
            rows = part;
        else
            throw EDataPacketError("Unexpected <" + name + "> in <dataset>");
    }
    ds->CreateDataSet();
    if (rows) ReadRows(*ds, rows);
    auto source = std::make_unique<TDataSource>();
    // The raw pointer stays valid after the move below, which hands over ownership without
    // relocating the dataset. The two lists grow together, so position i is a dataset in one and
    // its own source in the other.
    source->SetDataSet(ds.get());
    packet.DataSets.push_back(std::move(ds));
    packet.DataSources.push_back(std::move(source));
}

TDataSourcePacket ReadPacket(const std::string& text) {
    TDocPtr doc = ParsePacket(text);
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    // A missing version compares unequal to "1" and is refused just like a different one.
    if (!root || NameOf(root) != "datapacket" || Attr(root, "version") != std::optional<std::string>("1"))
        throw EDataPacketError("Not a data packet of version 1");
    TDataSourcePacket packet;
    std::vector<TLink> links;
    for (xmlNode* node : Children(root)) ReadDataSet(packet, links, node);
    for (const TLink& link : links) {
        if (link.Master < 0) continue;
        // The upper bound can be checked only now, when the number of datasets is known.
        if (static_cast<size_t>(link.Master) >= packet.DataSets.size())
            throw EDataPacketError("Link to a dataset that is not in the packet");
        TzebDataSet& detail = *packet.DataSets[link.Detail];
        detail.SetMasterSource(packet.DataSources[static_cast<size_t>(link.Master)].get());
        detail.SetIndexFieldNames(link.IndexFields);
        detail.SetMasterFields(link.MasterFields);
    }
    return packet;
}

}  // namespace

std::string SerializeTDataSourceList(const std::vector<TDataSource*>& aList) {
    std::vector<TDataSet*> listed;
    for (size_t i = 0; i < aList.size(); ++i) {
        // A null source or one without a dataset raises instead of being skipped, since skipping
        // would shift the positions that links refer to.
        if (!aList[i] || !aList[i]->DataSet())
            throw EDataPacketError("Data source " + IntToStr(static_cast<int64_t>(i)) + " has no dataset");
        listed.push_back(aList[i]->DataSet());
    }
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<datapacket version=\"1\">\n";
    for (const TDataSet* ds : listed) AppendDataSet(out, *ds, listed);
    return out + "</datapacket>\n";
}

TDataSourcePacket DeserializeTDataSourceList(const std::string& aPacket) {
    try {
        return ReadPacket(aPacket);
    } catch (const EDataPacketError&) {
        throw;
    } catch (const Exception& e) {
        // Gives callers one exception type for a bad packet. An EDataPacketError passes through
        // the handler above unchanged, so its message does not get this prefix.
        throw EDataPacketError("Invalid data packet: " + e.Message());
    }
}

}  // namespace zeb
