/*
 * Keeps one document object alive and passes calls on to it. A change of schema version or
 * dictionary replaces that object, so groups and fields obtained earlier must be looked up again.
 * The error log folder and the rule settings are held here, outside the document, and therefore
 * survive the replacement. The folder reaches the document in Incluir, and the rule settings reach
 * a fresh controller each time rules are applied.
 */
#include "datasets/zebNFeDataSets.h"

#include "binding/NFeVelkor_TLB.h"
#include "core/zebNFeException.h"
#include "datasets/zebNFeVersoesEsquema.h"
#include "platform/objects/zebComObj.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebFormat.h"
#include "platform/runtime/zebStrUtils.h"
#include "rules/zebControllerRulesNFe.h"

namespace zeb {

// COM is started before the first document is created. Choosing a version here means the
// forwarding methods have an object to work on from the start.
TzebNFeDataSets::TzebNFeDataSets(void* /*AOwner*/) {
    CoInitialize();
    SetVersaoEsquema(pl_009k);
}

// The members are released by hand because their own destructors would run after this body, when
// COM has already been closed.
TzebNFeDataSets::~TzebNFeDataSets() {
    fActiveDSVersao.reset();
    FUtils.reset();
    CoUninitialize();
}

TzebGovUtils& TzebNFeDataSets::Utils() {
    if (!FUtils) FUtils = std::make_unique<TzebGovUtils>();
    return *FUtils;
}

// The new document is built before anything is changed. If its creation throws, the old document
// and version remain in place and still match each other.
void TzebNFeDataSets::SetVersaoEsquema(TVersaoEsquema value) {
    std::unique_ptr<TzebNFeCustomDataSet> novo = CriarDocumentoDaVersao(value);
    fVersaoEsquema = value;
    fActiveDSVersao = std::move(novo);
}

// Starts from an empty document of the same version, so the dictionary is not loaded over groups
// that already exist. Data entered before this call is lost.
void TzebNFeDataSets::SetXMLDicionario(const std::string& value) {
    SetVersaoEsquema(fVersaoEsquema);
    fActiveDSVersao->SetXMLDicionario(value);
}

void TzebNFeDataSets::SetDiretorioLogErro(const std::string& value) {
    // A folder that cannot be made is refused and the earlier one kept.
    if (!value.empty() && !ForceDirectories(ExpandFileName(value)))
        throw EzebNFeDataSetException("Não foi possível criar o diretório de log de erros %s",
                                      {value}, fDiretorioLogErro);
    fDiretorioLogErro = value;
}

TXmlDataSetNFe* TzebNFeDataSets::Grupo(const char* aNome) {
    return fActiveDSVersao ? &fActiveDSVersao->FindDataSet(aNome) : nullptr;
}

TzebNFeXMLField& TzebNFeDataSets::Campo(const std::string& aNome) {
    TXmlFieldNFe& field = fActiveDSVersao->Campo(aNome);
    if (auto* nfe = dynamic_cast<TzebNFeXMLField*>(&field)) return *nfe;
    throw EzebDataSetFieldNotFoundException("Campo %s não encontrado", {aNome},
                                            fDiretorioLogErro);
}

// Searches by a text key: group "B" and position 5 become "B=5". An empty group name and a
// document without groups are reported separately from a position that isn't found, so the caller
// can tell a missing dictionary from a wrong position.
TzebNFeXMLField& TzebNFeDataSets::Campo(const std::string& aGrupo, int aPosicao) {
    if (aGrupo.empty())
        throw EzebNFeCheckParams("O Grupo deve ser informado para encontrar o campo desejado.",
                                 fDiretorioLogErro);
    if (ListDataSets().empty())
        throw EzebNFeCheckParams(
            "Não existem DataSets carregados. Verifique se o XMLDicionário foi informado.",
            fDiretorioLogErro);
    const std::string chave = Format("%s=%s", {aGrupo, IntToStr(aPosicao)});
    if (TzebNFeXMLField* field = fActiveDSVersao->CampoPorRec(chave)) return *field;
    throw EzebDataSetFieldNotFoundException(
        "Não foi encontrado campo configurado para o Grupo %s na posição %s",
        {aGrupo, IntToStr(aPosicao)}, fDiretorioLogErro);
}

TXmlDataSetNFe& TzebNFeDataSets::FindDataSet(const std::string& aName) {
    return fActiveDSVersao->FindDataSet(aName);
}

// The folder is handed over at this point, so a later SetDiretorioLogErro reaches the document at
// the next Incluir.
void TzebNFeDataSets::Incluir() {
    fActiveDSVersao->SetDiretorioLogErro(fDiretorioLogErro);
    fActiveDSVersao->Incluir();
}

// The first rules run before the document is saved, so what they change is included in it. The
// second set runs afterwards, on the saved document, so an exception from it does not undo the
// save.
void TzebNFeDataSets::Salvar() {
    if (fValidaRegrasNegocioKorvi) AplicarRegrasDeNegocio(rkKorvi);
    fActiveDSVersao->Salvar();
    if (fValidaRegrasNegocio) AplicarRegrasDeNegocio(rkSefaz);
}

// The controller lives only for this call and gets a plain pointer to the document, which stays
// owned by this class.
void TzebNFeDataSets::AplicarRegrasDeNegocio(TTipoRegraKind aTipo) {
    TzebControllerRulesNFe controller;
    controller.SetNFeDataSet(fActiveDSVersao.get());
    controller.SetExcecoesDeRegras(fExcecoesDeRegras);
    controller.SetVersaoEsquema(fVersaoEsquema);
    controller.AplicarRegras(aTipo);
}

void TzebNFeDataSets::IncluirItem() { fActiveDSVersao->IncluirItem(); }
void TzebNFeDataSets::SalvarItem() { fActiveDSVersao->SalvarItem(); }
void TzebNFeDataSets::IncluirCobranca() { fActiveDSVersao->IncluirCobranca(); }
void TzebNFeDataSets::SalvarCobranca() { fActiveDSVersao->SalvarCobranca(); }
void TzebNFeDataSets::IncluirPart(const std::string& aPartXml) { fActiveDSVersao->IncluirPart(aPartXml); }
void TzebNFeDataSets::SalvarPart(const std::string& aPartXml) { fActiveDSVersao->SalvarPart(aPartXml); }
void TzebNFeDataSets::Cancelar() { fActiveDSVersao->Cancelar(); }

}  // namespace zeb
