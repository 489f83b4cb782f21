#pragma once
// The datasets component: owns one NF-e document of the class of its schema version,
// forwards the document operations to it, finds fields by name or by text-record group
// and position, and runs the fix-up rules before and the rejection rules after Salvar.
#include <memory>
#include <string>

#include "core/zebNFeType.h"
#include "datasets/zebNFeCustomDataSet.h"

namespace zeb {

class TzebGovUtils;

class TzebNFeDataSets {
public:
    explicit TzebNFeDataSets(void* AOwner = nullptr);
    virtual ~TzebNFeDataSets();
    TzebNFeDataSets(const TzebNFeDataSets&) = delete;
    TzebNFeDataSets& operator=(const TzebNFeDataSets&) = delete;

    TzebNFeXMLField& Campo(const std::string& aNome);
    // The field whose Rec lists "aGrupo=aPosicao" (compared without regard to case).
    TzebNFeXMLField& Campo(const std::string& aGrupo, int aPosicao);
    TXmlDataSetNFe& FindDataSet(const std::string& aName);

    virtual void Incluir();
    virtual void Salvar();
    void IncluirItem();
    void SalvarItem();
    void IncluirCobranca();
    void SalvarCobranca();
    void IncluirPart(const std::string& aPartXml);
    void SalvarPart(const std::string& aPartXml);
    void Cancelar();

    // The current document object (replaced by every change of version or dictionary).
    TzebNFeCustomDataSet* ActiveDSVersao() const { return fActiveDSVersao.get(); }

    TStringList& LoteNFe() { return fActiveDSVersao->LoteNFe(); }
    void SetLoteNFe(std::unique_ptr<TStringList> value) { fActiveDSVersao->SetLoteNFe(std::move(value)); }
    TVersaoEsquema VersaoEsquema() const { return fVersaoEsquema; }
    // A new, empty document object of the version's class (without a dictionary).
    void SetVersaoEsquema(TVersaoEsquema value);
    std::string XMLDicionario() const { return fActiveDSVersao->GetXMLDicionario(); }
    // A new document object of the current version, built from the dictionary.
    void SetXMLDicionario(const std::string& value);
    TDataSetState State() const { return fActiveDSVersao->State(); }
    TDataSetState StateItem() const { return fActiveDSVersao->StateItem(); }
    TListDataSets& ListDataSets() { return fActiveDSVersao->ListDataSets(); }
    bool ValidaRegrasNegocio() const { return fValidaRegrasNegocio; }
    void SetValidaRegrasNegocio(bool value) { fValidaRegrasNegocio = value; }
    bool ValidaRegrasNegocioKorvi() const { return fValidaRegrasNegocioKorvi; }
    void SetValidaRegrasNegocioKorvi(bool value) { fValidaRegrasNegocioKorvi = value; }
    const std::string& ExcecoesDeRegras() const { return fExcecoesDeRegras; }
    void SetExcecoesDeRegras(const std::string& value) { fExcecoesDeRegras = value; }
    const std::string& DiretorioLogErro() const { return fDiretorioLogErro; }
    // Stores the directory and creates it (with its parents) when missing; a folder that
    // cannot be created raises EzebNFeDataSetException and the earlier one is kept.
    void SetDiretorioLogErro(const std::string& value);
    bool UsarDatasetExportacao() const { return fActiveDSVersao->UsarDatasetExportacao(); }
    void SetUsarDatasetExportacao(bool value) { fActiveDSVersao->SetUsarDatasetExportacao(value); }

    // The main groups; nullptr without a document object.
#define ZEB_NFE_GRUPO(G) \
    TXmlDataSetNFe* G() { return Grupo(#G); }
    ZEB_NFE_GRUPO(A) ZEB_NFE_GRUPO(B) ZEB_NFE_GRUPO(C) ZEB_NFE_GRUPO(D) ZEB_NFE_GRUPO(E)
    ZEB_NFE_GRUPO(F) ZEB_NFE_GRUPO(G) ZEB_NFE_GRUPO(H) ZEB_NFE_GRUPO(I) ZEB_NFE_GRUPO(I80)
    ZEB_NFE_GRUPO(J) ZEB_NFE_GRUPO(K) ZEB_NFE_GRUPO(L) ZEB_NFE_GRUPO(M) ZEB_NFE_GRUPO(N)
    ZEB_NFE_GRUPO(NA) ZEB_NFE_GRUPO(O) ZEB_NFE_GRUPO(P) ZEB_NFE_GRUPO(Q) ZEB_NFE_GRUPO(R)
    ZEB_NFE_GRUPO(S) ZEB_NFE_GRUPO(T) ZEB_NFE_GRUPO(U) ZEB_NFE_GRUPO(V) ZEB_NFE_GRUPO(W)
    ZEB_NFE_GRUPO(X) ZEB_NFE_GRUPO(Y) ZEB_NFE_GRUPO(YA01) ZEB_NFE_GRUPO(YA) ZEB_NFE_GRUPO(Z)
#undef ZEB_NFE_GRUPO

protected:
    // Runs the rules of one kind over the document.
    void AplicarRegrasDeNegocio(TTipoRegraKind aTipo);

private:
    TXmlDataSetNFe* Grupo(const char* aNome);
    TzebGovUtils& Utils();

    std::unique_ptr<TzebGovUtils> FUtils;
    std::unique_ptr<TzebNFeCustomDataSet> fActiveDSVersao;
    TVersaoEsquema fVersaoEsquema = pl_009k;
    bool fValidaRegrasNegocio = false;
    std::string fExcecoesDeRegras;
    bool fValidaRegrasNegocioKorvi = false;
    std::string fDiretorioLogErro;
};

// The component's palette page in the design; hosts create the class directly.
inline constexpr char kPaginaComponentes[] = "Brandola NFe";

}  // namespace zeb
