#include "datasets/zebNFeEscrita.h"

#include <algorithm>

#include "core/zebNFeException.h"

namespace zeb::escrita {

std::string Juntar(std::initializer_list<std::string> aPartes) {
    std::string xml;
    for (const std::string& p : aPartes) xml += p;
    return xml;
}

std::string Elemento(const std::string& aTag, const std::string& aConteudo) {
    return "<" + aTag + ">" + aConteudo + "</" + aTag + ">";
}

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

TXmlDataSetNFe& GrupoIdentificacao(TzebNFeCustomDataSet& aDoc) {
    TXmlDataSetNFe& b = aDoc.FindDataSet("B");
    if (b.RecordCount() == 0)
        throw EzebNFeDataSetException(
            "Parte B - Identificaçãcão da Nota Fiscal eletrônica não foi preenchida.",
            aDoc.DiretorioLogErro());
    return b;
}

const TPorCodigo* Escolher(const std::vector<TPorCodigo>& aTabela, const std::string& aCodigo) {
    for (const TPorCodigo& e : aTabela)
        if (std::find(e.Codigos.begin(), e.Codigos.end(), aCodigo) != e.Codigos.end()) return &e;
    return nullptr;
}

std::string CamposDoCodigo(TzebNFeCustomDataSet& aDoc, TXmlDataSetNFe& aGrupo,
                           const std::vector<TPorCodigo>& aTabela, const std::string& aCodigo) {
    const TPorCodigo* e = Escolher(aTabela, aCodigo);
    return e ? Elemento(e->Tag, aDoc.ConvertFieldsParaXML(aGrupo, e->Campos)) : std::string();
}

std::string ValorDe(TzebNFeCustomDataSet& aDoc, TXmlDataSetNFe& aGrupo, const std::string& aCampo) {
    const TXmlFieldNFe* field = aGrupo.FindXmlField(aCampo);
    if (!field)
        throw EzebDataSetFieldNotFoundException("Campo %s não encontrado", {aCampo},
                                                aDoc.DiretorioLogErro());
    return field->AsString();
}

}  // namespace zeb::escrita
