// Rendering fields, records and templates of a document as XML text.
#include "binding/NFeVelkor_TLB.h"
#include "core/zebNFeException.h"
#include "core/zebNFeUtils.h"
#include "datasets/zebXMLDataSetNFe.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace dsvalues {

namespace {
// The length of either marker is its sizeof minus one, because sizeof also counts the closing zero
// byte: 9 for the opening, 3 for the end.
const char kCDataInicio[] = "<![CDATA[";
const char kCDataFim[] = "]]>";
}  // namespace

// True only when the whole value is a single section. The first end marker after the opening must
// also be the last thing in the text, so "<![CDATA[a]]>b]]>" is refused: its first end marker is
// at 10 and 10 + 3 is not 17. An empty section of 12 characters passes.
bool IsCDataSection(const std::string& aValue) {
    if (!StartsStr(kCDataInicio, aValue) || !EndsStr(kCDataFim, aValue)) return false;
    const size_t corpo = sizeof(kCDataInicio) - 1;
    const size_t fim = aValue.find(kCDataFim, corpo);
    return fim != std::string::npos && fim + sizeof(kCDataFim) - 1 == aValue.size() &&
           aValue.size() >= corpo + sizeof(kCDataFim) - 1;
}

// Shortens escaped text to a number of characters without leaving half an entity at the end. A
// negative count is taken as 0.
std::string CutEscaped(const std::string& aValue, int aCount) {
    std::string cut = TruncateChars(aValue, aCount < 0 ? 0 : aCount);
    if (cut.size() == aValue.size()) return cut;
    // An entity is "&" + name + ";": drop an "&" whose ";" was cut off, with what follows.
    const size_t amp = cut.rfind('&');
    // With "a&amp;b" cut to 3 the text is "a&a": the "&" at 1 has no ";" left, the full value has
    // it at 5, and 5 - 1 is within 10, so the result is "a". An "&" whose ";" is further away, or
    // absent, is taken as plain text and stays.
    if (amp != std::string::npos && cut.find(';', amp) == std::string::npos) {
        const size_t semi = aValue.find(';', amp);
        if (semi != std::string::npos && semi - amp <= 10) cut.resize(amp);
    }
    return cut;
}

// Counts the characters a reader sees, not the bytes stored. A CDATA section loses its 12 marker
// characters, so "<![CDATA[abc]]>" counts 3.
int TextLength(const std::string& aEscaped) {
    if (IsCDataSection(aEscaped))
        return Length(aEscaped) - static_cast<int>(sizeof(kCDataInicio) + sizeof(kCDataFim) - 2);
    int count = 0;
    for (size_t i = 0; i < aEscaped.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(aEscaped[i]);
        if (c == '&') {
            const size_t semi = aEscaped.find(';', i);
            // Jumps to the end of the entity while c still holds the "&", so the whole entity
            // counts once: "a&lt;b" gives 3.
            if (semi != std::string::npos) i = semi;
        }
        // UTF-8 continuation bytes have the form 10xxxxxx and are passed over, so an accented
        // letter of two bytes counts once.
        if ((c & 0xC0) != 0x80) ++count;
    }
    return count;
}

std::string EscapeForField(const std::string& aFieldName, const std::string& aValue) {
    // This one field may carry a ready CDATA section through unchanged. In every other field the
    // markers are escaped like ordinary text.
    if (aFieldName == "infAdProd_V01" && IsCDataSection(aValue)) return aValue;
    return EscapeCaracteres(aValue);
}

}  // namespace dsvalues

namespace {

// The XML name of a field: its name up to the first "_".
std::string XmlName(const std::string& fieldName) {
    const size_t sep = fieldName.find('_');
    return sep == std::string::npos ? fieldName : fieldName.substr(0, sep);
}

}  // namespace

// Decides whether a field leaves no trace in the XML: its text is "null" in any letter case, it is
// not visible, or it is empty and not set to produce an empty tag.
bool TzebXMLDataSetNFe::CampoOmitido(const TXmlFieldNFe& aField) {
    const std::string valor = aField.AsString();
    return UpperCase(valor) == "NULL" || !aField.Visible() ||
           (!aField.GetGeraTagVazia() && valor.empty());
}

// Writes the field without asking whether it should be omitted; ConvertFieldParaXML asks that
// first. Any node type other than "elemento" becomes an attribute, with no blank before or after
// it.
std::string TzebXMLDataSetNFe::RenderField(TXmlFieldNFe& aField, const std::string& aValue) {
    const std::string nome = XmlName(aField.FieldName());
    const std::string valor = dsvalues::EscapeForField(aField.FieldName(), aValue);
    if (aField.GetTpNode() == "elemento") return "<" + nome + ">" + valor + "</" + nome + ">";
    return nome + "=\"" + valor + "\"";
}

std::string TzebXMLDataSetNFe::ConvertFieldParaXML(TXmlFieldNFe& aField) {
    if (CampoOmitido(aField)) return {};
    return RenderField(aField, Utils().RemoveAccents(aField.AsString()));
}

std::string TzebXMLDataSetNFe::ConvertFieldParaXML(TXmlDataSetNFe& aDataSet,
                                                   const std::string& aFieldName) {
    TXmlFieldNFe* field = aDataSet.FindXmlField(aFieldName);
    // An unknown name raises instead of giving empty text, so a misspelt field in a template does
    // not pass unnoticed.
    if (!field)
        throw EzebDataSetFieldNotFoundException("Campo %s não encontrado", {aFieldName},
                                                fDiretorioLogErro);
    return ConvertFieldParaXML(*field);
}

std::string TzebXMLDataSetNFe::ConvertFieldsParaXML(TXmlDataSetNFe& aDataSet,
                                                    const std::vector<std::string>& aFields) {
    std::string xml;
    for (const std::string& nome : aFields) xml += ConvertFieldParaXML(aDataSet, nome);
    return xml;
}

std::string TzebXMLDataSetNFe::ConvertDataSetParaXML(TXmlDataSetNFe& aDataSet) {
    // A record without text in any visible field gives nothing at all, not even its own tag or the
    // empty tags its fields are set to produce.
    bool possuiValor = false;
    for (int i = 0; i < aDataSet.FieldCount() && !possuiValor; ++i) {
        const TField& f = aDataSet.Fields(i);
        possuiValor = f.Visible() && !f.AsString().empty();
    }
    if (!possuiValor) return {};
    std::string xml;
    for (int i = 0; i < aDataSet.FieldCount(); ++i)
        if (auto* field = dynamic_cast<TXmlFieldNFe*>(&aDataSet.Fields(i)))
            xml += ConvertFieldParaXML(*field);
    const std::string tag = aDataSet.GetTagXML();
    return tag.empty() ? xml : "<" + tag + ">" + xml + "</" + tag + ">";
}

// The first character picks the data set and the rest names the field, with "*" for the whole
// record. "A*" therefore renders every field of data set A.
std::string TzebXMLDataSetNFe::RenderDirective(const std::string& aDirective) {
    if (aDirective.empty()) return {};
    TXmlDataSetNFe& group = FindDataSet(aDirective.substr(0, 1));
    const std::string nome = Copy(aDirective, 2, 100);
    if (nome == "*") return ConvertDataSetParaXML(group);
    return ConvertFieldParaXML(group, nome);
}

// Copies the template and replaces each directive as its ")" is reached. In "<x>@(A*)</x>" the
// "<x>" is copied, "A*" is collected and rendered, then "</x>" follows. Parentheses never reach
// the output from the template's own text, a second "@" starts the directive afresh, and one still
// open at the end is dropped.
std::string TzebXMLDataSetNFe::ParserConverter(const std::string& aTemplate) {
    std::string xml;
    std::string diretiva;
    bool emDiretiva = false;
    for (char c : aTemplate) {
        if (c == '@') {
            emDiretiva = true;
            diretiva.clear();
        } else if (c == ')') {
            // Every ")" ends a directive; outside one it is dropped like "(".
            if (emDiretiva) xml += RenderDirective(diretiva);
            diretiva.clear();
            emDiretiva = false;
        } else if (c != '(') {
            (emDiretiva ? diretiva : xml) += c;
        }
    }
    return xml;
}

}  // namespace zeb
