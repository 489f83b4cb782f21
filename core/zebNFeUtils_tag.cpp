// Plain-text readers of XML (no parsing), escaping and small text helpers.
#include <algorithm>
#include <cctype>

#include "core/zebNFeUtils.h"
#include "core/zebNFeUtils_internal.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

constexpr size_t npos = std::string::npos;

// The text between the first `open` and the next `close` after it; "" when either is absent.
std::string Between(const std::string& s, const std::string& open, const std::string& close) {
    const size_t a = FindMarkup(s, open);
    if (a == npos) return "";
    // The search starts after the opening mark, so a closing mark that stands earlier in the text
    // is not paired with it.
    const size_t b = FindMarkup(s, close, a + open.size());
    return b == npos ? "" : s.substr(a + open.size(), b - a - open.size());
}

// `count` characters that follow the first `marker`; "" when the marker is absent.
std::string AfterMarker(const std::string& xml, const std::string& marker, int count) {
    const size_t p = xml.find(marker);
    if (p == npos) return "";
    // A UTF-8 character takes at most 4 bytes, so count * 4 bytes are enough to hold the
    // characters wanted without copying the rest of the document; 44 characters need at most 176
    // bytes. The closing tag is not looked for, so `count` must be the exact width of the value.
    return TruncateChars(xml.substr(p + marker.size(), static_cast<size_t>(count) * 4), count);
}

// Byte offset of the next start tag of the element `name` at or after `from`: "<name"
// followed by a blank, ">" or "/", so that "<infNFeSupl" is not taken for "<infNFe".
size_t FindStartTag(const std::string& xml, const std::string& name, size_t from) {
    const std::string open = "<" + name;
    // A longer name with the same beginning is stepped over, and the search goes on one byte
    // further.
    for (size_t p = FindMarkup(xml, open, from); p != npos; p = FindMarkup(xml, open, p + 1)) {
        const size_t next = p + open.size();
        // The text ends right after the name, so the tag is cut off and no later match can exist.
        if (next >= xml.size()) return npos;
        const char c = xml[next];
        if (c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n') return p;
    }
    return npos;
}

// "&amp;#123;" and "&amp;#x1F;" back to the numeric character references they were.
std::string RestoreNumericReferences(const std::string& s) {
    static const std::string amp = "&amp;#";
    std::string out;
    size_t from = 0;
    for (size_t p = s.find(amp); p != npos; p = s.find(amp, p + 1)) {
        size_t q = p + amp.size();
        const bool hex = q < s.size() && (s[q] == 'x' || s[q] == 'X');
        if (hex) ++q;
        const size_t digits = q;
        while (q < s.size() && (hex ? std::isxdigit(static_cast<unsigned char>(s[q]))
                                    : std::isdigit(static_cast<unsigned char>(s[q]))))
            ++q;
        // Without at least one digit and a final ";" this is plain text, and its "&amp;" stays
        // escaped.
        if (q == digits || q >= s.size() || s[q] != ';') continue;
        out.append(s, from, p - from).append("&");
        from = p + 5;  // keeps "#..." after the restored "&"
    }
    // After a replacement `from` is at least 5, so 0 means that nothing was restored and the text
    // goes back as it came. In "a&amp;#39;b" the match is at 1, `from` becomes 6 and the result is
    // "a&#39;b".
    return from == 0 ? s : out.append(s, from, npos);
}

}  // namespace

std::string nfeutils::StartTagAsElement(const std::string& aXml, const std::string& aName) {
    const size_t p = FindStartTag(aXml, aName, 0);
    if (p == npos) return "";
    char aspa = 0;  // a ">" inside a quoted attribute value does not end the tag
    for (size_t i = p + aName.size() + 1; i < aXml.size(); ++i) {
        const char c = aXml[i];
        if (aspa) {
            if (c == aspa) aspa = 0;
        } else if (c == '"' || c == '\'') {
            // Keeps which quote opened the value, so an apostrophe between double quotes does not
            // close it.
            aspa = c;
        } else if (c == '>') {
            // A tag that is already empty loses its own "/" before "/>" is appended, otherwise the
            // slash would be doubled.
            const bool vazio = aXml[i - 1] == '/';
            return aXml.substr(p, i - p - (vazio ? 1 : 0)) + "/>";
        }
    }
    return "";
}

// --- Tag pickers ------------------------------------------------------------------------

std::string GetValueTag(const std::string& aTag, const std::string& aXml) {
    // Removing this declaration lets a tag that carries it and nothing else match the bare "<tag>"
    // searched below. A start tag with other attributes is still not recognised.
    static const std::string decl = std::string(" xmlns=\"") + kNFeNamespace + "\">";
    std::string replaced;
    // Points to the caller's text unless a declaration has to be removed, which spares a copy of
    // large documents; `replaced` must therefore live as long as this pointer.
    const std::string* xml = &aXml;
    if (aXml.find(decl) != npos) {
        replaced = ReplaceAll(aXml, decl, ">");
        xml = &replaced;
    }
    const size_t e = FindMarkup(*xml, "</" + aTag + ">");
    if (e == npos) return "";
    const size_t s = FindMarkup(*xml, "<" + aTag + ">");
    // Without its start tag the value runs from character length(tag) + 2 of the text.
    const size_t start = s != npos ? s + aTag.size() + 2 : ByteOffsetOfChar(*xml, Length(aTag) + 2);
    // For "nRec" in "<nRec>123</nRec>" the value starts at 6 and ends at 9. An empty element, or
    // an end tag that stands before the start tag, gives "".
    return e > start ? xml->substr(start, e - start) : "";
}

std::string GetValueTagFilho(const std::string& aTagPai, const std::string& aTagFilho,
                             const std::string& aXml) {
    // Narrowing to the parent's content first keeps a child of the same name elsewhere in the
    // document from being taken. A missing parent gives "" and so does the child.
    return GetValueTag(aTagFilho, GetValueTag(aTagPai, aXml));
}

// These four readers take the first occurrence of the tag and a fixed number of characters,
// whereas ObterNumRecibo below reads up to the closing tag.
std::string ObterChaveNota(const std::string& aXml) { return AfterMarker(aXml, "<chNFe>", 44); }
std::string ObterNumProt(const std::string& aXml) { return AfterMarker(aXml, "<nProt>", 15); }
std::string ObterTpAmb(const std::string& aXml) { return AfterMarker(aXml, "<tpAmb>", 1); }
std::string ObtercStat(const std::string& aXml) { return AfterMarker(aXml, "<cStat>", 3); }
std::string ObterNumRecibo(const std::string& aXml) { return GetValueTag("nRec", aXml); }

// --- Notes of a batch, by text ----------------------------------------------------------

std::string TzebNFeXmlUtils::GetNota(int Index, const std::string& aLote, bool bolAprovada) {
    if (Index < 0) return "";
    size_t p = FindStartTag(aLote, "infNFe", 0);
    // "<infNFe" has 7 characters and the one after it makes 8, so the search resumes just past the
    // tag found.
    for (int i = 0; i < Index && p != npos; ++i) p = FindStartTag(aLote, "infNFe", p + 8);
    if (p == npos) return "";
    // An approved note runs on through its protocol, otherwise it stops at the end of infNFe. The
    // result is a slice of text that starts at "<infNFe", so the longer form may hold end tags
    // whose start tags lie before it.
    const std::string fim = bolAprovada ? "</protNFe>" : "</infNFe>";
    const size_t e = FindMarkup(aLote, fim, p);
    return e == npos ? "" : aLote.substr(p, e + fim.size() - p);
}

// Counts with the same FindStartTag that GetNota uses, so the indexes that GetNota can locate go
// from 0 to this count less one.
int TzebNFeXmlUtils::GetNumNotas(const std::string& aLote) {
    int n = 0;
    for (size_t p = FindStartTag(aLote, "infNFe", 0); p != npos;
         p = FindStartTag(aLote, "infNFe", p + 1))
        ++n;
    return n;
}

bool TzebNFeXmlUtils::NFeIsCancelado(const std::string& aChave, const std::string& aXml) {
    // Reads the whole text again on each call; to test many keys, call ChavesCanceladas once and
    // search its set.
    return ChavesCanceladas(aXml).count(aChave) > 0;
}

// Collects the chNFe of the events whose tpEvento is 110111. A key that appears in several events
// is kept once.
std::set<std::string> TzebNFeXmlUtils::ChavesCanceladas(const std::string& aXml) {
    static const std::string open = "<infEvento";
    static const std::string close = "</infEvento>";
    std::set<std::string> chaves;
    for (size_t p = aXml.find(open); p != npos; p = aXml.find(open, p + 1)) {
        // The block starts past the tag name and the character that follows it; an unclosed
        // block ends the reading.
        const size_t start = p + open.size() + 1;
        const size_t end = aXml.find(close, start);
        if (end == npos) break;
        const std::string bloco = aXml.substr(start, end - start);
        if (Between(bloco, "<tpEvento>", "</tpEvento>") == "110111")
            chaves.insert(Between(bloco, "<chNFe>", "</chNFe>"));
        // Continues from the closing tag, so the block just read is not searched again.
        p = end;
    }
    return chaves;
}

// --- Signature and document numbers -----------------------------------------------------

bool ValidaAssinatura(const std::string& aXml) {
    // Tells whether a Signature start tag written exactly like this is present; no digest or
    // certificate is verified. A prefix or another attribute in the tag makes it false.
    return aXml.find("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">") != npos;
}

bool NumeroLoteValido(const std::string& aNumLote) {
    // The size is in bytes, which equals the number of characters because the digit test refuses
    // anything else.
    return !aNumLote.empty() && aNumLote.size() <= 15 && IsDigits(aNumLote);
}

std::string GetTagCnpjCpf(bool aWrap, const std::string& aNumero) {
    if (!aWrap) return aNumero;
    // The length alone decides: 11 characters make a CPF, and any other length, even zero, goes
    // out as CNPJ.
    const std::string tag = Length(aNumero) == 11 ? "CPF" : "CNPJ";
    return "<" + tag + ">" + aNumero + "</" + tag + ">";
}

// --- Text helpers -----------------------------------------------------------------------

std::vector<std::string> SplitString(const std::string& aTexto, const std::string& aDelimitadores) {
    std::vector<std::string> out;
    if (aTexto.empty()) return out;
    const std::vector<std::string> delims = Utf8Chars(aDelimitadores);
    // The first piece exists before any character is read, so n delimiters give n + 1 pieces and
    // empty ones are kept: "a;;b" split by ";" gives "a", "" and "b". Empty text gives no pieces
    // at all.
    out.emplace_back();
    for (const std::string& ch : Utf8Chars(aTexto)) {
        // Each character of aDelimitadores separates on its own; they do not form one longer
        // delimiter.
        if (std::find(delims.begin(), delims.end(), ch) != delims.end())
            out.emplace_back();
        else
            out.back() += ch;
    }
    return out;
}

bool ValidarVersao(const std::string& aVersao) {
    const std::vector<std::string> partes = SplitString(aVersao, ".");
    if (partes.size() != 4) return false;
    for (const std::string& parte : partes) {
        int v;
        if (!TryStrToInt(parte, v) || v < 0) return false;
    }
    return true;
}

std::string EscapeCaracteres(const std::string& aTexto) {
    static const std::pair<const char*, const char*> kEntidades[] = {
        {"'", "&apos;"}, {"\"", "&quot;"}, {"<", "&lt;"}, {">", "&gt;"}};
    static const std::pair<const char*, const char*> kDesfazer[] = {
        {"&amp;apos;", "&apos;"}, {"&amp;quot;", "&quot;"}, {"&amp;lt;", "&lt;"},
        {"&amp;gt;", "&gt;"},     {"&amp;amp;", "&amp;"}};
    std::string s = aTexto;
    // The order of the three passes matters. "a<b & c" becomes "a&lt;b & c", then "a&amp;lt;b
    // &amp; c", and the last pass restores the entity: "a&lt;b &amp; c". Text that was already
    // escaped comes out unchanged for the same reason, so escaping twice does no harm.
    for (const auto& [from, to] : kEntidades) s = ReplaceAll(s, from, to);
    s = ReplaceAll(s, "&", "&amp;");
    for (const auto& [from, to] : kDesfazer) s = ReplaceAll(s, from, to);
    // Numeric character references ("&#39;") stay references, with their one semicolon.
    return RestoreNumericReferences(s);
}

// Looks for the five named entities; a text whose sole reference is numeric, such as "&#39;",
// gives false.
bool ExisteCaracteresEscapados(const std::string& aTexto) {
    for (const char* e : {"&apos;", "&quot;", "&lt;", "&gt;", "&amp;"})
        if (ContainsText(aTexto, e)) return true;
    return false;
}

}  // namespace zeb
