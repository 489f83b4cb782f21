#pragma once
// Building blocks of the part writers of the NF-e document: sequenced concatenation,
// wrapping, walking the records of a group and choosing a template or field list by code.
#include <initializer_list>
#include <string>
#include <vector>

#include "datasets/zebNFeCustomDataSet.h"

namespace zeb::escrita {

// The texts joined in the order given. Writers move cursors and set tags, so their calls
// must run in document order; a braced list guarantees that, a chain of "+" does not.
std::string Juntar(std::initializer_list<std::string> aPartes);
// "<tag>content</tag>" when the content is not empty, else "".
std::string Envolver(const std::string& aTag, const std::string& aConteudo);
// "<tag>content</tag>", also for an empty content.
std::string Elemento(const std::string& aTag, const std::string& aConteudo);

// The outputs of aPasso for every record of the group, from the first, concatenated.
template <class F>
std::string PorRegistro(TXmlDataSetNFe& aGrupo, F&& aPasso) {
    std::string xml;
    for (aGrupo.First(); !aGrupo.Eof(); aGrupo.Next()) xml += aPasso();
    return xml;
}
// Every record of the group rendered under the record tag (empty = no wrapper).
std::string Registros(TzebNFeCustomDataSet& aDoc, TXmlDataSetNFe& aGrupo, const std::string& aTag);
// The current record of the group rendered under the record tag.
std::string Registro(TzebNFeCustomDataSet& aDoc, TXmlDataSetNFe& aGrupo, const std::string& aTag);

// Group "B", or EzebNFeDataSetException when the note has no identification record.
TXmlDataSetNFe& GrupoIdentificacao(TzebNFeCustomDataSet& aDoc);

// What one or more codes select: an element tag and the fields it holds, or a template.
struct TPorCodigo {
    std::vector<std::string> Codigos;
    std::string Tag;
    std::vector<std::string> Campos;
};
// The entry whose codes hold the value (exact text comparison), or nullptr.
const TPorCodigo* Escolher(const std::vector<TPorCodigo>& aTabela, const std::string& aCodigo);
// The entry's fields of the group wrapped in its tag ("" when no entry).
std::string CamposDoCodigo(TzebNFeCustomDataSet& aDoc, TXmlDataSetNFe& aGrupo,
                           const std::vector<TPorCodigo>& aTabela, const std::string& aCodigo);

// The PIS ('q', group Q) or COFINS ('s', group S) templates: by rate (01, 02), by quantity
// (03), not taxed (the codes aNaoTributado) and other (the codes aOutras).
std::vector<TPorCodigo> ModelosContribuicao(char aGrupo, const std::vector<std::string>& aNaoTributado,
                                            const std::vector<std::string>& aOutras);
// The codes of the other operations of layout 2.00 on (49 to 99).
extern const std::vector<std::string> kContribuicaoOutras;

// The names of a followed by those of b.
std::vector<std::string> Mais(std::vector<std::string> a, const std::vector<std::string>& b);

// A pick-up or delivery place: the fields of the group within the tag, with an empty CNPJ
// in front when it names neither a CNPJ nor a CPF; "" when no field writes text.
std::string Local(TzebNFeCustomDataSet& aDoc, const std::string& aGrupo, const std::string& aTag,
                  const std::vector<std::string>& aCampos);

// The value of a field of the group's current record; "Campo %s não encontrado" when the
// group lacks it.
std::string ValorDe(TzebNFeCustomDataSet& aDoc, TXmlDataSetNFe& aGrupo, const std::string& aCampo);

}  // namespace zeb::escrita
