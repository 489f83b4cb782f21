/*
 * Helpers that turn groups and fields into XML text for the document's writers. Element builders
 * work on finished strings, and an empty string means that a part is absent. Registro and
 * Registros first set the tag on the group and then let the document convert it, so the tag stays
 * on the group afterwards. The tables of TPorCodigo link tax codes to an element or a template,
 * with Escolher as their common search.
 */
#include "datasets/zebNFeEscrita.h"

#include <algorithm>

#include "core/zebNFeException.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb::escrita {

std::string Juntar(std::initializer_list<std::string> aPartes) {
    std::string xml;
    for (const std::string& p : aPartes) xml += p;
    return xml;
}

std::string Elemento(const std::string& aTag, const std::string& aConteudo) {
    return "<" + aTag + ">" + aConteudo + "</" + aTag + ">";
}

// Unlike Elemento, this drops the tags when there is no content. Nested calls therefore collapse
// from the inside out, and a branch without data leaves no trace.
std::string Envolver(const std::string& aTag, const std::string& aConteudo) {
    return aConteudo.empty() ? std::string() : Elemento(aTag, aConteudo);
}

std::string Registro(TzebNFeCustomDataSet& aDoc, TXmlDataSetNFe& aGrupo, const std::string& aTag) {
    aGrupo.SetTagXML(aTag);
    return aDoc.ConvertDataSetParaXML(aGrupo);
}

std::string Registros(TzebNFeCustomDataSet& aDoc, TXmlDataSetNFe& aGrupo, const std::string& aTag) {
    aGrupo.SetTagXML(aTag);
    return PorRegistro(aGrupo, [&] { return aDoc.ConvertDataSetParaXML(aGrupo); });
}

// Checks only that a record exists, not that its fields are filled.
TXmlDataSetNFe& GrupoIdentificacao(TzebNFeCustomDataSet& aDoc) {
    TXmlDataSetNFe& b = aDoc.FindDataSet("B");
    if (b.RecordCount() == 0)
        throw EzebNFeDataSetException(
            "Parte B - Identificaçãcão da Nota Fiscal eletrônica não foi preenchida.",
            aDoc.DiretorioLogErro());
    return b;
}

// Returns a pointer into aTabela, so the table must outlive its use. If a code stands in two rows,
// the first row wins.
const TPorCodigo* Escolher(const std::vector<TPorCodigo>& aTabela, const std::string& aCodigo) {
    for (const TPorCodigo& e : aTabela)
        if (std::find(e.Codigos.begin(), e.Codigos.end(), aCodigo) != e.Codigos.end()) return &e;
    return nullptr;
}

// Here Tag is a plain element name and Campos lists its fields. An unknown code gives an empty
// text, but a known one writes the element even if its fields are blank.
std::string CamposDoCodigo(TzebNFeCustomDataSet& aDoc, TXmlDataSetNFe& aGrupo,
                           const std::vector<TPorCodigo>& aTabela, const std::string& aCodigo) {
    const TPorCodigo* e = Escolher(aTabela, aCodigo);
    return e ? Elemento(e->Tag, aDoc.ConvertFieldsParaXML(aGrupo, e->Campos)) : std::string();
}

const std::vector<std::string> kContribuicaoOutras = {
    "49", "50", "51", "52", "53", "54", "55", "56", "60", "61", "62", "63",
    "64", "65", "66", "67", "70", "71", "72", "73", "74", "75", "98", "99"};

// 'q' selects PIS and any other letter COFINS; the letter also becomes the placeholder prefix, so
// it must be the one of the group. For 'q', the row of 03 is PISQtde with CST, quantity, rate per
// unit and value. The field numbers differ between the taxes: the value is Q09 for PIS but S11 for
// COFINS. The order inside each template sets the order of the elements.
std::vector<TPorCodigo> ModelosContribuicao(char aGrupo, const std::vector<std::string>& aNaoTributado,
                                            const std::vector<std::string>& aOutras) {
    const bool pis = aGrupo == 'q';
    const std::string g(1, aGrupo), tag = pis ? "PIS" : "COFINS";
    const auto d = [&](const std::string& campo) { return "@" + g + "(" + campo + ")"; };
    const std::string cst = d(pis ? "CST_Q06" : "CST_S06");
    const std::string vbc = d(pis ? "VBC_Q07" : "VBC_S07"), aliq = d(pis ? "PPIS_Q08" : "PCOFINS_S08");
    const std::string qbc = d(pis ? "QBCPROD_Q10" : "QBCPROD_S09");
    const std::string valiq = d(pis ? "VALIQPROD_Q11" : "VALIQPROD_S10");
    const std::string valor = d(pis ? "VPIS_Q09" : "VCOFINS_S11");
    const auto modelo = [&](const std::string& sufixo, const std::string& corpo) {
        return "<" + tag + sufixo + ">" + corpo + "</" + tag + sufixo + ">";
    };
    return {{{"01", "02"}, modelo("Aliq", cst + vbc + aliq + valor), {}},
            {{"03"}, modelo("Qtde", cst + qbc + valiq + valor), {}},
            {aNaoTributado, modelo("NT", cst), {}},
            {aOutras, modelo("Outr", cst + vbc + aliq + qbc + valiq + valor), {}}};
}

// The first list is taken by value, so the caller's list stays unchanged.
std::vector<std::string> Mais(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string Local(TzebNFeCustomDataSet& aDoc, const std::string& aGrupo, const std::string& aTag,
                  const std::vector<std::string>& aCampos) {
    const std::string xml = Envolver(aTag, aDoc.ConvertFieldsParaXML(aDoc.FindDataSet(aGrupo), aCampos));
    // Pos counts from 1, so a result above 0 means the tag was found. A place with neither CNPJ
    // nor CPF gets an empty CNPJ as its first child: <retirada><xLgr> becomes
    // <retirada><CNPJ/><xLgr>. An empty place stays absent.
    if (xml.empty() || Pos("<CNPJ>", xml) > 0 || Pos("<CPF>", xml) > 0) return xml;
    return StringReplace(xml, "<" + aTag + ">", "<" + aTag + "><CNPJ/>", rfReplaceAll | rfIgnoreCase);
}

// A field missing from the group raises an exception instead of reading as blank, so a wrong name
// can't pass for an unfilled code and silently drop a part.
std::string ValorDe(TzebNFeCustomDataSet& aDoc, TXmlDataSetNFe& aGrupo, const std::string& aCampo) {
    const TXmlFieldNFe* field = aGrupo.FindXmlField(aCampo);
    if (!field)
        throw EzebDataSetFieldNotFoundException("Campo %s não encontrado", {aCampo},
                                                aDoc.DiretorioLogErro());
    return field->AsString();
}

}  // namespace zeb::escrita
